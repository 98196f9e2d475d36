/*
 * Checks for and attaches a SQL Server database by connecting to the server's master database with
 * the configured login. probe looks up the database name in the system catalog and takes the first
 * file as the data file. attach runs sp_attach_db in a transaction and then probes again to
 * confirm the result. A failure to connect gives NoConnection; a statement that fails after the
 * connection opened gives AttachFailed.
 */
#include "setup/sqlservercheck.h"
#include "platform/db/connection.h"
#include "platform/db/transaction.h"
#include "server/databaseparams.h"

#include <QDir>
#include <QFileInfo>

namespace kt::setup {

namespace {
std::unique_ptr<db::Connection> openMaster(const server::ServerConfig &config)
{
    return db::Connection::open(server::databaseParams(config, QStringLiteral("master")));
}

// The folder part of a path as the database server writes it (its own
// separator kept: the server may run on Windows).
QString folderOf(const QString &path)
{
    // Taking the later of '/' and '\\' splits Linux and Windows paths alike. Example:
    // "D:\\Data\\erp.MDF" gives "D:\\Data\\". A path with neither separator gives an empty folder.
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return cut < 0 ? QString() : path.left(cut + 1);
}
} // namespace

SqlStatement dataFileQuery(const QString &dbName)
{
    return {QStringLiteral("SELECT f.filename FROM master.dbo.sysdatabases d JOIN master.dbo.sysaltfiles f ON f.dbid = d.dbid "
                           "WHERE d.name = ? ORDER BY f.fileid"),
            {dbName}};
}

SqlStatement attachStatement(const QString &dbName, const QString &dataFile)
{
    // The upper-cased name serves both the database and the log file. Example: "kterp" with
    // "/data/kterp_Data.MDF" gives KTERP and "/data/KTERP_Log.LDF".
    const QString name = dbName.toUpper();
    const QString file = dataFile.trimmed();
    // Attaching creates a database, which SQL Server refuses inside a transaction.
    return {QStringLiteral("SET IMPLICIT_TRANSACTIONS OFF; EXEC sp_attach_db @dbname = ?, @filename1 = ?, @filename2 = ?"),
            {name, file, folderOf(file) + name + QStringLiteral("_Log.LDF")}};
}

QString SqlServerCheck::defaultDataFile() const
{
    // Only a file that already exists beside server.ini is offered; otherwise the result is empty.
    const QString path = QDir(m_config.config_dir).filePath(m_config.db_name + QStringLiteral("_Data.MDF"));
    return QFileInfo(path).isFile() ? path : QString();
}

DatabaseProbe SqlServerCheck::probe() const
{
    DatabaseProbe result;
    result.dbName = m_config.db_name;
    try {
        const auto connection = openMaster(m_config);
        const auto t = connection->begin({.readOnly = true});
        const SqlStatement q = dataFileQuery(m_config.db_name);
        const dataset::DataPacket files = t->query(q.sql, q.params);
        // Any row means the server knows the name. Ordered by fileid, the first row is the primary
        // data file.
        result.state = files.rows.empty() ? DatabaseState::NotAttached : DatabaseState::Attached;
        if (!files.rows.empty())
            result.dataFile = files.rows.front().front().toString().trimmed();
    } catch (const db::DbError &) {
        result.state = DatabaseState::NoConnection;
    }
    return result;
}

DatabaseProbe SqlServerCheck::attach(const QString &dataFile) const
{
    try {
        const auto connection = openMaster(m_config);
        const auto t = connection->begin();
        const SqlStatement attach = attachStatement(m_config.db_name, dataFile);
        // Only a failure of the statement itself is AttachFailed. A failure to connect or to begin
        // the transaction reaches the outer catch as NoConnection.
        try {
            t->execute(attach.sql, attach.params);
            t->commit();
        } catch (const db::DbError &) {
            return {DatabaseState::AttachFailed, {}, m_config.db_name};
        }
    } catch (const db::DbError &) {
        return {DatabaseState::NoConnection, {}, m_config.db_name};
    }
    // A successful sp_attach_db is not enough on its own: the new probe must find the database, or
    // NotAttached is reported as AttachFailed.
    DatabaseProbe result = probe();
    if (result.state == DatabaseState::NotAttached)
        result.state = DatabaseState::AttachFailed;
    return result;
}

} // namespace kt::setup
