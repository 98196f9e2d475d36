#include "server/databaseparams.h"
#include "platform/db/dberror.h"

#include <QDir>

namespace kt::server {

// Turns the server configuration and a database name into connection parameters. Any provider
// other than PostgreSQL or SQL Server falls to Firebird. Integrated security applies only with SQL
// Server, and a relative embedded database path becomes absolute under config_dir.
db::ConnectionParams databaseParams(const ServerConfig &config, const QString &database)
{
    db::ConnectionParams p;
    p.engine = config.provider == DatabaseProvider::PostgreSql ? db::Engine::PostgreSql
               : config.provider == DatabaseProvider::SqlServer ? db::Engine::SqlServer
                                                                : db::Engine::Firebird;
    p.host = config.host.trimmed();
    p.port = config.db_port;
    p.integratedSecurity = config.windows_auth && p.engine == db::Engine::SqlServer;
    p.database = database.trimmed();
    // An embedded database file named without a folder lives beside server.ini.
    if (p.isEmbedded() && !p.database.isEmpty() && QDir::isRelativePath(p.database))
        p.database = QDir(config.config_dir).absoluteFilePath(p.database);
    // A blank user name leaves p.user as ConnectionParams sets it; the password is taken
    // untrimmed.
    if (!config.user_name.trimmed().isEmpty())
        p.user = config.user_name.trimmed();
    p.password = config.password;
    return p;
}

} // namespace kt::server
