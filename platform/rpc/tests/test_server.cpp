/*
 * Runs the server through TestServer or ServerThread and drives it with Channel, raw sockets and
 * RawClient. The tests cover typed calls and remote exceptions, concurrent clients, an operation
 * answered without a worker, refusal of foreign bytes, graceful stop, and the access-key
 * challenge. They also check that Channel fails with TransportError, TimeoutError or
 * ProtocolError, rather than waiting, against a free port, a hanging peer, a slow call or an
 * oversized message.
 */
#include "rawclient.h"
#include "testservice.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtEndian>
#include <future>
#include <thread>

using namespace kt::rpc;
using namespace kt::rpc::testing;

namespace {

void connectTo(Channel &channel, quint16 port)
{
    // Only sets the endpoint; the tests call right away without open(), so the channel connects
    // when needed.
    channel.setEndpoint(QStringLiteral("127.0.0.1"), port);
}

} // namespace

TEST(Server, AnswersTypedCallsAndRaisesRemoteExceptions)
{
    TestServer server;
    ASSERT_TRUE(server.thread.listening()) << server.thread.error().toStdString();
    Channel channel;
    connectTo(channel, server.port());

    qint32 length = 0;
    // length is an out-parameter; two characters give 2.
    EXPECT_EQ(callTest<ops::Echo>(channel, QStringLiteral("青禾"), length), QStringLiteral("青禾"));
    EXPECT_EQ(length, 2);
    EXPECT_EQ(callTest<ops::Sum>(channel, std::array<qint32, 3>{1, 2, 3}, QString()), 6);
    // 3 × 65536 + 1 = 196609 bytes, an answer several times 64 KiB.
    EXPECT_EQ(callTest<ops::Fill>(channel, 3 * 65536 + 1).size(), 3 * 65536 + 1);
    EXPECT_EQ(callTest<ops::Peer>(channel), QStringLiteral("127.0.0.1"));

    // Each call must throw RemoteException with the given className; a call that returns is a
    // failure of its own.
    const struct {
        std::function<void()> call;
        QString className;
    } failures[] = {
        {[&] { callTest<ops::Sum>(channel, std::array<qint32, 3>{}, QStringLiteral("fail")); }, QStringLiteral("ETestFailure")},
        {[&] { callTest<ops::Sum>(channel, std::array<qint32, 3>{}, QStringLiteral("std")); }, QStringLiteral("Exception")},
        {[&] { channel.call(QStringLiteral("Test"), QStringLiteral("Nothing"), {}); }, QStringLiteral("EUnknownOperation")},
        {[&] { channel.call(QStringLiteral("Nobody"), QStringLiteral("Echo"), {}); }, QStringLiteral("EUnknownService")},
        {[&] { channel.call(QStringLiteral("Test"), QStringLiteral("Echo"), {qint32(1)}); }, QStringLiteral("EProtocolError")},
    };
    for (const auto &f : failures) {
        try {
            f.call();
            ADD_FAILURE() << "no exception for " << f.className.toStdString();
        } catch (const RemoteException &e) {
            EXPECT_EQ(e.className(), f.className) << e.message().toStdString();
        }
    }
    // After five remote exceptions the same channel still answers a normal call.
    EXPECT_TRUE(channel.isOpen()) << "a remote exception leaves the connection usable";
    EXPECT_EQ(callTest<ops::Sum>(channel, std::array<qint32, 3>{4, 5, 6}, QString()), 15);
}

TEST(Server, CallsFromManyClientsRunSideBySide)
{
    TestServer server;
    ASSERT_TRUE(server.thread.listening());
    constexpr int kClients = 8;
    std::atomic<int> met{0}, correct{0};
    std::vector<std::unique_ptr<QThread>> clients;
    for (int i = 0; i < kClients; ++i) {
        // Each thread makes and uses its own Channel.
        clients.emplace_back(QThread::create([&, i] {
            Channel channel;
            connectTo(channel, server.port());
            // Every client waits inside the server until all are there:
            // only possible when the calls run at the same time.
            met += callTest<ops::Meet>(channel, kClients);
            for (int k = 0; k < 50; ++k) {
                qint32 length = 0;
                const QString text = QStringLiteral("client %1 call %2").arg(i).arg(k);
                // Counts a call only if both the echoed text and its length match, so answers
                // crossing between clients would show.
                if (callTest<ops::Echo>(channel, text, length) == text && length == text.size())
                    ++correct;
            }
        }));
        clients.back()->start();
    }
    for (auto &c : clients)
        c->wait();
    EXPECT_EQ(met, kClients);
    EXPECT_EQ(correct, kClients * 50);
}

