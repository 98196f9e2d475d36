#include "platform/rpc/socketwrite.h"

#include <QSslSocket>

#include <sys/socket.h>
#include <sys/uio.h>

#include <cerrno>
#include <vector>

namespace kt::rpc {

namespace {

bool isPlainTcp(const QAbstractSocket &socket)
{
    if (socket.socketType() != QAbstractSocket::TcpSocket || socket.state() != QAbstractSocket::ConnectedState)
        return false;
    const auto *tls = qobject_cast<const QSslSocket *>(&socket);
    return !tls || tls->mode() == QSslSocket::UnencryptedMode;
}

// How many bytes the kernel took of the parts, sent in one call without
// blocking; 0 when it took none or refused (the socket then finds out itself).
qint64 sendAtOnce(qintptr descriptor, const QList<QByteArray> &parts)
{
    std::vector<iovec> pieces;
    pieces.reserve(size_t(parts.size()));
    for (const QByteArray &part : parts)
        if (!part.isEmpty())
            pieces.push_back({const_cast<char *>(part.constData()), size_t(part.size())});
    msghdr message{};
    message.msg_iov = pieces.data();
    message.msg_iovlen = pieces.size();
    ssize_t sent;
    do
        sent = ::sendmsg(int(descriptor), &message, MSG_NOSIGNAL | MSG_DONTWAIT);
    while (sent < 0 && errno == EINTR);
    return sent > 0 ? qint64(sent) : 0;
}

} // namespace

// Through the socket's buffer, each frame switched its write notifier on and
// off again: a fifth of a short call's round trip went to that bookkeeping.
void writeFrame(QAbstractSocket &socket, const QList<QByteArray> &parts)
{
    qint64 skip = 0;
    if (socket.bytesToWrite() == 0 && isPlainTcp(socket) && socket.socketDescriptor() >= 0)
        skip = sendAtOnce(socket.socketDescriptor(), parts);
    for (const QByteArray &part : parts) {
        if (skip >= part.size()) {
            skip -= part.size();
            continue;
        }
        socket.write(part.constData() + skip, part.size() - skip);
        skip = 0;
    }
    if (socket.bytesToWrite() > 0)
        socket.flush();
}

} // namespace kt::rpc
