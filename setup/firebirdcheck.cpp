#include "setup/firebirdcheck.h"
#include "platform/db/connection.h"
#include "server/databaseparams.h"

#include <QFileInfo>

namespace kt::setup {

namespace {
constexpr long kIoError = 335544344L;       // isc_io_error: no such file on the server
constexpr long kAlreadyOpened = 335545107L; // isc_already_opened: another process's embedded engine holds the file
} // namespace

QString FirebirdCheck::defaultDataFile() const
{
    if (m_config.db_name.trimmed().isEmpty())
        return {};
    const db::ConnectionParams p = server::databaseParams(m_config, m_config.db_name);
    return p.isEmbedded() && QFileInfo(p.database).isFile() ? p.database : QString();
}

DatabaseProbe FirebirdCheck::probe() const
{
    return probe(m_config.db_name);
}

DatabaseProbe FirebirdCheck::probe(const QString &database) const
{
    DatabaseProbe result;
    result.dbName = database;
    if (database.trimmed().isEmpty()) {
        result.state = DatabaseState::NotAttached;
        return result;
    }
    const db::ConnectionParams p = server::databaseParams(m_config, database);
    if (p.isEmbedded() && !QFileInfo(p.database).isFile()) {
        result.state = DatabaseState::NotAttached;
        return result;
    }
    try {
        db::Connection::open(p);
        result.state = DatabaseState::Attached;
    } catch (const db::DbError &e) {
        // A running service that opened the file with its own embedded engine
        // keeps everyone else out: the database is there and in use.
        if (p.isEmbedded() && e.hasCode(kAlreadyOpened))
            result.state = DatabaseState::Attached;
        else
            result.state = e.hasCode(kIoError) ? DatabaseState::NotAttached : DatabaseState::NoConnection;
    }
    if (result.state == DatabaseState::Attached)
        result.dataFile = p.database;
    return result;
}

DatabaseProbe FirebirdCheck::attach(const QString &dataFile) const
{
    // A file of the folder is named as the server names it, without the folder.
    const QFileInfo file(dataFile.trimmed());
    const QString name = file.absolutePath() + QLatin1Char('/') == m_config.config_dir ? file.fileName() : file.absoluteFilePath();
    const bool embedded = m_config.host.trimmed().isEmpty();
    DatabaseProbe result = probe(embedded ? name : dataFile.trimmed());
    // With the embedded engine nothing but the file can fail.
    if (result.state == DatabaseState::NotAttached || (embedded && result.state == DatabaseState::NoConnection))
        result.state = DatabaseState::AttachFailed;
    return result;
}

} // namespace kt::setup
