/*
 * Runs an echo call over TLS against a test server whose certificate the openssl tool made, once
 * per client setting, and expects either the text back or an RpcError. It then checks that a
 * server whose certificate file does not exist never listens. Where no certificate can be made,
 * the test is skipped.
 */
#include "testcertificate.h"
#include "testservice.h"

using namespace kt::rpc;
using namespace kt::rpc::testing;

TEST(Tls, EncryptedCallsAndCertificateChecks)
{
    Certificate certificate;
    if (!certificate.made)
        GTEST_SKIP() << "openssl cannot make a test certificate here";
    ServerOptions options;
    options.tls = {certificate.cert, certificate.key};
    TestServer server(options);
    ASSERT_TRUE(server.thread.listening()) << server.thread.error().toStdString();

    // The brace lists fill ClientTlsOptions in declaration order: TLS on, verify the peer, CA
    // file, pinned fingerprint. The third case fails because no system authority signed this
    // self-signed certificate.
    const struct {
        const char *what;
        ClientTlsOptions tls;
        bool works;
    } cases[] = {
        {"verified against the server's certificate", {true, true, certificate.cert, {}}, true},
        {"verification off", {true, false, {}, {}}, true},
        {"verified against the system's authorities only", {true, true, {}, {}}, false},
        {"plain client to an encrypted server", {false, false, {}, {}}, false},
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
    // The key file exists, but this path names a file openssl never wrote, so the server has to
    // fail before listening.
    broken.tls = {certificate.dir.filePath(QStringLiteral("none.pem")), certificate.key};
    TestServer refused(broken);
    EXPECT_FALSE(refused.thread.listening()) << "a missing certificate stops the server from listening";
}
