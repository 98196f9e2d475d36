#pragma once

#include "server/serverconfig.h"

#include <QString>
#include <memory>

namespace kt::setup {

enum class DatabaseState {
    Attached,     // the configured database is there and opens
    NotAttached,  // the server answers, but the database is not there
    NoConnection, // the database server cannot be reached (or refuses the sign-in)
    AttachFailed, // the data file could not be made the configured database
};

// The text of the database box.
QString databaseStateText(DatabaseState state);

struct DatabaseProbe {
    DatabaseState state = DatabaseState::NoConnection;
    QString dataFile; // the database's data file, when the engine tells
    QString dbName;   // after attach: the database name server.ini names from now on
};

// How the setup tool finds, and where it can, attaches the server's main
// database: one implementation per database engine.
class DatabaseCheck {
public:
    virtual ~DatabaseCheck() = default;
    // The data file the folder would hold for the configured database; empty when there is none.
    virtual QString defaultDataFile() const = 0;
    virtual DatabaseProbe probe() const = 0;
    // False when the engine keeps its databases itself (no data file to attach).
    virtual bool attachesDataFile() const { return true; }
    // Makes the data file the configured database.
    virtual DatabaseProbe attach(const QString &dataFile) const = 0;
};

std::unique_ptr<DatabaseCheck> makeDatabaseCheck(const server::ServerConfig &config);

} // namespace kt::setup
