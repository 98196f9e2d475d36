/*
 * Checks a PostgreSQL database by opening it, and when that fails asks the "postgres" database
 * whether the name is listed, to tell a missing database from one that is there but will not open.
 * Attaching creates nothing: it only probes again.
 */
#include "setup/postgresqlcheck.h"
#include "platform/db/connection.h"
#include "platform/db/transaction.h"
#include "server/databaseparams.h"

namespace kt::setup {

namespace {
bool databaseListed(const server::ServerConfig &config, const QString &name)
{
    const auto connection = db::Connection::open(server::databaseParams(config, QStringLiteral("postgres")));
    const auto t = connection->begin({.readOnly = true});
    // Exact match on the name, passed as a parameter; any row means the database exists.
    return t->query(QStringLiteral("select datname from pg_database where datname = ?"), {name}).rows.size() > 0;
}
} // namespace

DatabaseProbe PostgreSqlCheck::probe() const
{
    DatabaseProbe result;
    result.dbName = m_config.db_name;
    if (m_config.db_name.trimmed().isEmpty()) {
        result.state = DatabaseState::NotAttached;
        return result;
    }
    try {
        db::Connection::open(server::databaseParams(m_config, m_config.db_name));
        result.state = DatabaseState::Attached;
    } catch (const db::DbError &) {
        try {
            // Listed but not opening points to the sign-in or access rather than a missing
            // database, so it counts as NoConnection, as does failing to reach "postgres" too.
            result.state = databaseListed(m_config, m_config.db_name.trimmed()) ? DatabaseState::NoConnection : DatabaseState::NotAttached;
        } catch (const db::DbError &) {
            result.state = DatabaseState::NoConnection;
        }
    }
    return result;
}

DatabaseProbe PostgreSqlCheck::attach(const QString &) const
{
    DatabaseProbe result = probe();
    if (result.state == DatabaseState::NotAttached)
        result.state = DatabaseState::AttachFailed;
    return result;
}

} // namespace kt::setup
