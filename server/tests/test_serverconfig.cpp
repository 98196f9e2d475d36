#include "common/cipher/passwordcipher.h"
#include "server/serverconfig.h"
#include "server/databaseparams.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kt::server;

namespace {

struct IniFile {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("server.ini"));
    explicit IniFile(const QString &text)
    {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(text.toUtf8());
    }
    ServerConfig read(QStringList *problems) const { return readServerConfig(path, QStringLiteral("/opt/erp"), problems); }
};

} // namespace

TEST(ServerConfig, AMissingFileGivesTheDefaults)
{
    QTemporaryDir dir;
    QStringList problems;
    const ServerConfig c = readServerConfig(dir.filePath(QStringLiteral("server.ini")), QStringLiteral("/opt/erp"), &problems);
    EXPECT_TRUE(problems.isEmpty());
    EXPECT_EQ(c.exe_dir, QStringLiteral("/opt/erp/"));
    EXPECT_EQ(c.config_dir, dir.path() + QLatin1Char('/'));
    EXPECT_EQ(c.server_port, 1228);
    EXPECT_EQ(c.agent_port, 1229);
    EXPECT_EQ(c.presence_check_seconds, 30);
    EXPECT_EQ(c.data_center_seconds, 63);
    EXPECT_TRUE(c.host.isEmpty() && c.db_name.isEmpty());
    EXPECT_EQ(c.provider, DatabaseProvider::Firebird);
    EXPECT_EQ(c.file_root, dir.filePath(QStringLiteral("files")));
    EXPECT_FALSE(c.tls.has_value()) << "TLS is left to where the server listens";
}

TEST(ServerConfig, ReadsEveryKey)
{
    const QString password = kt::cipher::Encrypt(QStringLiteral("masterkey"), kt::cipher::storedPasswordKey());
    IniFile ini(QStringLiteral("[Connection]\nHost=db.local\nDBName=erp.fdb\nAuthentication=Windows\nUserName=SYSDBA\nUserPasswd=%1\n"
                               "Provider=firebird\n[Server]\nServerPort=2228\nAgentPort=2229\nFileRoot=/srv/files\nWorkerThreads=4\n"
                               "PresenceCheckSeconds=2\nDataCenterSeconds=5\nTlsCertificate=cert.pem\nTls=0\nAccessKey=%2\nMaxPacketFields=100\n"
                               "MaxPacketValues=5000\nMaxConnections=50\nFirstRequestSeconds=7\n[DataBase]\nDB1=ignored\nDB3=third.fdb\n[ServerName]\nServer3=THIRD\n")
                    .arg(password, kt::cipher::Encrypt(QStringLiteral("the key"), kt::cipher::storedPasswordKey())));
    QStringList problems;
    const ServerConfig c = ini.read(&problems);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char(';')).toStdString();
    EXPECT_FALSE(c.windows_auth) << "\"Windows\" with a capital W is not Windows authentication";
    EXPECT_EQ(c.user_name, QStringLiteral("SYSDBA"));
    EXPECT_EQ(c.password, QStringLiteral("masterkey"));
    EXPECT_EQ(c.host, QStringLiteral("db.local"));
    EXPECT_EQ(c.server_port, 2228);
    EXPECT_EQ(c.agent_port, 2229);
    EXPECT_EQ(c.databases[0], QStringLiteral("erp.fdb")) << "entry 1 is always the main database";
    EXPECT_EQ(c.databases[2], QStringLiteral("third.fdb"));
    EXPECT_EQ(c.server_names[2], QStringLiteral("THIRD"));
    EXPECT_EQ(c.file_root, QStringLiteral("/srv/files"));
    EXPECT_EQ(c.worker_threads, 4);
    EXPECT_EQ(c.presence_check_seconds, 2);
    EXPECT_EQ(c.data_center_seconds, 5);
    EXPECT_EQ(c.tls_certificate, ini.dir.filePath(QStringLiteral("cert.pem")));
    EXPECT_EQ(c.tls, false);
    EXPECT_EQ(c.access_key, QStringLiteral("the key"));
    EXPECT_EQ(c.max_packet_fields, 100);
    EXPECT_EQ(c.max_packet_values, 5000);
    EXPECT_EQ(c.max_connections, 50);
    EXPECT_EQ(c.first_request_seconds, 7);

    IniFile windows(QStringLiteral("[Connection]\nAuthentication=windows\nUserName=sa\nUserPasswd=%1\n").arg(password));
    const ServerConfig w = windows.read(&problems);
    EXPECT_TRUE(w.windows_auth);
    EXPECT_TRUE(w.user_name.isEmpty() && w.password.isEmpty()) << "not read under Windows authentication";
}

