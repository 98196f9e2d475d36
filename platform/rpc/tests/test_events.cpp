/*
 * Tests the event side of the remote-call layer against an EventServer. Clients register for a
 * sink on their connection and get an id, then one client asks the service to send events to
 * everyone or to a list of ids. The tests check who receives them, in what order, and what the
 * server keeps about a client that unregisters, leaves, falls behind or ends its session. The
 * Client helper wraps a Channel, records each kChat event it is handed in `got`, and notes a lost
 * connection. Delivery is asynchronous, so the tests wait with waitFor, or with a marker event
 * sent afterwards, before they count what arrived.
 */
#include "eventservice.h"
#include "testcertificate.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimer>
#include <deque>
#include <set>
#ifdef Q_OS_UNIX
#include <sys/socket.h>
#endif

using namespace kt::rpc;
using namespace kt::rpc::testing;

namespace {

// One recorded event: its name, plus the first two parameters read as the sending client's id and
// an index.
struct Received {
    QString event;
    QString sender;
    qint32 index = -1;
};

// A channel that records the ChatEvents it is handed.
struct Client {
    Channel channel;
    QString id;
    QList<Received> got;
    QString lostReason;
    bool lost = false;

    explicit Client(quint16 port, const ClientTlsOptions &tls = {})
    {
        channel.setEndpoint(QStringLiteral("127.0.0.1"), port);
        channel.options().tls = tls;
        channel.options().connectTimeoutMs = 10000;
        channel.options().requestTimeoutMs = 20000;
        // The empty event name takes every kChat event, so markers are recorded too. The ordering
        // test adds a second handler filtered to "Said".
        channel.events().on(kChat, QString(), [this](const QString &event, const ValueList &p) {
            // at() needs at least two parameters and std::get throws if their types differ, so
            // every kChat event the service sends must carry a text value and then a qint32.
            got << Received{event, std::get<QString>(p.at(0)), std::get<qint32>(p.at(1))};
        });
        // Once lost is set, waitFor stops polling, so a dead connection does not cost the full 10
        // s.
        channel.setConnectionLostHandler([this](const QString &reason) {
            lost = true;
            lostReason = reason;
        });
    }
    // Keeps the id the service answers; the first test shows that registering again on the same
    // connection answers the same id.
    void registerFor(const QString &sink = kChat) { id = callEvents<eventops::Register>(channel, sink); }
    // The answer is the number of deliveries made. For example, in the TLS test two receivers with
    // the sender included and count 3 give 6. An empty targets list joins to an empty string,
    // which the tests use as "every receiver of the sink".
    qint32 send(const QString &event, const QStringList &targets = {}, bool excludeSender = true, qint32 count = 1, qint32 payload = 0)
    {
        return callEvents<eventops::Send>(channel, targets.join(QLatin1Char(',')), event, count, payload, excludeSender);
    }
    int count(const QString &event) const
    {
        // A linear scan over everything recorded so far, so repeated calls from waitFor recount
        // from the start.
        return int(std::count_if(got.cbegin(), got.cend(), [&](const Received &r) { return r.event == event; }));
    }
    // Reads events until `n` named `event` have come (at most 10 s).
    bool waitFor(const QString &event, int n = 1)
    {
        // The 10 s deadline also ends the loop, so a test fails through its assertion instead of
        // hanging.
        const QDeadlineTimer deadline(10000);
        while (count(event) < n && !deadline.hasExpired() && !lost)
            channel.waitForEvents(100);
        // Counts again after the loop, because the loop may have ended on the deadline or on a
        // lost connection rather than on success.
        return count(event) >= n;
    }
};

using Clients = std::deque<std::unique_ptr<Client>>;

// Each client is registered before the next one is made, so all n are kChat receivers once this
// returns. unique_ptr keeps every Client at a fixed address, which matters because its handlers
// capture `this`.
Clients registeredClients(const EventServer &server, int n)
{
    Clients clients;
    for (int i = 0; i < n; ++i) {
        clients.push_back(std::make_unique<Client>(server.port()));
        clients.back()->registerFor();
    }
    return clients;
}

// Events reach a connection in the order they were sent, so once a marker
// sent after the event under test has come, that event has come if it was
// going to.
void sendMarkerAndWait(Clients &clients, const QString &marker)
{
    // The first client sends the marker with the sender not excluded, so every client, the sender
    // included, must see it.
    clients.front()->send(marker, {}, false);
    for (const auto &c : clients)
        ASSERT_TRUE(c->waitFor(marker)) << "the marker reached " << c->id.toStdString();
}

} // namespace

