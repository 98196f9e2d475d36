/*
 * Moves the setup window's settings between server.ini and a SetupSettings value, and turns them
 * into the server's own configuration. Reading fills each field from the Connection and Server
 * sections and falls back to the struct's defaults. Writing opens the existing file, changes only
 * the window's keys and saves the whole file, so all other keys survive. In the file the password
 * is encrypted with the stored-password key; in memory it is held in clear. parsePort and
 * databaseConfig are plain conversions with no file access.
 */
#include "setup/setupsettings.h"
#include "common/cipher/passwordcipher.h"
#include "platform/ini/inifile.h"

#include <QDir>

namespace kt::setup {

namespace {
const QString kConnection = QStringLiteral("Connection");
const QString kServer = QStringLiteral("Server");
const QString kWindows = QStringLiteral("windows");

std::optional<server::DatabaseProvider> providerOf(const QString &name)
{
    using server::DatabaseProvider;
    // Matching ignores case, so "sqlserver" gives SqlServer. An unknown name gives nullopt, while
    // providerName keeps the text as written.
    for (auto [text, provider] : {std::pair{"Firebird", DatabaseProvider::Firebird}, std::pair{"SQLServer", DatabaseProvider::SqlServer},
                                  std::pair{"PostgreSQL", DatabaseProvider::PostgreSql}})
        if (name.compare(QLatin1String(text), Qt::CaseInsensitive) == 0)
            return provider;
    return std::nullopt;
}

void writePort(ini::IniFile &ini, const QString &key, int port)
{
    // A port of 0 or less deletes the key instead of writing it, so the server applies its own
    // default.
    if (port > 0)
        ini.writeInteger(kServer, key, port);
    else
        ini.deleteKey(kServer, key);
}
} // namespace

SetupSettings readSetupSettings(const QString &iniPath, bool *exists)
{
    const ini::IniFile ini(iniPath);
    *exists = ini.exists();
    SetupSettings s;
    if (!ini.exists())
        return s;
    s.providerName = ini.readString(kConnection, QStringLiteral("Provider"), s.providerName);
    s.provider = providerOf(s.providerName);
    s.dbPort = ini.readInteger(kConnection, QStringLiteral("Port"), 0);
    s.host = ini.readString(kConnection, QStringLiteral("Host"));
    s.dbName = ini.readString(kConnection, QStringLiteral("DBName"));
    // The server compares exactly: "Windows" is not Windows authentication.
    s.windowsAuth = ini.readString(kConnection, QStringLiteral("Authentication")) == kWindows;
    if (!s.windowsAuth) {
        s.userName = ini.readString(kConnection, QStringLiteral("UserName"));
        const QString stored = ini.readString(kConnection, QStringLiteral("UserPasswd")).trimmed();
        // An empty stored value skips decryption. A value that fails to decrypt clears the
        // password and does not fail the whole read.
        try {
            s.password = stored.isEmpty() ? QString() : cipher::Decrypt(stored, cipher::storedPasswordKey());
        } catch (const cipher::ConversionError &) {
            s.password.clear();
        }
    }
    // These defaults match the struct's, so a file with no Server section shows the same ports as
    // no file at all.
    s.serverPort = ini.readInteger(kServer, QStringLiteral("ServerPort"), 1228);
    s.agentPort = ini.readInteger(kServer, QStringLiteral("AgentPort"), 1229);
    return s;
}

void writeSetupSettings(const QString &iniPath, const SetupSettings &s)
{
    ini::IniFile ini(iniPath);
    ini.writeString(kConnection, QStringLiteral("Host"), s.host);
    ini.writeString(kConnection, QStringLiteral("DBName"), s.dbName);
    if (s.windowsAuth) {
        ini.writeString(kConnection, QStringLiteral("Authentication"), kWindows);
        ini.deleteKey(kConnection, QStringLiteral("UserName"));
        ini.deleteKey(kConnection, QStringLiteral("UserPasswd"));
    } else {
        ini.deleteKey(kConnection, QStringLiteral("Authentication"));
        ini.writeString(kConnection, QStringLiteral("UserName"), s.userName);
        // The password is always rewritten in encrypted form, even when it is unchanged or empty.
        ini.writeString(kConnection, QStringLiteral("UserPasswd"), cipher::Encrypt(s.password, cipher::storedPasswordKey()));
    }
    writePort(ini, QStringLiteral("ServerPort"), s.serverPort);
    writePort(ini, QStringLiteral("AgentPort"), s.agentPort);
    // Saving back to the same path writes all the changes at once.
    ini.saveAs(iniPath);
}

std::optional<int> parsePort(const QString &text)
{
    const QString t = text.trimmed();
    // A blank field gives 0, the not-set value that writePort turns into a deleted key.
    if (t.isEmpty())
        return 0;
    bool ok = false;
    const int port = t.toInt(&ok, 10);
    // Example: " 70000" trims to "70000", parses, and is refused for being above 65535. "12a8",
    // "-5" and "1229.5" give nullopt as well.
    if (!ok || port < 1 || port > 65535)
        return std::nullopt;
    return port;
}

server::ServerConfig databaseConfig(const SetupSettings &s, const QString &folder)
{
    server::ServerConfig c;
    // config_dir ends with '/' so file names can be appended directly. exe_dir is set to the same
    // folder.
    c.config_dir = QDir(folder).absolutePath() + QLatin1Char('/');
    c.exe_dir = c.config_dir;
    // An unknown provider name falls back to Firebird here.
    c.provider = s.provider.value_or(server::DatabaseProvider::Firebird);
    c.host = s.host;
    c.db_port = s.dbPort;
    c.db_name = s.dbName;
    c.windows_auth = s.windowsAuth;
    // The login name and password are passed only when Windows authentication is off.
    if (!s.windowsAuth) {
        c.user_name = s.userName;
        c.password = s.password;
    }
    return c;
}

} // namespace kt::setup
