#include "testservice.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace kt::rpc;
using namespace kt::rpc::testing;

namespace {

// A self-signed certificate for 127.0.0.1, made with the openssl tool.
struct Certificate {
    QTemporaryDir dir;
    QString cert = dir.filePath(QStringLiteral("cert.pem"));
    QString key = dir.filePath(QStringLiteral("key.pem"));
    bool made = false;

    Certificate()
    {
        const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
        if (openssl.isEmpty())
            return;
        QProcess p;
        p.start(openssl, {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                          QStringLiteral("-nodes"), QStringLiteral("-keyout"), key, QStringLiteral("-out"), cert,
                          QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                          QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1")});
        made = p.waitForFinished(60000) && p.exitCode() == 0;
    }
};

} // namespace

TEST(Tls, EncryptedCallsAndCertificateChecks)
{
    Certificate certificate;
    if (!certificate.made)
        GTEST_SKIP() << "openssl cannot make a test certificate here";
    ServerOptions options;
    options.tls = {certificate.cert, certificate.key};
    TestServer server(options);
    ASSERT_TRUE(server.thread.listening()) << server.thread.error().toStdString();

    const struct {
        const char *what;
        ClientTlsOptions tls;
        bool works;
    } cases[] = {
        {"verified against the server's certificate", {true, true, certificate.cert}, true},
        {"verification off", {true, false, {}}, true},
        {"verified against the system's authorities only", {true, true, {}}, false},
        {"plain client to an encrypted server", {false, false, {}}, false},
    };
    for (const auto &c : cases) {
        Channel channel;
        channel.setEndpoint(QStringLiteral("127.0.0.1"), server.port());
        channel.options().tls = c.tls;
        channel.options().connectTimeoutMs = 5000;
        channel.options().requestTimeoutMs = 5000;
        qint32 length = 0;
        if (c.works) {
            EXPECT_EQ(callTest<ops::Echo>(channel, QStringLiteral("保密"), length), QStringLiteral("保密")) << c.what;
        } else {
            EXPECT_THROW(callTest<ops::Echo>(channel, QStringLiteral("保密"), length), RpcError) << c.what;
        }
    }

    ServerOptions broken;
    broken.tls = {certificate.dir.filePath(QStringLiteral("none.pem")), certificate.key};
    TestServer refused(broken);
    EXPECT_FALSE(refused.thread.listening()) << "a missing certificate stops the server from listening";
}
