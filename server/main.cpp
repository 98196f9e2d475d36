// KTServer — the application server: hosts VIDuvazir for remote clients.
//
//   KTServer [--config FILE]                      runs in the foreground until SIGTERM or SIGINT
//   KTServer -install [--config FILE] [--user U]  registers the service VORNSERVER (a systemd unit)
//   KTServer -uninstall                           removes it
//
// server.ini is read once, from beside the program or from FILE; logs and
// the file storage then live in that file's folder.

#include "common/contracts/viduvazir.h"
#include "platform/rpc/server.h"
#include "platform/service/stopsignals.h"
#include "platform/dataset/datapacket.h"
#include "platform/db/enginesignals.h"
#include "server/programcommands.h"
#include "server/serverlog.h"
#include "server/viduvazir.h"
#include "server/workerconnections.h"

#include <QCoreApplication>
#include <malloc.h>

namespace {

using namespace kt;

const server::ProgramIdentity kIdentity{QStringLiteral("KTServer"), QStringLiteral("VORNSERVER"),
                                        QStringLiteral("企业管理系统应用服务")};

void say(FILE *stream, const QString &text)
{
    server::say(kIdentity, stream, text);
}

// Calls build and drop many small values. Handing that memory back to the
// system after each call and faulting it in again on the next one cost more
// than the query itself where this was measured, so freed memory is kept for
// the next call (up to a few hundred megabytes). A packet, though, is one
// buffer of megabytes: mapped on its own, it grows without being copied and
// goes back to the system once sent, instead of staying in whichever
// thread's heap built it.
void keepFreedMemoryForTheNextCall()
{
    mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
}

int serve(const QString &iniPath)
{
    keepFreedMemoryForTheNextCall();
    QStringList problems;
    const server::ServerConfig config = server::readServerConfig(iniPath, QCoreApplication::applicationDirPath(), &problems);
    server::setServerLogFolder(config.config_dir);
    if (!problems.isEmpty()) {
        server::WriteServerLog(QStringLiteral("无法读取配置文件"));
        say(stderr, QStringLiteral("无法读取配置文件 %1: %2").arg(iniPath, problems.join(QStringLiteral("; "))));
    }
    dataset::setPacketLimits({config.max_packet_fields, config.max_packet_values});
    const server::ServerState state{config, server::FileStorage(config.file_root)};

    QString error;
    const rpc::ServerOptions listening = server::listeningOptions(config, config.server_port, QStringLiteral("ServerPort"), &error);
    rpc::Server rpcServer(listening);
    const std::shared_ptr<rpc::Service> viduvazir = contracts::makeVIDuvazirService([&state](const rpc::CallContext &call) {
        server::closeConnectionsWhenThisThreadFinishes();
        return std::make_unique<server::TVIDuvazir>(state, call.peerAddress);
    });
    rpcServer.addService(viduvazir);
    rpcServer.answerAtOnce(viduvazir->name(), QStringLiteral("GetTime")); // the server's clock, nothing to wait on
    if (!error.isEmpty() || !rpcServer.listen(&error)) {
        server::WriteServerLog(QStringLiteral("应用服务无法启动：") + error);
        say(stderr, error);
        return 1;
    }
    server::logConnectionTrouble(rpcServer, listening, QString());
    service::StopSignals stopSignals;
    db::leaveStopSignalsToTheProgram();
    QObject::connect(&stopSignals, &service::StopSignals::stopRequested, &rpcServer, &rpc::Server::stop);
    QObject::connect(&rpcServer, &rpc::Server::stopped, QCoreApplication::instance(), &QCoreApplication::quit);

    server::WriteServerLog(QStringLiteral("应用服务已启动，端口 %1").arg(rpcServer.port()));
    say(stdout, QStringLiteral("listening on port %1").arg(rpcServer.port()));
    const int status = QCoreApplication::exec();
    server::WriteServerLog(QStringLiteral("应用服务已停止"));
    return status;
}

} // namespace

int main(int argc, char **argv)
{
    server::prepareServerProcess();
    QCoreApplication app(argc, argv);
    return server::runProgram(kIdentity, app.arguments(), serve);
}
