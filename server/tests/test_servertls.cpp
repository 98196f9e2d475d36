// Where a server listens decides whether it serves TLS with a certificate of
// its own; clients that know the access key trust that certificate.

#include "common/cipher/passwordcipher.h"
#include "platform/rpc/fingerprint.h"
#include "platform/rpc/selfsignedcertificate.h"
#include "platform/rpc/tests/machineaddress.h"
#include "platform/rpc/tests/testservice.h"
#include "server/programcommands.h"
#include "server/servertls.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace kt;
using namespace kt::server;
using namespace kt::rpc::testing;

namespace {

struct Settings {
    QTemporaryDir dir;
    ServerConfig read(const QString &serverKeys) const
    {
        QFile f(dir.filePath(QStringLiteral("server.ini")));
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write((QStringLiteral("[Server]\nServerPort=1228\n") + serverKeys).toUtf8());
        f.close();
        QStringList problems;
        const ServerConfig config = readServerConfig(f.fileName(), dir.path(), &problems);
        EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char(';')).toStdString();
        return config;
    }
    QString tlsFolder() const { return dir.filePath(QStringLiteral("tls")); }
};

QString encryptedKey(const QString &key)
{
    return cipher::Encrypt(key, cipher::storedPasswordKey());
}

QString servedFingerprint(TestServer &server)
{
    QString fingerprint;
    server.thread.onServerThread([&] { fingerprint = server.thread.server().certificateFingerprint(); });
    return fingerprint;
}

} // namespace

TEST(ServerTls, WhereTheServerListensDecidesWhetherItMakesACertificate)
{
    QTemporaryDir elsewhere;
    QString error;
    const std::optional<rpc::SelfSignedCertificate> configured = rpc::selfSignedCertificate(elsewhere.path(), &error);
    ASSERT_TRUE(configured) << error.toStdString();
    const QString files =
        QStringLiteral("TlsCertificate=%1\nTlsPrivateKey=%2\n").arg(configured->files.certificateFile, configured->files.privateKeyFile);
    enum class Uses { Nothing, OwnCertificate, ConfiguredFiles };
    const struct {
        const char *what;
        QString keys;
        Uses uses;
    } cases[] = {
        {"every interface", QString(), Uses::OwnCertificate},
        {"one address beyond loopback", QStringLiteral("ListenAddress=192.0.2.7\n"), Uses::OwnCertificate},
        {"every interface, TLS turned off", QStringLiteral("Tls=0\n"), Uses::Nothing},
        {"loopback", QStringLiteral("ListenAddress=127.0.0.1\n"), Uses::Nothing},
        {"loopback, TLS asked for", QStringLiteral("ListenAddress=127.0.0.1\nTls=1\n"), Uses::OwnCertificate},
        {"loopback, files of the administrator", QStringLiteral("ListenAddress=::1\n") + files, Uses::ConfiguredFiles},
        {"every interface, files of the administrator", files, Uses::ConfiguredFiles},
        {"files of the administrator, TLS turned off", files + QStringLiteral("Tls=0\n"), Uses::Nothing},
    };
    for (const auto &c : cases) {
        Settings settings;
        const ServerConfig config = settings.read(c.keys);
        error.clear();
        const rpc::ServerOptions options = listeningOptions(config, config.server_port, QStringLiteral("ServerPort"), &error);
        EXPECT_TRUE(error.isEmpty()) << c.what << ": " << error.toStdString();
        const QString expected = c.uses == Uses::OwnCertificate    ? QDir(settings.tlsFolder()).filePath(QStringLiteral("certificate.pem"))
                                 : c.uses == Uses::ConfiguredFiles ? configured->files.certificateFile
                                                                   : QString();
        EXPECT_EQ(options.tls.certificateFile, expected) << c.what;
        EXPECT_EQ(QFile::exists(settings.tlsFolder()), c.uses == Uses::OwnCertificate) << c.what << ": the folder is made only when needed";
        EXPECT_EQ(exposureWarning(options).contains(QLatin1String("Tls=0")), c.uses == Uses::Nothing && !options.address.isLoopback())
            << c.what << ": " << exposureWarning(options).toStdString();
    }
}

TEST(ServerTls, AServerBeyondLoopbackServesItsOwnCertificateToClientsWithTheKey)
{
    const QHostAddress address = nonLoopbackIPv4();
    if (address.isNull())
        GTEST_SKIP() << "this computer has no IPv4 address beyond loopback";
    Settings settings;
    const ServerConfig config =
        settings.read(QStringLiteral("ListenAddress=%1\nAccessKey=%2\n").arg(address.toString(), encryptedKey(QStringLiteral("qinghe-key"))));
    const auto start = [&](QString *error) {
        rpc::ServerOptions options = listeningOptions(config, config.server_port, QStringLiteral("ServerPort"), error);
        options.port = 0; // any free one
        return options;
    };

    QString error;
    QString fingerprint;
    QByteArray certificate;
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "first start" : "second start");
        const rpc::ServerOptions options = start(&error);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        TestServer server(options);
        ASSERT_TRUE(server.thread.listening()) << server.thread.error().toStdString();
        QFile file(options.tls.certificateFile);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        if (run == 0) {
            certificate = file.readAll();
            fingerprint = servedFingerprint(server);
            EXPECT_EQ(fingerprint.size(), 64);
        } else {
            EXPECT_EQ(file.readAll(), certificate) << "the certificate of the first start is used again";
            EXPECT_EQ(servedFingerprint(server), fingerprint);
        }

        const struct {
            const char *what;
            QByteArray key;
            QString pin;
            bool served;
        } clients[] = {
            {"with the key, no authority", QStringLiteral("qinghe-key").toUtf8(), QString(), true},
            {"without the key", QByteArray(), QString(), false},
            {"without the key, the fingerprint pinned", QByteArray(), rpc::readableFingerprint(fingerprint), false},
            {"with the key and the fingerprint pinned", QStringLiteral("qinghe-key").toUtf8(), fingerprint, true},
        };
        for (const auto &c : clients) {
            rpc::Channel channel;
            channel.setEndpoint(address.toString(), server.port());
            channel.options().tls.enabled.reset();
            channel.options().tls.fingerprint = c.pin;
            channel.options().accessKey = c.key;
            channel.options().connectTimeoutMs = 5000;
            channel.options().requestTimeoutMs = 5000;
            qint32 length = 0;
            if (c.served)
                EXPECT_EQ(callTest<ops::Echo>(channel, QStringLiteral("你好"), length), QStringLiteral("你好")) << c.what;
            else
                EXPECT_THROW(callTest<ops::Echo>(channel, QStringLiteral("你好"), length), rpc::RpcError) << c.what;
        }
    }

    // A key that cannot be used stops the start with the reason, and is kept.
    const QString keyFile = QDir(settings.tlsFolder()).filePath(QStringLiteral("private-key.pem"));
    QFile spoiled(keyFile);
    ASSERT_TRUE(spoiled.open(QIODevice::WriteOnly | QIODevice::Truncate));
    spoiled.write("-----BEGIN PRIVATE KEY-----\nbroken\n-----END PRIVATE KEY-----\n");
    spoiled.close();
    error.clear();
    start(&error);
    EXPECT_TRUE(error.contains(keyFile)) << error.toStdString();
}
