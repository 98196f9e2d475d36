/*
 * Test fixture around a typed event service. IEventService declares the operations, the eventops
 * structs give each its wire name, identifier and parameter names, and EventServiceImpl carries
 * them out for the calling client against the server's event repository and a shared
 * SessionManager. EventServer runs that service on a ServerThread, builds a fresh implementation
 * for every call from its CallContext, and records each clientDisconnected report so a test thread
 * can wait for it. callEvents sends one operation to the service registered as "Events".
 */
#pragma once

// A typed service for the event tests: callers register for event sinks,
// send events and keep a nick in their session.

#include "platform/rpc/sessionmanager.h"
#include "platform/rpc/tests/testservice.h"

namespace kt::rpc::testing {

// The sink name every event from Send carries, and the one the disconnect handler checks receivers
// against.
inline const QString kChat = QStringLiteral("ChatEvents");

// A bool parameter or result, sent under the wire type name Boolean.
struct Flag : ExactWire<Flag, bool> {
    static constexpr const char *kName = "Boolean";
};

class IEventService {
public:
    virtual ~IEventService() = default;
    virtual MethodType<Text(In<Text>)> Register = 0;  // registers the caller for the sink, opens its session; its client id
    virtual MethodType<void(In<Text>)> Unregister = 0;
    // Sends `count` ChatEvents named `event` with (sender id, index, `payload`
    // bytes) to the clients listed (comma-separated; empty: every receiver);
    // how many deliveries were made.
    virtual MethodType<Int(In<Text>, In<Text>, In<Int>, In<Int>, In<Flag>)> Send = 0;
    virtual MethodType<Flag(In<Text>)> SetNick = 0; // false without a session
    virtual MethodType<Text()> Nick = 0;
    virtual MethodType<Flag()> EndSession = 0;      // whether there was one
};

namespace eventops {
struct Register {
    // kParameterNames lists the parameter names space-separated in signature order; an empty
    // string means the operation takes none.
    static constexpr const char *kName = "Register", *kIdentifier = "{F1}", *kParameterNames = "sink";
    using Signature = Text(In<Text>);
    static constexpr auto member = &IEventService::Register;
};
struct Unregister {
    static constexpr const char *kName = "Unregister", *kIdentifier = "{F2}", *kParameterNames = "sink";
    using Signature = void(In<Text>);
    static constexpr auto member = &IEventService::Unregister;
};
struct Send {
    static constexpr const char *kName = "Send", *kIdentifier = "{F3}", *kParameterNames = "targets event count payload exclude_sender";
    using Signature = Int(In<Text>, In<Text>, In<Int>, In<Int>, In<Flag>);
    static constexpr auto member = &IEventService::Send;
};
struct SetNick {
    static constexpr const char *kName = "SetNick", *kIdentifier = "{F4}", *kParameterNames = "nick";
    using Signature = Flag(In<Text>);
    static constexpr auto member = &IEventService::SetNick;
};
struct Nick {
    static constexpr const char *kName = "Nick", *kIdentifier = "{F5}", *kParameterNames = "";
    using Signature = Text();
    static constexpr auto member = &IEventService::Nick;
};
struct EndSession {
    static constexpr const char *kName = "EndSession", *kIdentifier = "{F6}", *kParameterNames = "";
    using Signature = Flag();
    static constexpr auto member = &IEventService::EndSession;
};
} // namespace eventops

// Made per call by the factory in makeService, so m_context always belongs to the caller of the
// current operation.
class EventServiceImpl : public IEventService {
public:
    EventServiceImpl(EventRepository &events, SessionManager &sessions, CallContext context)
        : m_events(events), m_sessions(sessions), m_context(std::move(context))
    {
    }

