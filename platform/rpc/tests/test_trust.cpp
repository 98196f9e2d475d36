// Whom a client trusts over TLS when no authority signed the server's
// certificate: the access key bound to the certificate, a pinned
// fingerprint, or the certificate given as its own authority.

#include "machineaddress.h"
#include "tlsrelay.h"
#include "testservice.h"

#include "platform/rpc/fingerprint.h"
#include "platform/rpc/selfsignedcertificate.h"

#include <QSslCertificate>
#include <QTemporaryDir>

using namespace kt::rpc;
using namespace kt::rpc::testing;

namespace {

// The access key shared by the keyed and plain servers and by the clients that are meant to get
// in.
const QByteArray kKey = QByteArrayLiteral("installation-key");

// Served means the echo came back equal. AccessDenied means the server answered with the
// kAccessDenied exception class. Untrusted means the client threw TrustError. Fails covers
// everything else.
enum class Outcome { Served, AccessDenied, Untrusted, Fails };

// A failure is recorded as a test failure with the error text and still returns an empty optional,
// so callers must check the result before using it.
std::optional<SelfSignedCertificate> makeCertificate(const QTemporaryDir &dir, const QString &name)
{
    QString error;
    std::optional<SelfSignedCertificate> made = selfSignedCertificate(dir.filePath(name), &error);
    EXPECT_TRUE(made) << error.toStdString();
    return made;
}

// A server without the key that plays the access service: it answers the
// challenge, accepts any proof and proves something back.
class PretendedAccess : public Service {
public:
    // The service registers under the access service's name, so a client sending its key reaches
    // this instead of a real access check. Every method gets the same reply, a fresh challenge,
    // whatever the arguments.
    QString name() const override { return kAccessService; }
    // Random hex, as the challenge and as the "proof".
    ValueList invoke(const QString &, const ValueList &, const CallContext &) override { return {QString::fromLatin1(newChallenge())}; }
};

// An empty key or default tls leaves that part unset, which is how the open and plain servers
// below are built.
ServerOptions optionsAt(const QHostAddress &address, const QByteArray &key, const ServerTlsOptions &tls)
{
    ServerOptions options;
    options.address = address;
    options.accessKey = key;
    options.tls = tls;
    return options;
}

// Handlers are tried in the order written, so the first matching type decides the outcome. When
// the call returns normally, message is left untouched.
Outcome outcomeOf(Channel &channel, QString *message)
{
    try {
        qint32 length = 0;
        // A returned text that differs from the one sent counts as Fails, not Served.
        return callTest<ops::Echo>(channel, QStringLiteral("青禾"), length) == QStringLiteral("青禾") ? Outcome::Served : Outcome::Fails;
    } catch (const RemoteException &e) {
        *message = e.message();
        return e.className() == kAccessDenied ? Outcome::AccessDenied : Outcome::Fails;
    } catch (const TrustError &e) {
        *message = e.message();
        return Outcome::Untrusted;
    } catch (const RpcError &e) {
        *message = e.message();
        return Outcome::Fails;
    }
}

} // namespace

