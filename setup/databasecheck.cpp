/*
 * Maps a probe's state to the text of the database box and picks the check for the configured
 * engine; both fall back to their last case (the no-connection text, the Firebird check) for any
 * value their switch does not list.
 */
#include "setup/databasecheck.h"
#include "setup/firebirdcheck.h"
#include "setup/postgresqlcheck.h"
#include "setup/sqlservercheck.h"

namespace kt::setup {

QString databaseStateText(DatabaseState state)
{
    switch (state) {
    case DatabaseState::Attached:
        return QStringLiteral("数据文件已成功附加到数据库");
    case DatabaseState::NotAttached:
        return QStringLiteral("数据文件尚未附加到数据库");
    case DatabaseState::AttachFailed:
        return QStringLiteral("无法附加数据库");
    case DatabaseState::NoConnection:
        break;
    }
    return QStringLiteral("无法连接到数据库");
}

std::unique_ptr<DatabaseCheck> makeDatabaseCheck(const server::ServerConfig &config)
{
    switch (config.provider) {
    case server::DatabaseProvider::SqlServer:
        return std::make_unique<SqlServerCheck>(config);
    case server::DatabaseProvider::PostgreSql:
        return std::make_unique<PostgreSqlCheck>(config);
    case server::DatabaseProvider::Firebird:
        break;
    }
    return std::make_unique<FirebirdCheck>(config);
}

} // namespace kt::setup