TEST(ServerConfig, ReadingStopsAtAValueThatCannotBeUsed)
{
    const struct {
        const char *what;
        const char *text;
    } cases[] = {
        {"password that is not cipher text", "[Connection]\nUserPasswd=XYZ\nHost=h\nDBName=d\n[Server]\nServerPort=3000\n"},
        {"unknown provider", "[Connection]\nProvider=Oracle\n[Server]\nServerPort=3000\n"},
        {"access key that is not cipher text", "[Server]\nAccessKey=XYZ\n"},
    };
    for (const auto &c : cases) {
        IniFile ini(QString::fromLatin1(c.text));
        QStringList problems;
        const ServerConfig config = ini.read(&problems);
        EXPECT_EQ(problems.size(), 1) << c.what;
        EXPECT_EQ(config.server_port, 1228) << c.what << ": later keys keep their defaults";
        EXPECT_EQ(config.max_connections, 2000) << c.what;
    }
}

TEST(ServerConfig, EachProviderGivesItsEngineAndAddress)
{
    const struct {
        const char *text;
        kt::db::Engine engine;
        const char *host;
        int port;
        bool integrated;
    } cases[] = {
        {"[Connection]\nDBName=erp.fdb\n", kt::db::Engine::Firebird, "", 0, false},
        {"[Connection]\nProvider=PostgreSQL\nHost=db1\nPort=5433\nDBName=erp\nUserName=kt\n", kt::db::Engine::PostgreSql, "db1", 5433,
         false},
        {"[Connection]\nProvider=postgresql\nHost=db1\nDBName=erp\nAuthentication=windows\n", kt::db::Engine::PostgreSql, "db1", 0,
         false},
        {"[Connection]\nProvider=SQLServer\nHost=db2\\SQLEXPRESS\nDBName=erp\nAuthentication=windows\n", kt::db::Engine::SqlServer,
         "db2\\SQLEXPRESS", 0, true},
    };
    for (const auto &c : cases) {
        IniFile ini(QString::fromLatin1(c.text));
        QStringList problems;
        const ServerConfig config = ini.read(&problems);
        EXPECT_TRUE(problems.isEmpty()) << c.text;
        const kt::db::ConnectionParams p = databaseParams(config, config.db_name);
        EXPECT_EQ(p.engine, c.engine) << c.text;
        EXPECT_EQ(p.host, QString::fromLatin1(c.host)) << c.text;
        EXPECT_EQ(p.port, c.port) << c.text;
        EXPECT_EQ(p.integratedSecurity, c.integrated) << c.text;
        EXPECT_EQ(p.isEmbedded(), c.engine == kt::db::Engine::Firebird) << c.text;
        if (c.engine != kt::db::Engine::Firebird)
            EXPECT_EQ(p.database, QStringLiteral("erp")) << c.text << ": a server's database name is not a file path";
    }
}

TEST(ServerConfig, ServerNamesRouteToTheirDatabases)
{
    ServerConfig c;
    c.db_name = QStringLiteral("main.fdb");
    c.databases = {QStringLiteral("main.fdb"), QString(), QStringLiteral("b3.fdb"), QStringLiteral("b4.fdb"), QStringLiteral("b5.fdb")};
    c.server_names = {QStringLiteral("MAIN"), QStringLiteral("NODB"), QStringLiteral("NODB"), QStringLiteral("TWICE"), QStringLiteral("TWICE")};
    const struct {
        const char *name;
        const char *database;
    } cases[] = {
        {"MAIN", "main.fdb"},   // the Server1 entry always means the main database
        {"NODB", "b3.fdb"},     // a name without a database is passed over
        {"TWICE", "b4.fdb"},    // the lower index wins
        {"twice", "main.fdb"},  // names compare exactly
        {"UNKNOWN", "main.fdb"}, // no match keeps the main database
    };
    for (const auto &k : cases)
        EXPECT_EQ(SelectDatabase(c, QLatin1String(k.name)), QLatin1String(k.database)) << k.name;
}
