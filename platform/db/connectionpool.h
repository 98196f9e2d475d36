#pragma once

#include "platform/db/connection.h"

#include <memory>

namespace kt::db {

// Hands out connections for the calling thread and keeps released ones open
// for its next call, so that a call does not pay for attaching. A connection
// never moves between threads; a thread's idle connections close when the
// thread ends (or on closeIdle()).
class PooledConnection {
public:
    PooledConnection() = default;
    explicit PooledConnection(std::unique_ptr<Connection> c) : m_connection(std::move(c)) {}
    ~PooledConnection();
    PooledConnection(PooledConnection &&) noexcept = default;
    PooledConnection &operator=(PooledConnection &&) noexcept;

    Connection *operator->() const { return m_connection.get(); }
    Connection &operator*() const { return *m_connection; }
    Connection *get() const { return m_connection.get(); }

private:
    std::unique_ptr<Connection> m_connection;
};

namespace ConnectionPool {
// Throws DbError when the database cannot be reached.
PooledConnection acquire(const ConnectionParams &params);
// Closes the calling thread's idle connections (all of them, or those to one database).
void closeIdle();
void closeIdle(const ConnectionParams &params);
// How many idle connections the calling thread keeps per database.
inline constexpr int kMaxIdlePerDatabase = 4;
} // namespace ConnectionPool

} // namespace kt::db
