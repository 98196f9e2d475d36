#pragma once

// A loopback port nothing listens on right now, for a server a test starts
// (another program may still take it before that server does).

#include <QTcpServer>

namespace kt::testing {

inline quint16 freeLoopbackPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

} // namespace kt::testing
