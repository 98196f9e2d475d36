#include "platform/db/connectionpool.h"

#include <unordered_map>
#include <vector>

namespace kt::db {

namespace {

using IdleList = std::vector<std::unique_ptr<Connection>>;

std::unordered_map<QString, IdleList> &idleConnections()
{
    thread_local std::unordered_map<QString, IdleList> idle;
    return idle;
}

void giveBack(std::unique_ptr<Connection> connection)
{
    if (!connection || !connection->isUsable())
        return;
    IdleList &list = idleConnections()[connection->params().poolKey()];
    if (int(list.size()) < ConnectionPool::kMaxIdlePerDatabase)
        list.push_back(std::move(connection));
}

} // namespace

PooledConnection::~PooledConnection()
{
    giveBack(std::move(m_connection));
}

PooledConnection &PooledConnection::operator=(PooledConnection &&other) noexcept
{
    if (this != &other) {
        giveBack(std::move(m_connection));
        m_connection = std::move(other.m_connection);
    }
    return *this;
}

namespace ConnectionPool {

PooledConnection acquire(const ConnectionParams &params)
{
    IdleList &list = idleConnections()[params.poolKey()];
    while (!list.empty()) {
        std::unique_ptr<Connection> c = std::move(list.back());
        list.pop_back();
        if (c->isUsable())
            return PooledConnection(std::move(c));
    }
    return PooledConnection(Connection::open(params));
}

void closeIdle()
{
    idleConnections().clear();
}

void closeIdle(const ConnectionParams &params)
{
    idleConnections().erase(params.poolKey());
}

} // namespace ConnectionPool
} // namespace kt::db
