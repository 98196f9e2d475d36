#pragma once

// Private to platform/db: access to the Firebird client library's object API.

#include "platform/db/dberror.h"

#include <firebird/Interface.h>

namespace kt::db::fb {

Firebird::IMaster *master();
Firebird::IUtil *util();
Firebird::IProvider *provider();

// A status object for one call sequence; errors are thrown as FbException.
class Status : public Firebird::ThrowStatusWrapper {
public:
    Status() : Firebird::ThrowStatusWrapper(master()->getStatus()) {}
    ~Status() { dispose(); }
    Status(const Status &) = delete;
    Status &operator=(const Status &) = delete;
};

// Turns an engine error into a DbError with the engine's text and codes.
DbError toDbError(const Firebird::FbException &e, const QString &context = {});

// Releases a reference-counted (or disposes a disposable) interface on scope exit unless taken.
template <typename T>
class Ref {
public:
    Ref() = default;
    explicit Ref(T *p) : m_p(p) {}
    ~Ref() { reset(); }
    Ref(Ref &&o) noexcept : m_p(o.m_p) { o.m_p = nullptr; }
    Ref &operator=(Ref &&o) noexcept
    {
        if (this != &o) {
            reset();
            m_p = o.m_p;
            o.m_p = nullptr;
        }
        return *this;
    }
    T *get() const { return m_p; }
    T *operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    T *take()
    {
        T *p = m_p;
        m_p = nullptr;
        return p;
    }
    void reset(T *p = nullptr)
    {
        if (m_p) {
            if constexpr (requires(T *t) { t->release(); })
                m_p->release();
            else
                m_p->dispose();
        }
        m_p = p;
    }

private:
    T *m_p = nullptr;
};

// Ends an interface with its own closing call (detach, free …); when the
// engine refuses, lets go of the interface instead, so that nothing leaks.
template <typename T, typename Close>
void closeOrRelease(T *object, Close close)
{
    if (!object)
        return;
    try {
        Status status;
        close(object, status);
    } catch (const Firebird::FbException &) {
        object->release();
    }
}

// Makes sure the embedded engine has a lock folder it can write.
void prepareEnvironment();

} // namespace kt::db::fb
