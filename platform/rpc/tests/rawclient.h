#pragma once

// A raw client for tests of how a server treats bytes that are not a
// message of ours.

#include "platform/rpc/frame.h"
#include "platform/rpc/message.h"

#include <QElapsedTimer>
#include <QTcpSocket>
#include <QtEndian>

namespace kt::rpc::testing {

// A raw connection that sends whatever bytes a test wants and reads what
// comes back until the server closes it.
inline QByteArray sendRaw(quint16 port, const QByteArray &bytes, bool closeOurEnd = false)
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    if (!socket.waitForConnected(5000))
        return "no connection";
    socket.write(bytes);
    socket.waitForBytesWritten(5000);
    if (closeOurEnd) {
        socket.disconnectFromHost();
        return {};
    }
    QByteArray answer;
    QElapsedTimer waited;
    waited.start();
    while (socket.state() == QAbstractSocket::ConnectedState && waited.elapsed() < 10000) {
        socket.waitForReadyRead(200);
        answer += socket.readAll();
    }
    answer += socket.readAll();
    return answer;
}

// The exception class a refusal carries, or why the bytes were not one.
inline QString refusalClass(const QByteArray &answer)
{
    FrameReader reader;
    reader.append(answer);
    const std::optional<QByteArray> body = reader.next();
    if (!body)
        return QStringLiteral("<no frame>");
    const Message m = decodeMessage(*body);
    return m.kind == MessageKind::Exception ? m.name : QStringLiteral("<not an exception>");
}

// A frame header with any magic and size.
inline QByteArray frameHeader(const char *magic, quint32 size)
{
    QByteArray h(magic, 4);
    const quint32 le = qToLittleEndian(size);
    return h + QByteArray(reinterpret_cast<const char *>(&le), 4);
}

// One connection that sends whole messages and keeps every byte it sent.
class RawClient {
public:
    explicit RawClient(quint16 port) { m_socket.connectToHost(QStringLiteral("127.0.0.1"), port), m_socket.waitForConnected(5000); }

    // Sends the request and waits for the next message back (an empty
    // exception message when none comes).
    Message call(const Message &request)
    {
        const QByteArray bytes = encodeFrame(encodeMessage(request));
        m_sent += bytes;
        m_socket.write(bytes);
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 10000) {
            if (std::optional<QByteArray> body = m_reader.next())
                return decodeMessage(*body);
            if (!m_socket.waitForReadyRead(200) && m_socket.state() != QAbstractSocket::ConnectedState)
                break;
            m_reader.append(m_socket.readAll());
        }
        return Message{MessageKind::Exception, 0, {}, {}, {}};
    }
    const QByteArray &sent() const { return m_sent; }

private:
    QTcpSocket m_socket;
    FrameReader m_reader;
    QByteArray m_sent;
};

} // namespace kt::rpc::testing