TEST(Events, ClientIdsAreBracedUpperCaseGuidsOnePerConnection)
{
    EventServer server;
    Client a(server.port()), b(server.port());
    a.registerFor();
    b.registerFor();
    // A braced, upper-case 8-4-4-4-12 hex form, anchored at both ends.
    static const QRegularExpression guid(QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"));
    EXPECT_TRUE(guid.match(a.id).hasMatch()) << a.id.toStdString();
    EXPECT_NE(a.id, b.id);
    EXPECT_EQ(callEvents<eventops::Register>(a.channel, kChat), a.id) << "the same connection keeps its id";
}

TEST(Events, BroadcastReachesEveryReceiverAndTheSenderOnlyWhenAsked)
{
    EventServer server;
    Clients clients = registeredClients(server, 3);
    Client bystander(server.port()); // a receiver of another sink only
    bystander.registerFor(QStringLiteral("OtherEvents"));
    // reached is the send answer and senderGets is what clients[0] itself records. For example,
    // three receivers with the sender excluded give 2 and 0.
    const struct {
        const char *what;
        bool excludeSender;
        int reached;
        int senderGets;
    } cases[] = {
        {"sender excluded", true, 2, 0},
        {"sender included", false, 3, 1},
    };
    for (const auto &c : cases) {
        // The same clients carry over between cases, so their records are cleared to keep the
        // counts per case.
        for (const auto &client : clients)
            client->got.clear();
        const QString said = QStringLiteral("Said %1").arg(QLatin1String(c.what));
        // The bystander registered only for another sink, so it is not among the deliveries
        // counted.
        EXPECT_EQ(clients[0]->send(said, {}, c.excludeSender), c.reached) << c.what;
        sendMarkerAndWait(clients, QStringLiteral("Marker"));
        EXPECT_EQ(clients[0]->count(said), c.senderGets) << c.what;
        for (size_t i = 1; i < clients.size(); ++i)
            EXPECT_EQ(clients[i]->count(said), 1) << c.what << ", receiver " << i;
        // The first parameter must be the sending client's id, as given by its own Register call.
        const auto first = std::find_if(clients[1]->got.cbegin(), clients[1]->got.cend(), [&](const Received &r) { return r.event == said; });
        ASSERT_NE(first, clients[1]->got.cend());
        EXPECT_EQ(first->sender, clients[0]->id) << "the event carries what the service put in";
    }
    // After both cases the bystander must have nothing waiting.
    EXPECT_EQ(bystander.channel.waitForEvents(0), 0);
}

TEST(Events, ASessionListReachesExactlyItsRegisteredClients)
{
    EventServer server;
    Clients clients = registeredClients(server, 4);
    Client bystander(server.port()); // a receiver of another sink only
    bystander.registerFor(QStringLiteral("OtherEvents"));
    // References into the clients' ids. Client 3 is never listed, so it must receive nothing in
    // every case.
    const QString &a = clients[0]->id, &b = clients[1]->id, &c = clients[2]->id;
    const struct {
        const char *what;
        QStringList list;
        bool excludeSender;
        std::set<int> reached; // indexes into clients
    } cases[] = {
        {"others, a bystander and an unknown id", {b, c, bystander.id, QStringLiteral("{00000000-0000-0000-0000-000000000000}")}, true, {1, 2}},
        {"the sender listed, excluded", {a, b}, true, {1}},
        {"the sender listed, included", {a, b}, false, {0, 1}},
        {"a repeated id, once", {c, c}, true, {2}},
    };
    for (const auto &k : cases) {
        for (const auto &client : clients)
            client->got.clear();
        const QString said = QStringLiteral("Said %1").arg(QLatin1String(k.what));
        // Expected answer: the listed ids that are kChat receivers, counted once each, with the
        // sender left out when excluded.
        EXPECT_EQ(clients[0]->send(said, k.list, k.excludeSender), int(k.reached.size())) << k.what;
        sendMarkerAndWait(clients, QStringLiteral("Marker"));
        for (int i = 0; i < int(clients.size()); ++i)
            EXPECT_EQ(clients[i]->count(said), k.reached.count(i) ? 1 : 0) << k.what << ", client " << i;
    }
}

TEST(Events, AnEventThatArrivesDuringACallIsHandedOnAfterTheAnswer)
{
    EventServer server;
    const struct {
        const char *what;
        bool sentBySelf;  // the event comes ahead of the answer of the caller's own call
        bool eventLoop;   // handed on by the thread's event loop instead of waitForEvents
    } cases[] = {
        {"own call, polled", true, false},
        {"own call, event loop", true, true},
        {"another client's call, polled", false, false},
        {"another client's call, event loop", false, true},
    };
    for (const auto &c : cases) {
        Client listener(server.port()), other(server.port());
        listener.registerFor();
        QStringList order;
        listener.channel.events().on(kChat, QStringLiteral("Said"), [&](const QString &, const ValueList &) { order << QStringLiteral("event"); });
        // When the listener is the sender, its own event reaches its connection while it is still
        // waiting for the answer to its call.
        Client &sender = c.sentBySelf ? listener : other;
        EXPECT_EQ(sender.send(QStringLiteral("Said"), {listener.id}, false), 1) << c.what << ": the answer, not the event";
        // Recorded as soon as the call returns. If the event handler had run during the call,
        // order would start with "event".
        order << QStringLiteral("answer");
        if (c.sentBySelf) {
            EXPECT_EQ(listener.channel.pendingEvents(), 1) << c.what << ": set aside while the call waited";
        }

        const QDeadlineTimer deadline(10000);
        // The event is pumped either by Qt's event loop or by waitForEvents, because the test
        // expects both to hand on an event that was set aside.
        while (order.size() < 2 && !deadline.hasExpired()) {
            if (c.eventLoop) {
                // A local loop that quits after 50 ms, so each pass re-checks the deadline.
                QEventLoop loop;
                QTimer::singleShot(50, &loop, &QEventLoop::quit);
                loop.exec();
            } else {
                listener.channel.waitForEvents(100);
            }
        }
        EXPECT_EQ(order, (QStringList{QStringLiteral("answer"), QStringLiteral("event")})) << c.what;
    }
}

TEST(Events, UnregisteringStopsDelivery)
{
    EventServer server;
    Clients clients = registeredClients(server, 1);
    Client &listener = *clients.front();
    Client sender(server.port());
    EXPECT_EQ(sender.send(QStringLiteral("Before")), 1);
    ASSERT_TRUE(listener.waitFor(QStringLiteral("Before")));

    callEvents<eventops::Unregister>(listener.channel, kChat);
    // The server drops the listener as a kChat receiver as soon as Unregister has answered.
    EXPECT_FALSE(server.thread.server().events().isReceiver(listener.id, kChat));
    // 0, because the listener was the only kChat receiver; the sender never registered.
    EXPECT_EQ(sender.send(QStringLiteral("After")), 0);
    listener.registerFor();
    // Marker travels after "After" on the same connection, so once it has arrived, "After" would
    // already be there had it been sent. A count of 0 is therefore final.
    EXPECT_EQ(sender.send(QStringLiteral("Marker")), 1);
    ASSERT_TRUE(listener.waitFor(QStringLiteral("Marker")));
    EXPECT_EQ(listener.count(QStringLiteral("After")), 0);
}

TEST(Events, AClientThatGoesIsReportedWithItsIdAndDropped)
{
    EventServer server;
    const struct {
        const char *what;
        // Each case ends the raw connection in its own way, and the server must report the client
        // as gone every time.
        std::function<void(QTcpSocket &)> leave;
    } cases[] = {
        {"closed politely", [](QTcpSocket &s) {
             s.disconnectFromHost();
             if (s.state() != QAbstractSocket::UnconnectedState)
                 s.waitForDisconnected(5000);
         }},
        {"dropped", [](QTcpSocket &s) { s.abort(); }},
#ifdef Q_OS_UNIX
        // Like a process that dies: the connection is reset, not closed.
        {"reset", [](QTcpSocket &s) {
             // Linger on with a zero timeout: closing the socket then resets the connection
             // instead of running the normal close.
             const linger hard{1, 0};
             ::setsockopt(int(s.socketDescriptor()), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
             s.abort();
         }},
#endif
    };
    for (const auto &c : cases) {
        // A raw socket, so that the test chooses how it goes away.
        QTcpSocket socket;
        socket.connectToHost(QStringLiteral("127.0.0.1"), server.port());
        ASSERT_TRUE(socket.waitForConnected(5000)) << c.what;
        // A hand-built Register request for kChat, call id 1, sent as one frame.
        socket.write(encodeFrame(encodeMessage(Message{MessageKind::Request, 1, QStringLiteral("Events"), QStringLiteral("Register"), {kChat}})));
        FrameReader reader;
        std::optional<QByteArray> body;
        // Reads until one whole frame, the answer, is available. The loop stops with body empty if
        // no data comes for 5 s.
        while (!body && socket.waitForReadyRead(5000)) {
            reader.append(socket.readAll());
            body = reader.next();
        }
        ASSERT_TRUE(body) << c.what;
        // The first value of the answer is the new client id.
        const QString id = std::get<QString>(decodeMessage(*body).values.front());
        ASSERT_TRUE(server.thread.server().events().isReceiver(id, kChat)) << c.what;

        c.leave(socket);
        // Empty when no departure of this id is reported; otherwise it holds what the server saw
        // when it handled the departure.
        const std::optional<EventServer::Gone> gone = server.waitUntilGone(id);
        ASSERT_TRUE(gone) << c.what << ": reported disconnected";
        // When the handler runs the receiver entry is already gone but the session is still there.
        // After the handler both are gone, as the next two checks show.
        EXPECT_FALSE(gone->stillReceiver) << c.what << ": no receiver any more when the handler runs";
        EXPECT_TRUE(gone->hadSession) << c.what << ": the handler still finds the session";
        EXPECT_FALSE(server.thread.server().events().receivers(kChat).contains(id)) << c.what;
        EXPECT_FALSE(server.sessions.exists(id)) << c.what;
    }
}

TEST(Events, SessionValuesLastBetweenCallsUntilTheSessionIsDestroyed)
{
    EventServer server;
    Client a(server.port()), b(server.port());
    a.registerFor();
    b.registerFor();
    // SetNick answers true while the connection has a session; after EndSession it answers false.
    EXPECT_TRUE(callEvents<eventops::SetNick>(a.channel, QStringLiteral("E042")));
    EXPECT_TRUE(callEvents<eventops::SetNick>(b.channel, QStringLiteral("E007")));
    EXPECT_EQ(callEvents<eventops::Nick>(a.channel), QStringLiteral("E042"));
    EXPECT_EQ(callEvents<eventops::Nick>(b.channel), QStringLiteral("E007")) << "each connection its own session";
    // value_or gives an empty hash when there is no session, so value() then yields an invalid
    // QVariant and the comparison fails.
    EXPECT_EQ(server.sessions.find(a.id).value_or(QVariantHash()).value(QStringLiteral("nick")), QVariant(QStringLiteral("E042")));
    QStringList live = server.sessions.sessionIds();
    live.sort();
    QStringList both{a.id, b.id};
    both.sort();
    EXPECT_EQ(live, both);

    // The first EndSession answers true and a second answers false, so ending a session is not
    // repeated.
    EXPECT_TRUE(callEvents<eventops::EndSession>(a.channel));
    EXPECT_EQ(callEvents<eventops::Nick>(a.channel), QString()) << "gone with the session";
    EXPECT_FALSE(callEvents<eventops::SetNick>(a.channel, QStringLiteral("E043"))) << "no value is kept without a session";
    EXPECT_FALSE(callEvents<eventops::EndSession>(a.channel));
    EXPECT_FALSE(server.sessions.find(a.id).has_value());
    EXPECT_EQ(server.sessions.sessionIds(), QStringList{b.id});
    EXPECT_EQ(callEvents<eventops::Nick>(b.channel), QStringLiteral("E007"));
}

TEST(Events, ManyClientsGetEveryEventOnceAndInOrder)
{
    // 200 receivers and 2 senders sending 25 events each. Each receiver should get 50 events, and
    // the answers together should add up to 200 × 2 × 25 = 10000.
    constexpr int kClients = 200, kSenders = 2, kEachSends = 25;
    EventServer server;
    Clients clients = registeredClients(server, kClients);

    // Two senders on threads of their own send at the same time.
    std::atomic<int> reached{0};
    std::vector<std::unique_ptr<QThread>> senders;
    for (int s = 0; s < kSenders; ++s) {
        // Each sender thread builds its own Client, so its channel is made and used on that
        // thread. Senders are not registered, so they reach only the 200 clients.
        senders.emplace_back(QThread::create([&] {
            Client sender(server.port());
            reached += sender.send(QStringLiteral("Seq"), {}, true, kEachSends);
        }));
        senders.back()->start();
    }
    for (auto &s : senders)
        s->wait();
    EXPECT_EQ(reached, kClients * kSenders * kEachSends);

    for (const auto &c : clients) {
        // The result is not checked here; the size assertion below reports any shortfall.
        c->waitFor(QStringLiteral("Seq"), kSenders * kEachSends);
        c->channel.waitForEvents(0); // anything beyond what was sent would be here by now or never
        QHash<QString, QList<qint32>> bySender;
        for (const Received &r : c->got)
            bySender[r.sender] << r.index;
        ASSERT_EQ(c->got.size(), kSenders * kEachSends) << c->id.toStdString();
        ASSERT_EQ(bySender.size(), kSenders);
        QList<qint32> expected;
        for (qint32 i = 0; i < kEachSends; ++i)
            expected << i;
        for (const QList<qint32> &indexes : std::as_const(bySender))
            ASSERT_EQ(indexes, expected) << c->id.toStdString();
    }
}

TEST(Events, AReceiverThatFallsBehindIsClosedWithoutHoldingUpTheSender)
{
    ServerOptions options;
    // 256 KiB is the most the server may hold unsent for one receiver before it closes that
    // connection.
    options.maxEventBacklog = 256 * 1024;
    EventServer server(options);
    Client sleeper(server.port()); // registers, then reads nothing
    sleeper.registerFor();
    Client sender(server.port());
    // 16 events of 64 KiB each make 1 MiB per round for the sleeper, four times its backlog limit.
    constexpr int kBatch = 16, kPayload = 64 * 1024;
    bool dropped = false;
    for (int round = 0; round < 500 && !dropped; ++round)
        dropped = sender.send(QStringLiteral("Big"), {}, true, kBatch, kPayload) < kBatch;
    ASSERT_TRUE(dropped) << "the sleeper was cut off";
    const std::optional<EventServer::Gone> gone = server.waitUntilGone(sleeper.id);
    ASSERT_TRUE(gone) << "and reported disconnected";
    EXPECT_FALSE(gone->stillReceiver);
    // 0, because no kChat receiver is left, and the call is still answered.
    EXPECT_EQ(sender.send(QStringLiteral("Big")), 0) << "the sender carries on";

    const QDeadlineTimer deadline(20000);
    // Pumps the sleeper's channel until its lost handler runs, at most 20 s.
    while (!sleeper.lost && !deadline.hasExpired())
        sleeper.channel.waitForEvents(200);
    EXPECT_TRUE(sleeper.lost) << "the client learns that the connection is gone";
    EXPECT_FALSE(sleeper.channel.isOpen());
}

TEST(Events, TravelOverTlsLikeTheCalls)
{
    Certificate certificate;
    if (!certificate.made)
        GTEST_SKIP() << "openssl cannot make a test certificate here";
    ServerOptions options;
    options.tls = {certificate.cert, certificate.key};
    EventServer server(options);
    // Checked first, because with TLS set the server may fail to listen.
    ASSERT_TRUE(server.thread.listening()) << server.thread.error().toStdString();
    const ClientTlsOptions tls{true, true, certificate.cert, {}};
    Client a(server.port(), tls), b(server.port(), tls);
    a.registerFor();
    b.registerFor();
    // Two receivers, the sender included, three events each: 6.
    EXPECT_EQ(a.send(QStringLiteral("Said"), {}, false, 3), 6);
    EXPECT_EQ(a.channel.pendingEvents(), 3) << "the caller's own events came ahead of the answer";
    // The caller's three set-aside events must also be handed on, in index order 0, 1, 2, like the
    // other client's.
    ASSERT_TRUE(a.waitFor(QStringLiteral("Said"), 3));
    ASSERT_TRUE(b.waitFor(QStringLiteral("Said"), 3));
    for (const Client *c : {&a, &b}) {
        QList<qint32> indexes;
        for (const Received &r : c->got)
            indexes << r.index;
        EXPECT_EQ(indexes, (QList<qint32>{0, 1, 2}));
    }
}
