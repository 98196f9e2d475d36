#pragma once

#include <QHostAddress>
#include <QNetworkInterface>

namespace kt::rpc::testing {

// An IPv4 address of this computer beyond loopback; null when it has none.
inline QHostAddress nonLoopbackIPv4()
{
    for (const QHostAddress &address : QNetworkInterface::allAddresses())
        if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback() && !address.isLinkLocal())
            return address;
    return {};
}

} // namespace kt::rpc::testing