TEST(Server, AnOperationThatAnswersAtOnceIsServedWhileEveryWorkerIsBusy)
{
    Meeting meeting;
    ServerOptions options;
    // One worker, so a single sleeping call keeps every worker busy.
    options.workerThreads = 1;
    ServerThread server({makeTestService(meeting)}, options);
    ASSERT_TRUE(server.listening()) << server.error().toStdString();
    // Run on the server's thread, because server() members that are not thread-safe must be used
    // there.
    server.onServerThread([&] { server.server().answerAtOnce(QStringLiteral("Test"), QStringLiteral("Echo")); });

    // The only worker sleeps in a call of another client.
    auto sleeping = std::async(std::launch::async, [&] {
        Channel channel;
        connectTo(channel, server.port());
        return callTest<ops::Sleep>(channel, 3000);
    });
    {
        std::unique_lock lock(meeting.mutex);
        // Waits until the Sleep call is inside the service, so the only worker is occupied before
        // Echo is sent.
        ASSERT_TRUE(meeting.arrived.wait_for(lock, std::chrono::seconds(5), [&] { return meeting.inside == 1; }));
    }
    Channel channel;
    connectTo(channel, server.port());
    qint32 length = 0;
    EXPECT_EQ(callTest<ops::Echo>(channel, QStringLiteral("现在"), length), QStringLiteral("现在"));
    EXPECT_EQ(length, 2);
    // The sleep future still not ready proves that Echo was answered while the worker was busy.
    EXPECT_EQ(sleeping.wait_for(std::chrono::seconds(0)), std::future_status::timeout) << "answered before the worker was free";
    EXPECT_EQ(sleeping.get(), 3000);
}

TEST(Server, RefusesBytesThatAreNotOursAndKeepsServingOthers)
{
    TestServer server;
    ASSERT_TRUE(server.thread.listening());
    Channel bystander;
    connectTo(bystander, server.port());
    qint32 length = 0;
    ASSERT_EQ(callTest<ops::Echo>(bystander, QStringLiteral("before"), length), QStringLiteral("before"));

    // A body that decodeMessage cannot read.
    const QByteArray badBody = QByteArray("\x01\x05\x00\x00\x00\xff\xff\xff\x7f", 9);
    const struct {
        const char *what;
        QByteArray bytes;
    } cases[] = {
        {"another protocol", QByteArray("GET / HTTP/1.1\r\nHost: x\r\n\r\n")},
        {"a size beyond the limit", frameHeader("KTR1", quint32(kMaxMessageSize + 1))},
        {"a body that cannot be read", encodeFrame(badBody)},
        {"a response instead of a request", encodeFrame(encodeMessage(Message{MessageKind::Response, 1, {}, {}, {}}))},
    };
    for (const auto &c : cases) {
        // Each case goes over a new raw connection and must be refused with EProtocolError. The
        // bystander's connection keeps answering after each one.
        EXPECT_EQ(refusalClass(sendRaw(server.port(), c.bytes)), QStringLiteral("EProtocolError")) << c.what;
        EXPECT_EQ(callTest<ops::Echo>(bystander, QString::fromLatin1(c.what), length), QString::fromLatin1(c.what));
    }
    // Half a frame, then the client goes away: nothing to answer, nothing breaks.
    sendRaw(server.port(), encodeFrame(encodeMessage(Message{MessageKind::Request, 1, QStringLiteral("Test"), QStringLiteral("Echo"),
                                                             {QStringLiteral("x")}}))
                               .left(20),
            true);
    EXPECT_EQ(callTest<ops::Echo>(bystander, QStringLiteral("after"), length), QStringLiteral("after"));
    // Exactly two refusals are reported, out of the four refused cases and the half frame.
    EXPECT_EQ(server.thread.refused().size(), 2) << "the frame-level refusals are reported";
}

