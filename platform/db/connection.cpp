#include "platform/db/connection.h"
#include "platform/db/firebirdconnection.h"
#include "platform/db/odbcconnection.h"

#include <QFile>

namespace kt::db {

Connection::Connection(ConnectionParams params) : m_params(std::move(params)) {}

Connection::~Connection() = default;

std::unique_ptr<Connection> Connection::open(const ConnectionParams &params)
{
    if (params.engine == Engine::Firebird)
        return fb::FirebirdConnection::open(params);
    return odbc::OdbcConnection::open(params);
}

std::unique_ptr<Connection> Connection::createDatabase(const ConnectionParams &params, int pageSize)
{
    if (params.engine == Engine::Firebird)
        return fb::FirebirdConnection::createDatabase(params, pageSize);
    return odbc::OdbcConnection::createDatabase(params);
}

void Connection::dropDatabase(const ConnectionParams &params)
{
    if (params.engine != Engine::Firebird) {
        odbc::OdbcConnection::dropDatabase(params);
        return;
    }
    if (!params.isEmbedded())
        throw DbError(QStringLiteral("A database on a Firebird server is removed by its administrator"));
    QFile::remove(params.database);
}

} // namespace kt::db
