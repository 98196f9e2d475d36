#pragma once

#include <mutex>

namespace kt::agent {

// The message server's one lock around its database work: every statement,
// from any thread, runs while a DbLock is held, so that calls, the
// disconnect clean-up and the presence check never use a connection at once.
class DbLock {
public:
    DbLock() : m_guard(mutex()) {}
    DbLock(const DbLock &) = delete;
    DbLock &operator=(const DbLock &) = delete;

private:
    static std::mutex &mutex();
    std::lock_guard<std::mutex> m_guard;
};

} // namespace kt::agent
