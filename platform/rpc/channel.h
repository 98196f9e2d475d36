#pragma once

#include "platform/rpc/frame.h"
#include "platform/rpc/message.h"
#include "platform/rpc/rpcerror.h"

#include <QString>
#include <memory>

class QTcpSocket;

namespace kt::rpc {

struct ClientTlsOptions {
    bool enabled = false;
    // Check the server's certificate chain and name; the certificates in
    // caFile are trusted in addition to the system's.
    bool verifyPeer = true;
    QString caFile;
};

struct ChannelOptions {
    int connectTimeoutMs = 50000;
    int requestTimeoutMs = 100000;
    qint64 maxMessageSize = kMaxMessageSize; // for requests sent and responses received
    // A call on a connection that was lost opens a new one first.
    bool autoReconnect = true;
    ClientTlsOptions tls;
};

// The client end of a connection to a remote-call server. Calls are
// synchronous and one at a time; the channel belongs to the thread that
// uses it (it waits on its socket without an event loop).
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

    // Throws TransportError (TimeoutError when the connect time-out passed).
    void open();
    void close();
    bool isOpen() const;

    // Sends one request and waits for its response; returns the response's
    // values (result first, then the Out parameters). Throws RemoteException
    // when the server answers with an exception, TransportError/TimeoutError
    // when the connection fails, ProtocolError when the answer is not ours.
    // After a transport or protocol failure the connection is closed.
    ValueList call(const QString &service, const QString &operation, const ValueList &ins);

private:
    [[noreturn]] void fail(const RpcError &error);
    [[noreturn]] void failTransport(const QString &what, bool timedOut);

    QString m_host;
    quint16 m_port = 0;
    ChannelOptions m_options;
    std::unique_ptr<QTcpSocket> m_socket;
    FrameReader m_reader;
    quint32 m_lastCallId = 0;
    bool m_opened = false; // open() succeeded at least once
};

} // namespace kt::rpc
