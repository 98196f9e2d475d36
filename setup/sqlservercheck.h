#pragma once

#include "setup/databasecheck.h"

#include <QVariantList>

namespace kt::setup {

struct SqlStatement {
    QString sql;
    QVariantList params; // bound, never spliced into the text
};

// The first file of the named database, the primary data file, when the
// server holds such a database.
SqlStatement dataFileQuery(const QString &dbName);
// sp_attach_db for a data file: the database in upper case, the data file,
// and the log file beside it named after the database.
SqlStatement attachStatement(const QString &dbName, const QString &dataFile);

// SQL Server: asked through its "master" database whether it holds the
// database, and told to attach the data file when it does not.
class SqlServerCheck : public DatabaseCheck {
public:
    explicit SqlServerCheck(server::ServerConfig config) : m_config(std::move(config)) {}
    QString defaultDataFile() const override;
    DatabaseProbe probe() const override;
    DatabaseProbe attach(const QString &dataFile) const override;

private:
    server::ServerConfig m_config;
};

} // namespace kt::setup
