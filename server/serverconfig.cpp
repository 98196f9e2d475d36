/*
 * Fills ServerConfig from server.ini. readServerConfig() sets the folder-based values first, then
 * read() walks Connection, DataBase, ServerName and Server in that order; an IniError or an
 * Unusable setting stops it there, keeping what was already set and the defaults for the rest, and
 * is added to *problems. Stored passwords and the access key are decoded with the stored-password
 * key. SelectDatabase() later maps a logical server name to one of the databases read.
 */
#include "server/serverconfig.h"
#include "common/cipher/passwordcipher.h"
#include "platform/ini/inifile.h"

#include <QDir>
#include <QFileInfo>

namespace kt::server {

namespace {

QString folderOf(const QString &path)
{
    // E.g. "/opt/kt/server.ini" gives "/opt/kt/".
    return QFileInfo(path).absolutePath() + QLatin1Char('/');
}

QString withSlash(const QString &dir)
{
    return dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/');
}

// A setting that cannot be used ends the reading, as a broken file would.
struct Unusable {
    QString what;
};

void read(ServerConfig &c, const ini::IniFile &ini)
{
    const QString connection = QStringLiteral("Connection");
    // Only the exact lowercase "windows" turns it on, and then UserName and UserPasswd are not
    // read at all.
    if (ini.readString(connection, QStringLiteral("Authentication")) == QLatin1String("windows")) {
        c.windows_auth = true;
    } else {
        c.user_name = ini.readString(connection, QStringLiteral("UserName"));
        const QString stored = ini.readString(connection, QStringLiteral("UserPasswd"));
        // A value of only spaces means no password rather than a decode error.
        if (!stored.trimmed().isEmpty()) {
            try {
                c.password = cipher::Decrypt(stored.trimmed(), cipher::storedPasswordKey());
            } catch (const cipher::ConversionError &) {
                throw Unusable{QStringLiteral("Connection/UserPasswd")};
            }
        }
    }
    c.host = ini.readString(connection, QStringLiteral("Host"));
    c.db_name = ini.readString(connection, QStringLiteral("DBName"));
    c.db_port = ini.readInteger(connection, QStringLiteral("Port"), 0);
    // Unknown names throw before the Server section is read, so ports, file root and limits keep
    // their defaults.
    const QString provider = ini.readString(connection, QStringLiteral("Provider"), QStringLiteral("Firebird"));
    if (provider.compare(QLatin1String("Firebird"), Qt::CaseInsensitive) == 0)
        c.provider = DatabaseProvider::Firebird;
    else if (provider.compare(QLatin1String("SQLServer"), Qt::CaseInsensitive) == 0)
        c.provider = DatabaseProvider::SqlServer;
    else if (provider.compare(QLatin1String("PostgreSQL"), Qt::CaseInsensitive) == 0)
        c.provider = DatabaseProvider::PostgreSql;
    else
        throw Unusable{QStringLiteral("Connection/Provider=") + provider};

    c.server_port = ini.readInteger(QStringLiteral("Server"), QStringLiteral("ServerPort"), 1228);
    c.agent_port = ini.readInteger(QStringLiteral("Server"), QStringLiteral("AgentPort"), 1229);
    // Reads DB1..DB20 and Server1..Server20 into entries 0..19.
    for (int i = 0; i < kServerNameCount; ++i) {
        c.databases[size_t(i)] = ini.readString(QStringLiteral("DataBase"), QStringLiteral("DB%1").arg(i + 1));
        c.server_names[size_t(i)] = ini.readString(QStringLiteral("ServerName"), QStringLiteral("Server%1").arg(i + 1));
    }
    // Entry 0 is DBName whatever DB1 says.
    c.databases[0] = c.db_name;

    const QString server = QStringLiteral("Server");
    const QString root = ini.readString(server, QStringLiteral("FileRoot"), QStringLiteral("files"));
    // Relative to the settings folder unless absolute: "files" with config_dir "/opt/kt/" gives
    // "/opt/kt/files".
    c.file_root = QDir::cleanPath(QDir(c.config_dir).absoluteFilePath(root));
    c.listen_address = ini.readString(server, QStringLiteral("ListenAddress"));
    auto configFile = [&](const QString &key) {
        const QString name = ini.readString(server, key);
        return name.isEmpty() ? name : QDir(c.config_dir).absoluteFilePath(name);
    };
    c.tls_certificate = configFile(QStringLiteral("TlsCertificate"));
    c.tls_private_key = configFile(QStringLiteral("TlsPrivateKey"));
    // Tls stays unset when the key is absent, which differs from an explicit Tls=1.
    if (ini.valueExists(server, QStringLiteral("Tls")))
        c.tls = ini.readInteger(server, QStringLiteral("Tls"), 1) != 0;
    if (const QString key = ini.readString(server, QStringLiteral("AccessKey")).trimmed(); !key.isEmpty()) {
        try {
            c.access_key = cipher::Decrypt(key, cipher::storedPasswordKey());
        } catch (const cipher::ConversionError &) {
            throw Unusable{QStringLiteral("Server/AccessKey")};
        }
    }
    // Out-of-range values are clamped, not refused: WorkerThreads=0 gives 1, and 1000 gives 256.
    c.worker_threads = qBound(1, ini.readInteger(server, QStringLiteral("WorkerThreads"), c.worker_threads), 256);
    c.presence_check_seconds = qBound(1, ini.readInteger(server, QStringLiteral("PresenceCheckSeconds"), c.presence_check_seconds), 86400);
    c.data_center_seconds = qBound(1, ini.readInteger(server, QStringLiteral("DataCenterSeconds"), c.data_center_seconds), 86400);
    c.max_packet_fields = qBound(1, ini.readInteger(server, QStringLiteral("MaxPacketFields"), c.max_packet_fields), 65535);
    // The default is passed as int; the result is clamped to 1..1,000,000,000.
    c.max_packet_values = qBound(qint64(1), qint64(ini.readInteger(server, QStringLiteral("MaxPacketValues"), int(c.max_packet_values))),
                                 qint64(1'000'000'000));
    c.max_connections = qBound(1, ini.readInteger(server, QStringLiteral("MaxConnections"), c.max_connections), 100000);
    // Zero is allowed here, unlike the other limits.
    c.first_request_seconds = qBound(0, ini.readInteger(server, QStringLiteral("FirstRequestSeconds"), c.first_request_seconds), 86400);
}

} // namespace

ServerConfig readServerConfig(const QString &iniPath, const QString &exeDir, QStringList *problems)
{
    ServerConfig c;
    // Set before reading, so the folders and file root are usable even when reading stops early.
    c.exe_dir = withSlash(exeDir);
    c.config_dir = folderOf(iniPath);
    c.file_root = QDir::cleanPath(c.config_dir + QStringLiteral("files"));
    try {
        read(c, ini::IniFile(iniPath));
    } catch (const ini::IniError &e) {
        *problems << e.message();
    } catch (const Unusable &u) {
        *problems << u.what;
    }
    return c;
}

QString SelectDatabase(const ServerConfig &config, const QString &server_name)
{
    // The first exact match with a set database wins: Server3="east" with DB3 empty is skipped,
    // and a later "east" or DBName is used.
    for (int i = 0; i < kServerNameCount; ++i)
        if (config.server_names[size_t(i)] == server_name && !config.databases[size_t(i)].isEmpty())
            return config.databases[size_t(i)];
    return config.db_name;
}

} // namespace kt::server