TEST(Trust, TheAccessKeyOrAPinVouchesForACertificateNoAuthoritySigned)
{
    // byHost below leaves the choice of TLS to the host, and the loopback test shows that loopback
    // means plain. The TLS cases therefore need another address, and the test is skipped without
    // one.
    const QHostAddress address = nonLoopbackIPv4();
    if (address.isNull())
        GTEST_SKIP() << "this computer has no IPv4 address beyond loopback";
    QTemporaryDir dir;
    const std::optional<SelfSignedCertificate> own = makeCertificate(dir, QStringLiteral("server"));
    const std::optional<SelfSignedCertificate> other = makeCertificate(dir, QStringLiteral("impostor"));
    ASSERT_TRUE(own && other);
    // Each fingerprint is taken from the first certificate in its file. QList::value(0) yields a
    // null certificate if the file holds none.
    const QString fingerprint = certificateFingerprint(QSslCertificate::fromPath(own->files.certificateFile).value(0));
    const QString otherFingerprint = certificateFingerprint(QSslCertificate::fromPath(other->files.certificateFile).value(0));
    // 64 characters is the length parseFingerprint accepts further down. The two certificates must
    // differ, or the impostor and pin cases would prove nothing.
    ASSERT_EQ(fingerprint.size(), 64);
    ASSERT_NE(fingerprint, otherFingerprint);

    // keyed has both the key and the certificate, open has only the certificate, and plain has
    // only the key.
    TestServer keyed(optionsAt(address, kKey, own->files));
    TestServer open(optionsAt(address, {}, own->files));
    TestServer plain(optionsAt(address, kKey, {}));
    // Someone in the middle without the key: answering itself, or passing
    // the bytes on to the real server behind a certificate of its own.
    TestServer impostor(optionsAt(address, {}, other->files));
    // The relay presents the impostor certificate and forwards bytes to keyed. The client's proofs
    // reach the real server bound to the relay's certificate, which is why the relay cases end in
    // AccessDenied and why keyed records refusals.
    TlsRelay relay(other->files, address, keyed.port());
    // pretender runs only PretendedAccess, so its answers to the access exchange are random text.
    ServerThread pretender({std::make_shared<PretendedAccess>()}, optionsAt(address, {}, other->files));
    for (const TestServer *s : {&keyed, &open, &plain, &impostor})
        ASSERT_TRUE(s->thread.listening()) << s->thread.error().toStdString();
    ASSERT_TRUE(pretender.listening()) << pretender.error().toStdString();
    ASSERT_NE(relay.port(), 0);

    // An empty optional, meaning TLS is neither forced on nor off and the host decides.
    const std::optional<bool> byHost;
    // A pin on the relay's certificate gets past TLS but not the key check. A random proof back
    // from pretender is not accepted. A plain client at a TLS server, or TLS aimed at a plain one,
    // simply fails.
    const struct {
        const char *what;
        quint16 port;
        QByteArray key;
        ClientTlsOptions tls;
        Outcome outcome;
    } cases[] = {
        {"the key and nothing else", keyed.port(), kKey, {byHost, true, {}, {}}, Outcome::Served},
        {"a wrong key", keyed.port(), "a guess", {byHost, true, {}, {}}, Outcome::AccessDenied},
        {"no key, no authority, no pin", open.port(), {}, {byHost, true, {}, {}}, Outcome::Untrusted},
        {"the pinned fingerprint, written for people", open.port(), {}, {byHost, true, {}, readableFingerprint(fingerprint)}, Outcome::Served},
        {"the pinned fingerprint and the key", keyed.port(), kKey, {byHost, true, {}, fingerprint}, Outcome::Served},
        {"another fingerprint pinned", open.port(), {}, {byHost, true, {}, otherFingerprint}, Outcome::Untrusted},
        {"a pin that is no fingerprint", open.port(), {}, {byHost, true, {}, QStringLiteral("12:AB")}, Outcome::Untrusted},
        {"the certificate as its own authority", open.port(), {}, {byHost, true, own->files.certificateFile, {}}, Outcome::Served},
        {"another certificate as the authority", open.port(), {}, {byHost, true, other->files.certificateFile, {}}, Outcome::Untrusted},
        {"a plain client at a TLS server", keyed.port(), kKey, {false, true, {}, {}}, Outcome::Fails},
        {"the key over a plain connection", plain.port(), kKey, {false, true, {}, {}}, Outcome::Served},
        {"TLS expected of a plain server", plain.port(), kKey, {byHost, true, {}, {}}, Outcome::Fails},
        {"an impostor without the key", impostor.port(), kKey, {byHost, true, {}, {}}, Outcome::Untrusted},
        {"an impostor that proves something back", pretender.port(), kKey, {byHost, true, {}, {}}, Outcome::Untrusted},
        {"a relay with its own certificate", relay.port(), kKey, {byHost, true, {}, {}}, Outcome::AccessDenied},
        {"a relay, its certificate pinned", relay.port(), kKey, {byHost, true, {}, otherFingerprint}, Outcome::AccessDenied},
    };
    for (const auto &c : cases) {
        Channel channel;
        channel.setEndpoint(address.toString(), c.port);
        channel.options().accessKey = c.key;
        channel.options().tls = c.tls;
        channel.options().connectTimeoutMs = 5000;
        channel.options().requestTimeoutMs = 5000;
        channel.options().autoReconnect = false;
        QString message;
        EXPECT_EQ(outcomeOf(channel, &message), c.outcome) << c.what << ": " << message.toStdString();
        // Only a served call may leave the channel open; every refusal or failure has to close it.
        EXPECT_EQ(channel.isOpen(), c.outcome == Outcome::Served) << c.what;
    }
    // keyed records the text of each refused proof, and the relay's forwarded proofs must appear
    // among them.
    EXPECT_TRUE(keyed.thread.refused().contains(QStringLiteral("访问密钥不正确")))
        << "the server saw the relay's proofs fail: " << keyed.thread.refused().join(QLatin1Char('|')).toStdString();

    // With no key, CA file or pin, the Untrusted refusal has to name each setting that could have
    // vouched for the server.
    Channel lost;
    lost.setEndpoint(address.toString(), open.port());
    lost.options().tls.enabled.reset();
    QString message;
    ASSERT_EQ(outcomeOf(lost, &message), Outcome::Untrusted);
    for (const char *setting : {"TlsCaFile", "TlsFingerprint", "AccessKey"})
        EXPECT_TRUE(message.contains(QLatin1String(setting))) << "the refusal names " << setting << ": " << message.toStdString();
}

