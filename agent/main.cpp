// KTServerAgent — the message server: clients sign in, talk to each other
// through it and hear who leaves; the presence table of the databases is kept
// in step with the clients that are connected.
//
//   KTServerAgent [--config FILE]                      runs in the foreground until SIGTERM or SIGINT
//   KTServerAgent -install [--config FILE] [--user U]  registers the service VORNSERVERAGENT (a systemd unit)
//   KTServerAgent -uninstall                           removes it
//
// server.ini is read once, from beside the program or from FILE, the same
// file as the application server's; it listens on [Server] AgentPort and
// logs into the application server's monthly log files.
// A thread of its own exchanges with the data center every [Server]
// DataCenterSeconds (see datacentersync.h).

#include "agent/agentdatabase.h"
#include "agent/agentstate.h"
#include "agent/chatservice.h"
#include "agent/clientpresence.h"
#include "agent/datacenterthread.h"
#include "agent/loginservice.h"
#include "agent/shutdownannouncer.h"
#include "common/contracts/ktagentlibrary.h"
#include "platform/rpc/server.h"
#include "platform/service/stopsignals.h"
#include "platform/db/enginesignals.h"
#include "server/programcommands.h"
#include "server/serverlog.h"

#include <QCoreApplication>
#include <QTimer>

namespace {

using namespace kt;

const server::ProgramIdentity kIdentity{QStringLiteral("KTServerAgent"), QStringLiteral("VORNSERVERAGENT"),
                                        QStringLiteral("企业管理系统消息服务")};

void say(FILE *stream, const QString &text)
{
    server::say(kIdentity, stream, text);
}

int serve(const QString &iniPath)
{
    QStringList problems;
    const server::ServerConfig config = server::readServerConfig(iniPath, QCoreApplication::applicationDirPath(), &problems);
    server::setServerLogFolder(config.config_dir);
    if (!problems.isEmpty()) {
        server::WriteServerLog(QStringLiteral(" ServerAgent: 无法读取配置文件"));
        say(stderr, QStringLiteral("无法读取配置文件 %1: %2").arg(iniPath, problems.join(QStringLiteral("; "))));
    }

    QString error;
    const rpc::ServerOptions listening = server::listeningOptions(config, config.agent_port, QStringLiteral("AgentPort"), &error);
    rpc::Server rpcServer(listening);
    agent::AgentDatabase database(config);
    rpc::SessionManager sessions;
    const agent::AgentState state{config, database, sessions, rpcServer.events()};
    QObject stateInUse; // ends the connections below before the state is gone
    rpcServer.addService(contracts::makeLoginService(
        [&state](const rpc::CallContext &call) { return std::make_unique<agent::LoginService>(state, call); }));
    rpcServer.addService(contracts::makeChatServerService(
        [&state](const rpc::CallContext &call) { return std::make_unique<agent::ChatService>(state, call); }));
    if (!error.isEmpty() || !rpcServer.listen(&error)) {
        server::WriteServerLog(QStringLiteral(" ServerAgent: 消息服务无法启动：") + error);
        say(stderr, error);
        return 1;
    }
    server::logConnectionTrouble(rpcServer, listening, QStringLiteral(" ServerAgent: "));
    QObject::connect(&rpcServer, &rpc::Server::clientDisconnected, &stateInUse, [&state](const QString &clientId) { agent::forgetClient(state, clientId); });

    QTimer presenceCheck;
    presenceCheck.setInterval(config.presence_check_seconds * 1000);
    QObject::connect(&presenceCheck, &QTimer::timeout, &stateInUse, [&state] { agent::removeStalePresence(state); });
    presenceCheck.start();
    agent::DataCenterThread dataCenter(database, config.data_center_seconds, 50000);

    service::StopSignals stopSignals;
    db::leaveStopSignalsToTheProgram();
    QObject::connect(&stopSignals, &service::StopSignals::stopRequested, &rpcServer, [&rpcServer, &presenceCheck] {
        presenceCheck.stop();
        agent::announceShutdownAndStop(rpcServer);
    });
    QObject::connect(&rpcServer, &rpc::Server::stopped, QCoreApplication::instance(), &QCoreApplication::quit);

    server::WriteServerLog(QStringLiteral(" ServerAgent: 消息服务已启动，端口 %1").arg(rpcServer.port()));
    say(stdout, QStringLiteral("listening on port %1").arg(rpcServer.port()));
    const int status = QCoreApplication::exec();
    server::WriteServerLog(QStringLiteral(" ServerAgent: 消息服务已停止"));
    return status;
}

} // namespace

int main(int argc, char **argv)
{
    server::prepareServerProcess();
    QCoreApplication app(argc, argv);
    return server::runProgram(kIdentity, app.arguments(), serve);
}
