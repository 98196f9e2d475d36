#pragma once

#include "platform/rpc/eventqueues.h"
#include "platform/rpc/eventrepository.h"
#include "platform/rpc/frame.h"
#include "platform/rpc/service.h"

#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QSet>
#include <QThreadPool>
#include <memory>

class QTimer;

namespace kt::rpc {

class ServerConnection;
class Listener;

struct ServerTlsOptions {
    QString certificateFile; // PEM
    QString privateKeyFile;  // PEM, RSA or EC, without a pass phrase
    bool enabled() const { return !certificateFile.isEmpty() || !privateKeyFile.isEmpty(); }
};

struct ServerOptions {
    QHostAddress address = QHostAddress::Any;
    quint16 port = 0; // 0: any free port (see port())
    qint64 maxMessageSize = kMaxMessageSize;
    int workerThreads = 16;
    // The most bytes of events a connection may have waiting to be sent;
    // a connection that falls further behind is closed.
    qint64 maxEventBacklog = 32 * 1024 * 1024;
    // Connections held at once; one more is closed as soon as it is accepted.
    int maxConnections = 2000;
    // A connection that has not sent a whole request this long after it was
    // accepted is closed (0: never). Clients send their first call at once.
    int firstRequestSeconds = 30;
    // When set, every connection proves it knows this key before any other
    // call (see access.h).
    QByteArray accessKey;
    ServerTlsOptions tls;
};

// Accepts clients and answers their calls. Sockets are read and written on
// the thread that owns the server (its event loop); every call runs on a
// worker of the server's own thread pool. A connection handles one call at a
// time, in the order its requests arrive. A connection that sends bytes that
// are not a message of ours (wrong header, a size beyond the limit, a body
// that cannot be read) gets one exception message and is closed; the other
// connections are not affected.
//
// Every connection gets a client id (CallContext::clientId). Services push
// events to connections through events(): an event is queued for its
// connection from any thread and written by the server's thread between the
// answers, in the order sent. When a connection is gone, for whatever reason,
// it is dropped from events() and then clientDisconnected() is emitted.
class Server : public QObject {
    Q_OBJECT
public:
    explicit Server(ServerOptions options, QObject *parent = nullptr);
    ~Server() override;

    // Services are added before listen() and not changed afterwards.
    void addService(std::shared_ptr<Service> service);
    // An operation that answers from memory, waiting on nothing, runs on the
    // server's own thread instead of a worker (also when every worker is busy).
    void answerAtOnce(const QString &service, const QString &operation);
    // False, with the reason, when the address or the certificate cannot be used.
    bool listen(QString *error);
    quint16 port() const;
    // The SHA-256 fingerprint of the certificate it serves (see
    // fingerprint.h), once it listens with TLS; empty otherwise.
    QString certificateFingerprint() const;

    // Stops accepting and reading new requests, lets the running calls
    // finish and sends their answers, then closes every connection and
    // emits stopped().
    void stop();
    int runningCalls() const { return m_runningCalls; }

    // The event receivers of this server's connections; usable from any thread.
    EventRepository &events() { return m_events; }

signals:
    void stopped();
    // A connection was closed because its bytes were not a message of ours.
    void refused(const QString &peerAddress, const QString &reason);
    // A connection was closed because of a limit (too many connections,
    // nothing sent in time).
    void turnedAway(const QString &peerAddress, const QString &reason);
    // A connection is gone: closed by its client, broken, or closed by the
    // server. Emitted on the server's thread, once per connection.
    void clientDisconnected(const QString &clientId);

private:
    friend class ServerConnection;
    struct Reply {
        QList<QByteArray> frame; // parts to write one after the other
        bool closeAfter = false;
    };

    void accept();
    void startCall(quint64 connectionId, QByteArray body, const CallContext &context);
    Reply runCall(QByteArray body, const CallContext &context) const;
    Reply runRequest(const Message &request, const CallContext &context) const;
    bool answersAtOnce(const QByteArray &body, Message *request) const;
    Reply accessStep(const Message &request, const CallContext &context) const;
    void finishCall(quint64 connectionId, const Reply &reply);
    void forget(quint64 connectionId);
    bool queueEvent(const QString &clientId, const QList<QByteArray> &frame);
    void writeQueuedEvents(const QString &clientId);
    void dropLaggingClient(const QString &clientId);
    void finishStopWhenIdle();

    ServerOptions m_options;
    QHash<QString, std::shared_ptr<Service>> m_services;
    QSet<QString> m_atOnce; // "service.operation"
    Listener *m_listener = nullptr;
    QHash<quint64, ServerConnection *> m_connections;
    QHash<QString, ServerConnection *> m_connectionsByClient;
    EventQueues m_eventQueues;
    EventRepository m_events;
    quint64 m_nextConnectionId = 1;
    int m_runningCalls = 0;
    bool m_stopping = false;
    bool m_closing = false;
    QTimer *m_closeDeadline = nullptr;
    QThreadPool m_pool;
};

} // namespace kt::rpc
