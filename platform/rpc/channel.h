#pragma once

#include "platform/rpc/eventdispatcher.h"
#include "platform/rpc/frame.h"
#include "platform/rpc/message.h"
#include "platform/rpc/rpcerror.h"

#include <QString>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

class QObject;
class QTcpSocket;

namespace kt::rpc {

// Whom a client trusts over TLS, the first that applies:
//   fingerprint set   exactly the certificate with that SHA-256 fingerprint;
//   verifyPeer false  any certificate (nothing is checked);
//   caFile set        a certificate for the host signed by the system's
//                     authorities or by one of the certificates in caFile;
//   an access key     any certificate, once the server has proven the key
//                     bound to that certificate (see access.h);
//   otherwise         a certificate for the host signed by the system's
//                     authorities; any other is refused with a TrustError
//                     that says which settings would trust it.
struct ClientTlsOptions {
    // Unset: on for a host beyond loopback, off for a loopback one.
    std::optional<bool> enabled = false;
    bool verifyPeer = true;
    QString caFile;
    QString fingerprint; // as a person writes it (see parseFingerprint)
};

struct ChannelOptions {
    int connectTimeoutMs = 50000;
    int requestTimeoutMs = 100000;
    qint64 maxMessageSize = kMaxMessageSize; // for requests sent and responses received
    // A call on a connection that was lost opens a new one first.
    bool autoReconnect = true;
    // The installation's access key, proven on every new connection (see access.h).
    QByteArray accessKey;
    ClientTlsOptions tls;
};

// The client end of a connection to a remote-call server. Calls are
// synchronous and one at a time; the channel belongs to the thread that
// uses it (it waits on its socket without an event loop).
//
// The server may also push events (see message.h). Those that arrive while a
// call waits are set aside and handed to the handlers in events() after the
// call has returned: from the thread's event loop when it runs one, or by
// waitForEvents(), which also serves a channel that only listens.
class Channel {
public:
    Channel();
    ~Channel();
    Channel(const Channel &) = delete;
    Channel &operator=(const Channel &) = delete;

    void setEndpoint(const QString &host, quint16 port);
    QString host() const { return m_host; }
    quint16 port() const { return m_port; }
    ChannelOptions &options() { return m_options; }
    const ChannelOptions &options() const { return m_options; }

    // Throws TransportError (TimeoutError when the connect time-out passed,
    // TrustError when the server is not trusted, see ClientTlsOptions);
    // RemoteException EAccessDenied when the server refuses the access key.
    void open();
    void close();
    bool isOpen() const;

    // Sends one request and waits for its response; returns the response's
    // values (result first, then the Out parameters). Throws RemoteException
    // when the server answers with an exception, TransportError/TimeoutError
    // when the connection fails, ProtocolError when the answer is not ours.
    // After a transport or protocol failure the connection is closed.
    ValueList call(const QString &service, const QString &operation, const ValueList &ins);

    // The handlers of server events, called on the channel's thread.
    EventDispatcher &events() { return m_events; }
    // Reads the connection for at most timeoutMs until an event has arrived,
    // then hands every event that has arrived to its handler; returns how many
    // were handed on (events without a handler are dropped). Opens no
    // connection and throws nothing of its own: a lost connection is closed
    // and reported to the connection-lost handler. A handler's exception
    // leaves the events after it waiting.
    int waitForEvents(int timeoutMs);
    qsizetype pendingEvents() const { return qsizetype(m_pendingEvents.size()); }
    // Called with the reason when the connection breaks, is closed by the
    // server or carries bytes that are not ours (not when close() is called);
    // once per connection, before a call that found it out throws.
    void setConnectionLostHandler(std::function<void(const QString &reason)> handler) { m_onLost = std::move(handler); }

private:
    [[noreturn]] void fail(const RpcError &error);
    [[noreturn]] void failTransport(const QString &what, bool timedOut);
    void reportLost(const QString &reason);
    // True when only the access proof can vouch for the server's certificate.
    bool openEncrypted(const QString &host, int timeoutMs);
    void proveAccess(bool keyMustVouch);
    [[noreturn]] void failToOpen(); // the socket did not connect
    [[noreturn]] void distrust(const QString &text);
    // Reads what the socket has: events are set aside, the first other
    // message is returned. Throws ProtocolError.
    std::optional<Message> takeArrived();
    // Sets aside what has arrived and, when mayWait, waits until an event is
    // there or timeoutMs passed; a lost connection is closed and reported.
    void collectEvents(int timeoutMs, bool mayWait);
    int dispatchPending();
    void onSocketActivity();
    void scheduleDispatch();

    QString m_host;
    quint16 m_port = 0;
    ChannelOptions m_options;
    std::unique_ptr<QTcpSocket> m_socket;
    FrameReader m_reader;
    quint32 m_lastCallId = 0;
    bool m_opened = false; // open() succeeded at least once
    EventDispatcher m_events;
    std::deque<Message> m_pendingEvents;
    std::function<void(const QString &)> m_onLost;
    bool m_lostReported = false;
    int m_busy = 0;           // inside call() or waitForEvents(): they read the socket themselves
    int m_inSocketSignal = 0; // the socket must not be deleted under its own signal
    bool m_dispatchScheduled = false;
    std::unique_ptr<QObject> m_eventLoopContext; // queued work of this channel on its thread
};

} // namespace kt::rpc
