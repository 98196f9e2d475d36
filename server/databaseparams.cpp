#include "server/databaseparams.h"
#include "platform/db/dberror.h"

#include <QDir>

namespace kt::server {

db::ConnectionParams databaseParams(const ServerConfig &config, const QString &database)
{
    if (config.provider != DatabaseProvider::Firebird)
        throw db::DbError(QStringLiteral("SQL Server databases cannot be reached by this server yet"));
    db::ConnectionParams p;
    p.host = config.host.trimmed();
    p.database = database.trimmed();
    // An embedded database file named without a folder lives beside server.ini.
    if (p.isEmbedded() && !p.database.isEmpty() && QDir::isRelativePath(p.database))
        p.database = QDir(config.config_dir).absoluteFilePath(p.database);
    if (!config.user_name.trimmed().isEmpty())
        p.user = config.user_name.trimmed();
    p.password = config.password;
    return p;
}

} // namespace kt::server
