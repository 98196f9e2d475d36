/*
 * Serves one accepted client on the server's thread. readyRead drives readMore, which cuts
 * complete request bodies out of the stream with the FrameReader and queues them. startNext hands
 * them one at a time to Server::startCall. answer() writes the result and resumes reading, which
 * starts the next queued body. m_busy and m_reading decide whether a new call may start, and every
 * way of ending reaches Server::forget once the socket is down.
 */
#include "platform/rpc/serverconnection.h"
#include "platform/rpc/fingerprint.h"
#include "platform/rpc/rpcerror.h"
#include "platform/rpc/server.h"
#include "platform/rpc/socketwrite.h"

#include <QHostAddress>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>

namespace kt::rpc {

namespace {

// Caps Qt's read buffer at 1 MiB, so while the loop below leaves bytes unread the socket stops
// taking more and TCP pushes back on the client.
constexpr qint64 kSocketReadBuffer = 1 << 20;
// The read loop runs while no more than this many bodies wait, so it stops at two; startNext then
// takes one, leaving one waiting beside the running call.
constexpr size_t kMaxWaiting = 1;

QString addressText(const QHostAddress &address)
{
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    return isV4 ? QHostAddress(v4).toString() : address.toString();
}

} // namespace

ServerConnection::ServerConnection(Server &server, quint64 id, const QString &clientId, QTcpSocket *socket)
    : QObject(&server), m_server(server), m_id(id), m_socket(socket), m_reader(server.m_options.maxMessageSize)
{
    m_socket->setParent(this);
    m_socket->setReadBufferSize(kSocketReadBuffer);
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_context.peerAddress = addressText(m_socket->peerAddress());
    m_context.clientId = clientId;
    m_context.access = std::make_shared<ConnectionAccess>();
    if (const auto *ssl = qobject_cast<const QSslSocket *>(m_socket))
        m_context.access->certificateFingerprint = certificateFingerprint(ssl->localCertificate());
    connect(m_socket, &QTcpSocket::readyRead, this, &ServerConnection::readMore);
    connect(m_socket, &QTcpSocket::bytesWritten, this, &ServerConnection::reportUnsent);
    connect(m_socket, &QTcpSocket::disconnected, this, [this] { m_server.forget(m_id); });
    // A connection that broke without saying goodbye is gone as well.
    connect(m_socket, &QAbstractSocket::errorOccurred, this, [this] {
        // Only an error that left the socket unconnected ends the connection here; other errors
        // wait for disconnected.
        if (m_socket->state() == QAbstractSocket::UnconnectedState)
            m_server.forget(m_id);
    });
}

void ServerConnection::start()
{
    if (const int seconds = m_server.m_options.firstRequestSeconds; seconds > 0) {
        QTimer::singleShot(seconds * 1000, this, [this, seconds] {
            // A partial frame does not count as a request, so a client that trickles bytes is
            // still turned away; a connection already stopped is left alone.
            if (m_requests > 0 || !m_reading)
                return;
            emit m_server.turnedAway(m_context.peerAddress, QStringLiteral("no request within %1 seconds").arg(seconds));
            abort();
        });
    }
    // Bytes that arrived before readyRead was connected raise no further signal, so they are read
    // now.
    readMore();
}

void ServerConnection::readMore()
{
    if (!m_reading)
        return;
    try {
        while (m_waiting.size() <= kMaxWaiting) {
            // Whole bodies already buffered are taken before any more is read from the socket.
            if (std::optional<QByteArray> body = m_reader.next()) {
                m_waiting.push_back(std::move(*body));
                ++m_requests;
                continue;
            }
            if (m_socket->bytesAvailable() <= 0)
                break;
            m_reader.readFrom(*m_socket, kSocketReadBuffer);
        }
    } catch (const ProtocolError &e) {
        // A malformed frame ends reading for good and drops the queued bodies.
        refuse(e.message());
        return;
    }
    startNext();
}

void ServerConnection::startNext()
{
    // Only one call runs per connection; answer() clears m_busy and comes back here through
    // readMore.
    if (m_busy || !m_reading || m_waiting.empty())
        return;
    m_busy = true;
    QByteArray body = std::move(m_waiting.front());
    m_waiting.pop_front();
    m_server.startCall(m_id, std::move(body), m_context);
}

void ServerConnection::answer(const QList<QByteArray> &frame, bool closeAfter)
{
    m_busy = false;
    write(frame);
    // A refusal or stopReading during the call left m_reading false, so the connection closes
    // after this answer.
    if (closeAfter || !m_reading) {
        stopReading();
        close();
        return;
    }
    readMore();
}

void ServerConnection::send(const QList<QList<QByteArray>> &frames)
{
    for (const QList<QByteArray> &frame : frames)
        write(frame);
}

void ServerConnection::write(const QList<QByteArray> &frame)
{
    if (m_socket->state() != QAbstractSocket::ConnectedState)
        return;
    writeFrame(*m_socket, frame); // left to the event loop's next turn, a GetTime answer took four times as long
    reportUnsent();
}

void ServerConnection::reportUnsent()
{
    // Runs after every write and on bytesWritten, so the event queues track how much this client
    // still has unsent.
    m_server.m_eventQueues.setUnsent(m_context.clientId, m_socket->bytesToWrite());
}

void ServerConnection::abort()
{
    stopReading();
    m_socket->abort();
    m_server.forget(m_id);
}

void ServerConnection::refuse(const QString &reason)
{
    stopReading();
    emit m_server.refused(m_context.peerAddress, reason);
    // Id 0 ties the exception to no request; it goes straight into the socket's buffer.
    m_socket->write(encodeFrame(encodeMessage(exceptionMessage(0, QString(), QStringLiteral("EProtocolError"), reason))));
    // With a call running, closing waits for answer(), which sees m_reading false and closes then.
    if (!m_busy)
        close();
}

void ServerConnection::stopReading()
{
    m_reading = false;
    m_waiting.clear();
    m_reader.clear();
}

void ServerConnection::close()
{
    // An unconnected socket will emit no disconnected, so the server is told here.
    if (m_socket->state() == QAbstractSocket::UnconnectedState)
        m_server.forget(m_id);
    else
        m_socket->disconnectFromHost();
}

} // namespace kt::rpc
