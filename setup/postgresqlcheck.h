#pragma once

#include "setup/databasecheck.h"

namespace kt::setup {

// PostgreSQL keeps its databases itself: the database is there when it
// opens, and "postgres" tells whether a database that does not open exists.
// There is no data file to attach.
class PostgreSqlCheck : public DatabaseCheck {
public:
    explicit PostgreSqlCheck(server::ServerConfig config) : m_config(std::move(config)) {}
    QString defaultDataFile() const override { return {}; }
    DatabaseProbe probe() const override;
    bool attachesDataFile() const override { return false; }
    DatabaseProbe attach(const QString &dataFile) const override;

private:
    server::ServerConfig m_config;
};

} // namespace kt::setup
