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
#include "platform/service/systemdunit.h"
#include "server/firebirdsignals.h"
#include "server/serverlog.h"
#include "server/viduvazir.h"
#include "server/workerconnections.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <malloc.h>

namespace {

using namespace kt;

constexpr char kServiceName[] = "VORNSERVER";
const QString kServiceDescription = QStringLiteral("企业管理系统应用服务");

struct Options {
    QString config;
    QString user;
    bool install = false;
    bool uninstall = false;
};

int usage()
{
    std::fputs("usage: KTServer [--config FILE]\n"
               "       KTServer -install [--config FILE] [--user USER]\n"
               "       KTServer -uninstall\n",
               stderr);
    return 2;
}

void say(FILE *stream, const QString &text)
{
    std::fprintf(stream, "KTServer: %s\n", text.toUtf8().constData());
    std::fflush(stream);
}

std::optional<Options> parse(QStringList args)
{
    Options o;
    args.removeFirst();
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if ((a == QLatin1String("--config") || a == QLatin1String("--user")) && i + 1 < args.size())
            (a == QLatin1String("--config") ? o.config : o.user) = args.at(++i);
        else if (a == QLatin1String("-install") || a == QLatin1String("--install"))
            o.install = true;
        else if (a == QLatin1String("-uninstall") || a == QLatin1String("--uninstall"))
            o.uninstall = true;
        else
            return std::nullopt;
    }
    if (o.install && o.uninstall)
        return std::nullopt;
    return o;
}

int installService(const Options &o, const QString &iniPath)
{
    service::UnitSpec unit{QLatin1String(kServiceName), kServiceDescription, QCoreApplication::applicationFilePath(),
                           {QStringLiteral("--config"), iniPath}, QFileInfo(iniPath).absolutePath(), o.user};
    QString error;
    if (!service::installUnit(unit, &error)) {
        say(stderr, error);
        return 1;
    }
    say(stdout, QStringLiteral("服务 %1 已安装（%2）").arg(QLatin1String(kServiceName), service::unitDirectory()));
    return 0;
}

int uninstallService()
{
    QString error;
    if (!service::uninstallUnit(QLatin1String(kServiceName), &error)) {
        say(stderr, error);
        return 1;
    }
    say(stdout, QStringLiteral("服务 %1 已卸载").arg(QLatin1String(kServiceName)));
    return 0;
}

rpc::ServerOptions serverOptions(const server::ServerConfig &config, QString *error)
{
    rpc::ServerOptions options;
    options.port = quint16(config.server_port);
    options.workerThreads = config.worker_threads;
    options.tls = {config.tls_certificate, config.tls_private_key};
    if (!config.listen_address.isEmpty() && !options.address.setAddress(config.listen_address))
        *error = QStringLiteral("ListenAddress %1 is not an address").arg(config.listen_address);
    if (config.server_port <= 0 || config.server_port > 65535)
        *error = QStringLiteral("ServerPort %1 is not a port").arg(config.server_port);
    return options;
}

// Calls build and drop result sets of many megabytes. Handing that memory
// back to the system after each call and faulting it in again on the next
// one cost more than the query itself where this was measured, so freed
// memory is kept for the next call (up to a few hundred megabytes).
void keepFreedMemoryForTheNextCall()
{
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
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
    const server::ServerState state{config, server::FileStorage(config.file_root)};

    QString error;
    rpc::Server rpcServer(serverOptions(config, &error));
    rpcServer.addService(contracts::makeVIDuvazirService(
        [&state](const rpc::CallContext &call) {
            server::closeConnectionsWhenThisThreadFinishes();
            return std::make_unique<server::TVIDuvazir>(state, call.peerAddress);
        }));
    if (!error.isEmpty() || !rpcServer.listen(&error)) {
        server::WriteServerLog(QStringLiteral("应用服务无法启动：") + error);
        say(stderr, error);
        return 1;
    }
    QObject::connect(&rpcServer, &rpc::Server::refused, [](const QString &peer, const QString &reason) {
        server::WriteServerLog(QStringLiteral("拒绝了来自 %1 的数据：%2").arg(peer, reason));
    });
    service::StopSignals stopSignals;
    server::leaveStopSignalsToTheServer();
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
    QCoreApplication app(argc, argv);
    const std::optional<Options> options = parse(app.arguments());
    if (!options)
        return usage();
    const QString iniPath = options->config.isEmpty() ? QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("server.ini"))
                                                      : QFileInfo(options->config).absoluteFilePath();
    if (options->install)
        return installService(*options, iniPath);
    if (options->uninstall)
        return uninstallService();
    return serve(iniPath);
}
