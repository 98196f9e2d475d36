#pragma once

#include "platform/rpc/access.h"

#include "platform/rpc/message.h"

#include <QString>

namespace kt::rpc {

// What a call knows about where it came from.
struct CallContext {
    QString peerAddress; // the client's IP address as text (IPv4 form for IPv4 clients)
    // The connection's identifier, made when it was accepted and kept while
    // it lasts: a braced upper-case GUID, "{1B4E28BA-2FA1-11D2-883F-B9A761BDE3FB}".
    // Sessions and event receivers are keyed by it.
    QString clientId;
    // What the connection has shown of the access key (see access.h).
    std::shared_ptr<ConnectionAccess> access;
};

// A named set of operations offered by a Server. invoke() runs on a worker
// thread, concurrently with other calls, so an implementation keeps no
// mutable state of its own between calls.
class Service {
public:
    virtual ~Service() = default;
    virtual QString name() const = 0;
    // Returns the result (when the operation has one) followed by the Out
    // parameters. Anything thrown goes back to the caller as a remote
    // exception (RemoteException keeps its class name; ProtocolError tells
    // that the parameters did not fit the operation).
    virtual ValueList invoke(const QString &operation, const ValueList &ins, const CallContext &context) = 0;
};

} // namespace kt::rpc