TEST(Channel, FailsInsteadOfWaitingForEver)
{
    // A port with nothing behind it.
    quint16 freePort;
    {
        // The port is taken and freed again when the probe is destroyed, leaving a port with no
        // listener.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        freePort = probe.serverPort();
    }
    Channel nowhere;
    connectTo(nowhere, freePort);
    EXPECT_THROW(callTest<ops::Peer>(nowhere), TransportError);

    // A peer that accepts and hangs up without answering (its own thread
    // owns its sockets).
    std::promise<quint16> hangUpPort;
    // Accepts one connection, waits for the request bytes, then aborts without answering.
    std::thread closer([&] {
        QTcpServer hangUp;
        hangUp.listen(QHostAddress::LocalHost);
        hangUpPort.set_value(hangUp.serverPort());
        if (hangUp.waitForNewConnection(10000)) {
            QTcpSocket *s = hangUp.nextPendingConnection();
            s->waitForReadyRead(5000);
            s->abort();
        }
    });
    Channel dropped;
    // Blocks until the closer thread has started listening and published its port.
    connectTo(dropped, hangUpPort.get_future().get());
    EXPECT_THROW(callTest<ops::Peer>(dropped), TransportError);
    closer.join();
    EXPECT_FALSE(dropped.isOpen());

    // A server that takes longer than the request time-out; the next call reconnects.
    TestServer server;
    Channel impatient;
    connectTo(impatient, server.port());
    impatient.options().requestTimeoutMs = 200;
    // 200 ms against a 2000 ms sleep.
    EXPECT_THROW(callTest<ops::Sleep>(impatient, 2000), TimeoutError);
    // After the time-out the channel reconnects for the next call, because autoReconnect is left
    // at its default.
    EXPECT_EQ(callTest<ops::Sleep>(impatient, 1), 1);

    // Without automatic reconnection a lost connection stays lost.
    Channel once;
    once.options().autoReconnect = false;
    once.options().requestTimeoutMs = 200;
    connectTo(once, server.port());
    EXPECT_THROW(callTest<ops::Sleep>(once, 2000), TimeoutError);
    // With autoReconnect off, the next call fails with TransportError instead of reconnecting.
    EXPECT_THROW(callTest<ops::Sleep>(once, 1), TransportError);
}

TEST(Channel, KeepsToItsMessageLimit)
{
    TestServer server;
    Channel channel;
    connectTo(channel, server.port());
    // 64 KiB: the 70 KiB cases exceed it and the 60 KiB one fits.
    channel.options().maxMessageSize = 64 * 1024;
    EXPECT_THROW(callTest<ops::Fill>(channel, 70 * 1024), ProtocolError) << "an answer beyond the limit";
    EXPECT_EQ(callTest<ops::Fill>(channel, 60 * 1024).size(), 60 * 1024);
    qint32 length = 0;
    EXPECT_THROW(callTest<ops::Echo>(channel, QString(70 * 1024, QLatin1Char('x')), length), ProtocolError) << "a request beyond the limit";
    // Refusing the oversized request leaves the channel usable.
    EXPECT_EQ(callTest<ops::Echo>(channel, QStringLiteral("ok"), length), QStringLiteral("ok"));
}

TEST(Server, StopsGracefully)
{
    TestServer server;
    Channel running;
    connectTo(running, server.port());
    std::atomic<qint32> answer{0};
    QThread *caller = QThread::create([&] { answer = callTest<ops::Sleep>(running, 500); });
    caller->start();
    // Stop is requested only after the Sleep call is inside the service, so the test covers a
    // running call.
    ASSERT_TRUE(waitUntilInside(server.meeting, 1)) << "the call reached the server";
    server.thread.stop();
    caller->wait();
    delete caller;
    EXPECT_EQ(answer, 500) << "the running call is answered";
    Channel late;
    connectTo(late, server.port());
    // A short connect time-out, so the refused connection fails quickly.
    late.options().connectTimeoutMs = 2000;
    EXPECT_THROW(callTest<ops::Peer>(late), TransportError) << "no new connections";
    // Polls for the stopped signal for up to 100 × 20 ms = 2 s.
    for (int i = 0; i < 100 && !server.thread.stopped(); ++i)
        QThread::msleep(20);
    EXPECT_TRUE(server.thread.stopped());
}

