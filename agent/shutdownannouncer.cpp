/*
 * Sends ShutdownServer to the chat events receivers, then stops the server at once if none is
 * left. Otherwise it stops on the last receiver's disconnect or after two seconds, whichever comes
 * first.
 */
#include "agent/shutdownannouncer.h"
#include "common/contracts/ktagentlibrary.h"

#include <QTimer>

namespace kt::agent {

namespace {

constexpr int kLeaveGraceMs = 2000;

bool nobodyListens(rpc::Server &server)
{
    return server.events().receivers(QLatin1String(contracts::kChatEventsSink)).isEmpty();
}

} // namespace

void announceShutdownAndStop(rpc::Server &server)
{
    rpc::EventWriter writer = server.events().writer(rpc::CallContext{});
    // With an empty call context, this keeps the announcement from being withheld from any
    // receiver.
    writer.setExcludeSender(false);
    contracts::ChatEventsWriter(writer).ShutdownServer();
    if (nobodyListens(server)) {
        server.stop();
        return;
    }
    // Parented to the server, so the timer is freed with it.
    auto *deadline = new QTimer(&server);
    deadline->setSingleShot(true);
    QObject::connect(deadline, &QTimer::timeout, &server, &rpc::Server::stop);
    QObject::connect(&server, &rpc::Server::clientDisconnected, deadline, [&server, deadline] {
        if (nobodyListens(server)) {
            deadline->stop();
            server.stop();
        }
    });
    deadline->start(kLeaveGraceMs);
}

} // namespace kt::agent
