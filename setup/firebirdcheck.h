#pragma once

#include "setup/databasecheck.h"

namespace kt::setup {

// Firebird: the database is a file, opened by the embedded engine when no
// host is set and by the Firebird server otherwise. Attaching a data file
// means naming it in server.ini, once it opens.
class FirebirdCheck : public DatabaseCheck {
public:
    explicit FirebirdCheck(server::ServerConfig config) : m_config(std::move(config)) {}
    QString defaultDataFile() const override;
    DatabaseProbe probe() const override;
    DatabaseProbe attach(const QString &dataFile) const override;

private:
    DatabaseProbe probe(const QString &database) const;
    server::ServerConfig m_config;
};

} // namespace kt::setup
