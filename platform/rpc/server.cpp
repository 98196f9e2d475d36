/*
 * Accepts connections, runs their calls and routes pushed events back to them. A ServerConnection
 * hands each request body to startCall. The call runs there on the server's thread when
 * answersAtOnce matches it, and otherwise runs on m_pool through runCall. Either way its Reply
 * reaches finishCall on the server's thread, which looks the connection up by id. m_runningCalls
 * counts the calls between startCall and finishCall, and stop() waits for it to reach zero before
 * closing connections. Events from any thread go through m_events into queueEvent, which stores
 * frames in m_eventQueues and schedules writeQueuedEvents on the server's thread.
 */
#include "platform/rpc/server.h"
#include "platform/rpc/listener.h"
#include "platform/rpc/rpcerror.h"
#include "platform/rpc/serverconnection.h"

#include <QTcpSocket>
#include <QTimer>
#include <QUuid>

namespace kt::rpc {

namespace {

// How long a stopping server waits for its last answers to be sent.
constexpr int kCloseGraceMs = 5000;

QList<QByteArray> exceptionFrame(quint32 callId, const QString &service, const QString &className, const QString &text)
{
    return {encodeFrame(encodeMessage(exceptionMessage(callId, service, className, text)))};
}

} // namespace

// m_eventQueues is declared before m_events and so is constructed first. This matters because
// m_events passes every frame to queueEvent, which uses m_eventQueues.
Server::Server(ServerOptions options, QObject *parent)
    : QObject(parent), m_options(std::move(options)), m_eventQueues(m_options.maxEventBacklog),
      m_events([this](const QString &clientId, const QList<QByteArray> &frame) { return queueEvent(clientId, frame); },
               m_options.maxMessageSize)
{
    // At least one worker, even when workerThreads is 0 or negative.
    m_pool.setMaxThreadCount(qMax(1, m_options.workerThreads));
}

Server::~Server()
{
    // Waits for the workers that are still running, since each one captures this.
    m_pool.waitForDone();
}

void Server::addService(std::shared_ptr<Service> service)
{
    // A second service with the same name replaces the first.
    m_services.insert(service->name(), std::move(service));
}

bool Server::listen(QString *error)
{
    // The listener is made once, so calling listen() again after a failure does not connect accept
    // twice. loadTls runs first so that an unusable certificate fails before the port opens.
    if (!m_listener) {
        m_listener = new Listener(this);
        connect(m_listener, &QTcpServer::newConnection, this, &Server::accept);
    }
    if (!m_listener->loadTls(m_options.tls, error))
        return false;
    if (!m_listener->listen(m_options.address, m_options.port)) {
        *error = m_listener->errorString();
        return false;
    }
    return true;
}

quint16 Server::port() const
{
    return m_listener ? m_listener->serverPort() : 0;
}

QString Server::certificateFingerprint() const
{
    return m_listener ? m_listener->certificateFingerprint() : QString();
}

// Drains every pending socket on each signal. While stopping, and once maxConnections are open,
// new sockets are dropped at once. With the default 2000, the 2001st is turned away.
void Server::accept()
{
    while (QTcpSocket *socket = m_listener->nextPendingConnection()) {
        if (m_stopping) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        if (m_connections.size() >= m_options.maxConnections) {
            emit turnedAway(socket->peerAddress().toString(),
                            QStringLiteral("%1 connections are open already").arg(m_connections.size()));
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // Ids only grow and are never reused, so a late finishCall for a connection that is gone
        // finds nothing. The event queue is opened before start() so that an event pushed at once
        // has somewhere to go.
        const quint64 id = m_nextConnectionId++;
        const QString clientId = QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
        m_eventQueues.open(clientId);
        auto *connection = new ServerConnection(*this, id, clientId, socket);
        m_connections.insert(id, connection);
        m_connectionsByClient.insert(clientId, connection);
        connection->start();
    }
}

void Server::answerAtOnce(const QString &service, const QString &operation)
{
    m_atOnce.insert(service + QLatin1Char('.') + operation);
}

// Only small requests are looked into here; the rest are decoded by the worker.
bool Server::answersAtOnce(const QByteArray &body, Message *request) const
{
    // Bodies over 512 bytes are never decoded here, so only small requests pay for a possible
    // second decode by the worker.
    constexpr qsizetype kLargestLookedInto = 512;
    if (m_atOnce.isEmpty() || body.size() > kLargestLookedInto)
        return false;
    try {
        *request = decodeMessage(body);
    } catch (const ProtocolError &) {
        return false; // the worker reports it as for any call
    }
    // Only requests can match. Responses and events that arrive here go to the worker, which
    // refuses them.
    return request->kind == MessageKind::Request && m_atOnce.contains(request->service + QLatin1Char('.') + request->name);
}

void Server::startCall(quint64 connectionId, QByteArray body, const CallContext &context)
{
    // Counted before either path so that finishCall's decrement always balances it, including on
    // the path that answers at once.
    ++m_runningCalls;
    // Handing a GetTime to a worker and its answer back to this thread were
    // two thirds of its round trip on loopback.
    if (Message request; answersAtOnce(body, &request)) {
        finishCall(connectionId, runRequest(request, context));
        return;
    }
    // The context is copied into the task because the worker outlives the caller's reference. The
    // reply is posted back queued, so finishCall and the connection are only touched on the
    // server's thread.
    m_pool.start([this, connectionId, body = std::move(body), context]() mutable {
        Reply reply = runCall(std::move(body), context);
        QMetaObject::invokeMethod(this, [this, connectionId, reply = std::move(reply)] { finishCall(connectionId, reply); },
                                  Qt::QueuedConnection);
    });
}

Server::Reply Server::runCall(QByteArray body, const CallContext &context) const
{
    Message request;
    try {
        // Moving the body in lets a large trailing byte value take over its buffer.
        request = decodeMessage(std::move(body));
        if (request.kind != MessageKind::Request)
            throw ProtocolError(QStringLiteral("A client sent a message that is not a request"));
    } catch (const ProtocolError &e) {
        // The stream is still in step, but a peer that sends this is not ours.
        return {exceptionFrame(0, QString(), QStringLiteral("EProtocolError"), e.message()), true};
    }
    return runRequest(request, context);
}

Server::Reply Server::runRequest(const Message &request, const CallContext &context) const
{
    // While an access key is set and the connection's access is not proven, every request goes
    // through accessStep instead of its service.
    if (!m_options.accessKey.isEmpty() && context.access && !context.access->proven)
        return accessStep(request, context);
    const auto fault = [&](const QString &className, const QString &text) {
        return Reply{exceptionFrame(request.callId, request.service, className, text)};
    };
    const std::shared_ptr<Service> service = m_services.value(request.service);
    if (!service)
        return fault(QStringLiteral("EUnknownService"), QStringLiteral("Unknown service %1").arg(request.service));
    Message response{MessageKind::Response, request.callId, request.service, responseName(request.name), {}};
    // A RemoteException keeps the class name its service chose. A ProtocolError becomes
    // EProtocolError, other std::exceptions become Exception with their what() text, and anything
    // else becomes a generic text.
    try {
        response.values = service->invoke(request.name, request.values, context);
    } catch (const RemoteException &e) {
        return fault(e.className(), e.message());
    } catch (const ProtocolError &e) {
        return fault(QStringLiteral("EProtocolError"), e.message());
    } catch (const std::exception &e) {
        return fault(QStringLiteral("Exception"), QString::fromUtf8(e.what()));
    } catch (...) {
        return fault(QStringLiteral("Exception"), QStringLiteral("Unknown error in %1").arg(request.name));
    }
    try {
        // A ProtocolError from framing an encoded response is reported as EMessageTooLarge, so the
        // call ran but its result is not sent.
        return {frameParts(response, m_options.maxMessageSize)};
    } catch (const ProtocolError &e) {
        return fault(QStringLiteral("EMessageTooLarge"), e.message());
    }
}

Server::Reply Server::accessStep(const Message &request, const CallContext &context) const
{
    ConnectionAccess &access = *context.access;
    // Both at-once calls and workers reach the shared access state, so it is changed under its
    // mutex.
    const std::lock_guard lock(access.mutex);
    const auto deny = [&](const QString &text) {
        // accessStep is const, but emitting refused is not. The signal is queued because this may
        // run on a worker.
        auto *self = const_cast<Server *>(this);
        QMetaObject::invokeMethod(self, [self, peer = context.peerAddress, text] { emit self->refused(peer, text); }, Qt::QueuedConnection);
        return Reply{exceptionFrame(request.callId, request.service, kAccessDenied, text), true};
    };
    const auto answer = [&](const ValueList &values) {
        return Reply{frameParts(Message{MessageKind::Response, request.callId, request.service, responseName(request.name), values},
                                m_options.maxMessageSize)};
    };
    // A Challenge with no values replaces any earlier challenge, so only the newest one can be
    // proven.
    if (request.service == kAccessService && request.name == QLatin1String("Challenge") && request.values.isEmpty()) {
        access.challenge = newChallenge();
        return answer({QString::fromLatin1(access.challenge)});
    }
    if (request.service == kAccessService && request.name == QLatin1String("Prove") && request.values.size() == 2
        && std::holds_alternative<QString>(request.values[0]) && std::holds_alternative<QString>(request.values[1])
        && !access.challenge.isEmpty()) {
        const QString challenge = QString::fromLatin1(access.challenge);
        // The challenge is cleared before the proof is checked, so a second Prove against it falls
        // through to the final denial.
        access.challenge.clear(); // one proof per challenge
        const QString &nonce = std::get<QString>(request.values[1]);
        if (!isChallengeText(nonce))
            return deny(QStringLiteral("访问密钥的证明不完整"));
        // The proof ties together the key, the client side, the challenge, the client's nonce and
        // the certificate fingerprint. After success, the server answers with its own side's proof
        // so the client can check that the server knows the key too.
        const QString expected = accessProof(m_options.accessKey, ProofSide::Client, challenge, nonce, access.certificateFingerprint);
        if (!sameProof(std::get<QString>(request.values[0]), expected))
            return deny(QStringLiteral("访问密钥不正确"));
        access.proven = true;
        return answer({accessProof(m_options.accessKey, ProofSide::Server, challenge, nonce, access.certificateFingerprint)});
    }
    // Any other request before proof is denied, and the denial closes the connection.
    return deny(QStringLiteral("需要访问密钥"));
}

void Server::finishCall(quint64 connectionId, const Reply &reply)
{
    --m_runningCalls;
    // A connection that went away meanwhile drops its reply, but the count is still lowered so
    // that stop() can finish.
    if (ServerConnection *connection = m_connections.value(connectionId))
        connection->answer(reply.frame, reply.closeAfter);
    finishStopWhenIdle();
}

void Server::forget(quint64 connectionId)
{
    // The connection is removed from both maps and from event delivery before clientDisconnected
    // is emitted. deleteLater keeps the object alive until control returns to the event loop.
    if (ServerConnection *connection = m_connections.take(connectionId)) {
        const QString clientId = connection->context().clientId;
        m_connectionsByClient.remove(clientId);
        m_eventQueues.close(clientId);
        m_events.removeClient(clientId);
        connection->deleteLater();
        emit clientDisconnected(clientId);
    }
    finishStopWhenIdle();
}

bool Server::queueEvent(const QString &clientId, const QList<QByteArray> &frame)
{
    // May run on any thread. Wake schedules one write of the queue on the server's thread.
    // Overflowed, past maxEventBacklog, schedules the connection's abort and returns false.
    // Refused also returns false.
    switch (m_eventQueues.push(clientId, frame)) {
    case EventQueues::Push::Queued:
        return true;
    case EventQueues::Push::Wake:
        QMetaObject::invokeMethod(this, [this, clientId] { writeQueuedEvents(clientId); }, Qt::QueuedConnection);
        return true;
    case EventQueues::Push::Overflowed:
        QMetaObject::invokeMethod(this, [this, clientId] { dropLaggingClient(clientId); }, Qt::QueuedConnection);
        return false;
    case EventQueues::Push::Refused:
        break;
    }
    return false;
}

void Server::writeQueuedEvents(const QString &clientId)
{
    // Takes every frame queued so far. When the connection is already gone, they are dropped.
    const QList<EventQueues::Frame> frames = m_eventQueues.take(clientId);
    if (ServerConnection *connection = m_connectionsByClient.value(clientId))
        connection->send(frames);
}

void Server::dropLaggingClient(const QString &clientId)
{
    if (ServerConnection *connection = m_connectionsByClient.value(clientId))
        connection->abort();
}

void Server::stop()
{
    // A second call does nothing. Connections stop reading so that no new call starts, while
    // running calls still deliver their answers.
    if (m_stopping)
        return;
    m_stopping = true;
    if (m_listener)
        m_listener->close();
    for (ServerConnection *connection : std::as_const(m_connections))
        connection->stopReading();
    finishStopWhenIdle();
}

void Server::finishStopWhenIdle()
{
    // Runs after stop(), after each finished call and after each forgotten connection. It does
    // nothing until no call is running. For example, with two calls running it first acts on the
    // second finishCall.
    if (!m_stopping || m_runningCalls > 0)
        return;
    if (!m_closing) {
        m_closing = true;
        m_closeDeadline = new QTimer(this);
        m_closeDeadline->setSingleShot(true);
        connect(m_closeDeadline, &QTimer::timeout, this, [this] {
            // values() takes a copy because forget() removes entries from m_connections during the
            // loop.
            for (ServerConnection *connection : m_connections.values())
                forget(connection->id());
        });
        m_closeDeadline->start(kCloseGraceMs);
        for (ServerConnection *connection : m_connections.values())
            connection->close();
    }
    // m_closeDeadline is reset here, so stopped is emitted only once. It is queued so that it
    // arrives after the current caller returns.
    if (m_connections.isEmpty() && m_closeDeadline) {
        m_closeDeadline->stop();
        m_closeDeadline->deleteLater();
        m_closeDeadline = nullptr;
        QMetaObject::invokeMethod(this, &Server::stopped, Qt::QueuedConnection);
    }
}

} // namespace kt::rpc
