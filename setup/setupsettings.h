#pragma once

#include "server/serverconfig.h"

#include <QString>
#include <optional>

namespace kt::setup {

// The part of server.ini the setup window shows and writes. The file's other
// keys and sections (the database engine, its port, the logical servers,
// TLS, …) are left as they are.
struct SetupSettings {
    std::optional<server::DatabaseProvider> provider = server::DatabaseProvider::Firebird; // nothing: a name this build does not know
    QString providerName = QStringLiteral("Firebird");
    int dbPort = 0;
    QString host;
    QString dbName;
    bool windowsAuth = true;
    QString userName;
    QString password; // in clear
    int serverPort = 1228; // 0: not set, the server's default applies
    int agentPort = 1229;
};

// What the file says; a missing file gives the defaults (Windows
// authentication, the default ports) and *exists false.
// A stored password that is not cipher text reads as empty.
SetupSettings readSetupSettings(const QString &iniPath, bool *exists);

// Writes the window's keys into the file, keeping every other key, all at
// once or not at all. Under Windows authentication the login keys are
// removed; otherwise the Authentication key is. A port of 0 removes its key.
// Throws ini::IniError when the file cannot be read or written.
void writeSetupSettings(const QString &iniPath, const SetupSettings &settings);

// A port as typed into the window: blank gives 0; nothing when the text is
// not a whole number from 1 to 65535.
std::optional<int> parsePort(const QString &text);

// The server's view of these settings, for reaching its database the way
// the server itself does.
server::ServerConfig databaseConfig(const SetupSettings &settings, const QString &folder);

} // namespace kt::setup
