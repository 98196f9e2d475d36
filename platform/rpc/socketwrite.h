#pragma once

#include <QByteArray>
#include <QList>

class QAbstractSocket;

namespace kt::rpc {

// Writes the parts of a frame in order. On a plain TCP socket with nothing
// queued, the kernel is handed them at once in one call and only what it does
// not take is queued in the socket; otherwise everything goes through the
// socket's own buffer. The socket is flushed either way.
void writeFrame(QAbstractSocket &socket, const QList<QByteArray> &parts);

} // namespace kt::rpc