TEST(Server, AnAccessKeyIsProvenBeforeAnyCallAndNeverSent)
{
    ServerOptions options;
    options.accessKey = QByteArrayLiteral("installation-key");
    TestServer server(options);
    ASSERT_TRUE(server.thread.listening()) << server.thread.error().toStdString();
    qint32 length = 0;

    // Without the key: the first call is refused and the connection closed.
    Channel stranger;
    connectTo(stranger, server.port());
    try {
        callTest<ops::Echo>(stranger, QStringLiteral("hi"), length);
        ADD_FAILURE() << "a call without the key was answered";
    } catch (const RemoteException &e) {
        EXPECT_EQ(e.className(), kAccessDenied);
        EXPECT_EQ(e.message(), QStringLiteral("需要访问密钥"));
    }

    // A wrong key, many times: refused each time, and the server keeps answering.
    Channel right;
    right.options().accessKey = options.accessKey;
    connectTo(right, server.port());
    // Each wrong key gets a fresh channel, and open() runs the key exchange so that the refusal
    // shows as RemoteException.
    for (int i = 0; i < 1000; ++i) {
        Channel wrong;
        wrong.options().accessKey = QByteArray("guess-") + QByteArray::number(i);
        connectTo(wrong, server.port());
        try {
            wrong.open();
            ADD_FAILURE() << "wrong key " << i << " was accepted";
            break;
        } catch (const RemoteException &e) {
            ASSERT_EQ(e.className(), kAccessDenied) << i;
            ASSERT_EQ(e.message(), QStringLiteral("访问密钥不正确")) << i;
        }
        EXPECT_FALSE(wrong.isOpen());
        // Every 250th attempt, the channel with the right key must still be answered.
        if (i % 250 == 0)
            EXPECT_EQ(callTest<ops::Echo>(right, QStringLiteral("还在"), length), QStringLiteral("还在")) << i;
    }
    EXPECT_EQ(callTest<ops::Echo>(right, QStringLiteral("青禾"), length), QStringLiteral("青禾"));

    // A proof answers only the challenge it was made for.
    RawClient raw(server.port());
    const Message challenge = raw.call(Message{MessageKind::Request, 1, kAccessService, QStringLiteral("Challenge"), {}});
    ASSERT_EQ(challenge.kind, MessageKind::Response);
    const QString text = std::get<QString>(challenge.values.value(0));
    EXPECT_TRUE(isChallengeText(text));
    // A fresh nonce of the client's own, which the server's proof must cover.
    const QString nonce = QString::fromLatin1(newChallenge());
    const Message proven = raw.call(Message{MessageKind::Request, 2, kAccessService, QStringLiteral("Prove"),
                                            {accessProof(options.accessKey, ProofSide::Client, text, nonce, {}), nonce}});
    ASSERT_EQ(proven.kind, MessageKind::Response);
    EXPECT_TRUE(sameProof(std::get<QString>(proven.values.value(0)), accessProof(options.accessKey, ProofSide::Server, text, nonce, {})))
        << "the server proves the key back, for the client's nonce";
    // Every byte the raw client wrote is searched for the key itself.
    EXPECT_FALSE(raw.sent().contains(options.accessKey)) << "only the proof travels";

    // Proofs that do not fit the challenge they answer.
    const struct {
        const char *what;
        std::function<ValueList(const QString &challenge)> prove;
    } wrongProofs[] = {
        {"no nonce", [&](const QString &c) { return ValueList{accessProof(options.accessKey, ProofSide::Client, c, {}, {})}; }},
        {"a nonce that is not random hex", [&](const QString &c) {
             return ValueList{accessProof(options.accessKey, ProofSide::Client, c, QStringLiteral("x"), {}), QStringLiteral("x")};
         }},
        {"the server's side of the proof", [&](const QString &c) {
             return ValueList{accessProof(options.accessKey, ProofSide::Server, c, nonce, {}), nonce};
         }},
        {"a proof for a certificate the server does not have", [&](const QString &c) {
             const QString fingerprint(64, QLatin1Char('0'));
             return ValueList{accessProof(options.accessKey, ProofSide::Client, c, nonce, fingerprint), nonce};
         }},
    };
    // Each wrong proof gets a new connection and a fresh challenge, so one refusal cannot affect
    // the next case.
    for (const auto &w : wrongProofs) {
        RawClient other(server.port());
        const Message asked = other.call(Message{MessageKind::Request, 1, kAccessService, QStringLiteral("Challenge"), {}});
        const Message answered = other.call(
            Message{MessageKind::Request, 2, kAccessService, QStringLiteral("Prove"), w.prove(std::get<QString>(asked.values.value(0)))});
        EXPECT_EQ(answered.kind, MessageKind::Exception) << w.what;
        EXPECT_EQ(answered.name, kAccessDenied) << w.what;
    }
}
