/*
 * Adapts the SQL Server back-end to PostgreSQL: connectionParams keeps the inherited settings but
 * switches the engine and turns integrated security off, and serverTimeQuery returns the server's
 * local time as text.
 */
#include "client/data/tda_postgresql.h"
#include "common/contracts/viduvazir.h"

namespace kt::data {

void TDA_PostgreSql::setConnection(const db::ConnectionParams &params)
{
    sHost = params.host;
    // A port of 0 or less leaves sPort blank.
    sPort = params.port > 0 ? QString::number(params.port) : QString();
    sDBName = params.database;
    sSa = params.user;
    sSaPasswd = params.password;
}

int TDA_PostgreSql::sqlDialect() const
{
    return int(contracts::SqlDialect::PostgreSql);
}

db::ConnectionParams TDA_PostgreSql::connectionParams() const
{
    db::ConnectionParams p = TDA_SQL2000::connectionParams();
    p.engine = db::Engine::PostgreSql;
    p.integratedSecurity = false;
    return p;
}

QString TDA_PostgreSql::serverTimeQuery() const
{
    return QStringLiteral("SELECT to_char(LOCALTIMESTAMP, 'YYYY-MM-DD HH24:MI:SS')");
}

} // namespace kt::data