    QString Register(const QString &sink) override
    {
        // The receiver is added before the session is opened; the returned client id lets a test
        // name this caller in Send's targets.
        m_events.addReceiver(m_context.clientId, sink);
        m_sessions.create(m_context.clientId);
        return m_context.clientId;
    }
    void Unregister(const QString &sink) override { m_events.removeReceiver(m_context.clientId, sink); }
    qint32 Send(const QString &targets, const QString &event, const qint32 &count, const qint32 &payload, const bool &excludeSender) override
    {
        EventWriter writer = m_events.writer(m_context);
        writer.setExcludeSender(excludeSender);
        // Targets "a,,b" become [a, b]; an empty string instead goes to every receiver below.
        const QStringList list = targets.split(QLatin1Char(','), Qt::SkipEmptyParts);
        qint32 reached = 0;
        for (qint32 i = 0; i < count; ++i) {
            // Each event carries the sender's id, its index from 0 and a run of 'p' bytes; with
            // count 3 and payload 4 the last is (id, 2, "pppp").
            const ValueList parameters{m_context.clientId, i, QByteArray(payload, 'p')};
            // Sums what each send returns over the loop, so if every event reaches two clients,
            // count 3 gives 6.
            reached += targets.isEmpty() ? writer.send(kChat, event, parameters) : writer.sendTo(list, kChat, event, parameters);
        }
        return reached;
    }
    bool SetNick(const QString &nick) override { return m_sessions.setValue(m_context.clientId, QStringLiteral("nick"), nick); }
    // With no session or no nick the invalid QVariant turns into an empty string.
    QString Nick() override { return m_sessions.value(m_context.clientId, QStringLiteral("nick")).toString(); }
    bool EndSession() override { return m_sessions.destroy(m_context.clientId); }

private:
    EventRepository &m_events;
    SessionManager &m_sessions;
    CallContext m_context;
};

// A server thread with the event service, recording the clients it reports
// disconnected and what its handler still saw of them.
struct EventServer {
    struct Gone {
        QString clientId;
        bool stillReceiver = false; // the repository still held it when the handler ran
        bool hadSession = false;    // the handler found its session (and destroyed it)
    };

    SessionManager sessions;
    std::mutex mutex;
    std::condition_variable changed;
    QList<Gone> gone;
    ServerThread thread;

    explicit EventServer(ServerOptions options = {})
        : thread({makeService()}, std::move(options))
    {
        thread.onServerThread([this] {
            // Connected on the server thread with the server as context, so the handler runs there
            // when the server reports the disconnect.
            QObject::connect(&thread.server(), &Server::clientDisconnected, &thread.server(), [this](const QString &clientId) {
                // A braced list evaluates left to right, so the receiver check sees the repository
                // before destroy removes the session.
                Gone g{clientId, thread.server().events().isReceiver(clientId, kChat), sessions.destroy(clientId)};
                std::lock_guard lock(mutex);
                gone << g;
                // Notified under the lock so waitUntilGone rechecks the list after every new
                // record.
                changed.notify_all();
            });
        });
    }
    quint16 port() const { return thread.port(); }

    // What was recorded when the client went, if it went within 10 s.
    std::optional<Gone> waitUntilGone(const QString &clientId)
    {
        std::unique_lock lock(mutex);
        const auto find = [&]() -> const Gone * {
            for (const Gone &g : gone) {
                if (g.clientId == clientId)
                    return &g;
            }
            return nullptr;
        };
        // The predicate is checked before waiting, so a client already recorded returns at once;
        // otherwise this waits up to 10 s for a matching record.
        if (!changed.wait_for(lock, std::chrono::seconds(10), [&] { return find() != nullptr; }))
            return std::nullopt;
        // A copy is returned, since the list may grow and move once the lock is released.
        return *find();
    }

private:
    std::shared_ptr<Service> makeService()
    {
        using S = TypedService<IEventService>;
        QHash<QString, S::Handler> handlers = {
            {QStringLiteral("Register"), &Dispatch<IEventService, eventops::Register>::run},
            {QStringLiteral("Unregister"), &Dispatch<IEventService, eventops::Unregister>::run},
            {QStringLiteral("Send"), &Dispatch<IEventService, eventops::Send>::run},
            {QStringLiteral("SetNick"), &Dispatch<IEventService, eventops::SetNick>::run},
            {QStringLiteral("Nick"), &Dispatch<IEventService, eventops::Nick>::run},
            {QStringLiteral("EndSession"), &Dispatch<IEventService, eventops::EndSession>::run},
        };
        // The service is registered as "Events", the name callEvents sends to; each call gets its
        // own EventServiceImpl sharing this server's event repository and sessions.
        return std::make_shared<S>(QStringLiteral("Events"), handlers, [this](const CallContext &c) {
            return std::make_unique<EventServiceImpl>(thread.server().events(), sessions, c);
        });
    }
};

template <class Op, class... A> auto callEvents(Channel &channel, A &&...args)
{
    // Op selects the operation's signature and names; args are forwarded as its In parameters in
    // order.
    return RemoteCall<Op>::run(channel, QStringLiteral("Events"), std::forward<A>(args)...);
}

} // namespace kt::rpc::testing