TEST(Trust, LoopbackIsPlainUnlessTlsIsAskedFor)
{
    TestServer plain;
    ASSERT_TRUE(plain.thread.listening());
    for (const QString &host : {QStringLiteral("127.0.0.1"), QStringLiteral("localhost")}) {
        Channel channel;
        channel.setEndpoint(host, plain.port());
        channel.options().tls.enabled.reset();
        QString message;
        EXPECT_EQ(outcomeOf(channel, &message), Outcome::Served) << host.toStdString() << ": " << message.toStdString();
    }
}

// accessProof must change whenever any single input changes: the side, the key, the challenge, the
// nonce, or the fingerprint, an empty fingerprint included.
TEST(Trust, EachProofAnswersItsOwnChallengeNonceAndCertificate)
{
    const QString challenge = QString::fromLatin1(newChallenge());
    const QString nonce = QString::fromLatin1(newChallenge());
    // Any 64 lowercase hex characters serve as a fingerprint here; no certificate stands behind
    // it.
    const QString fingerprint = QString(64, QLatin1Char('a'));
    EXPECT_TRUE(isChallengeText(challenge));
    const QString proof = accessProof(kKey, ProofSide::Client, challenge, nonce, fingerprint);
    const struct {
        const char *what;
        QString other;
    } changes[] = {
        {"the server's side", accessProof(kKey, ProofSide::Server, challenge, nonce, fingerprint)},
        {"another key", accessProof("another key", ProofSide::Client, challenge, nonce, fingerprint)},
        {"another challenge", accessProof(kKey, ProofSide::Client, QString::fromLatin1(newChallenge()), nonce, fingerprint)},
        {"another nonce", accessProof(kKey, ProofSide::Client, challenge, QString::fromLatin1(newChallenge()), fingerprint)},
        {"another certificate", accessProof(kKey, ProofSide::Client, challenge, nonce, QString(64, QLatin1Char('b')))},
        {"no certificate", accessProof(kKey, ProofSide::Client, challenge, nonce, QString())},
    };
    for (const auto &c : changes)
        EXPECT_FALSE(sameProof(proof, c.other)) << c.what;

    // The challenge itself is both challenge text and a fingerprint. Uppercase and the readable
    // form still parse back to the challenge but are not challenge text. A length of 62, a non-hex
    // letter, or a non-ASCII digit makes a text neither.
    const struct {
        QString text;
        bool challengeText;
        bool fingerprint;
    } texts[] = {
        {challenge, true, true},
        {challenge.toUpper(), false, true},
        {readableFingerprint(challenge), false, true},
        {challenge.left(62), false, false},
        {challenge.left(63) + QLatin1Char('g'), false, false},
        {challenge.left(63) + QChar(0x0663), false, false}, // a digit, but not an ASCII one
    };
    for (const auto &t : texts) {
        EXPECT_EQ(isChallengeText(t.text), t.challengeText) << t.text.toStdString();
        // parseFingerprint yields the normalised form, which equals the challenge, or an empty
        // string when the text is not a fingerprint.
        EXPECT_EQ(parseFingerprint(t.text), t.fingerprint ? challenge : QString()) << t.text.toStdString();
    }
}
