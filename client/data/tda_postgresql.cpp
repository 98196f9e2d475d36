#include "client/data/tda_postgresql.h"
#include "common/contracts/viduvazir.h"

namespace kt::data {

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
