/*
 * Runs the start-up shared by the server programs. runProgram() reads the arguments, settles which
 * settings file to use, then either installs or removes the systemd unit or calls the caller's
 * serve function with that path. listeningOptions() turns the settings into rpc::ServerOptions,
 * reporting an unusable address, port or certificate through one error string, and
 * logConnectionTrouble() writes the exposure warning and certificate fingerprint and then keeps
 * logging refused connections.
 */
#include "server/programcommands.h"
#include "platform/dataset/localzone.h"
#include "platform/rpc/fingerprint.h"
#include "platform/rpc/server.h"
#include "platform/service/systemdunit.h"
#include "server/serverlog.h"
#include "server/servertls.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace kt::server {

std::optional<CommandLine> parseCommandLine(QStringList args)
{
    CommandLine o;
    // Drops the program's name; the list is a copy, so the caller's stays whole.
    args.removeFirst();
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        // A flag missing its value, as "--config" given last, falls to the final branch and makes
        // the whole line invalid; a repeated flag keeps its last value.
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

int printUsage(const ProgramIdentity &identity)
{
    const QByteArray p = identity.program.toUtf8();
    std::fprintf(stderr,
                 "usage: %s [--config FILE]\n"
                 "       %s -install [--config FILE] [--user USER]\n"
                 "       %s -uninstall\n",
                 p.constData(), p.constData(), p.constData());
    // Exit status 2 marks bad usage, apart from 1 for a failed install, removal or start.
    return 2;
}

QString configPath(const CommandLine &commandLine)
{
    // A relative FILE is made absolute against the current folder, so the unit installed with it
    // still finds the file.
    return commandLine.config.isEmpty() ? QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("server.ini"))
                                        : QFileInfo(commandLine.config).absoluteFilePath();
}

void say(const ProgramIdentity &identity, FILE *stream, const QString &text)
{
    std::fprintf(stream, "%s: %s\n", identity.program.toUtf8().constData(), text.toUtf8().constData());
    std::fflush(stream);
}

int installService(const ProgramIdentity &identity, const CommandLine &commandLine, const QString &iniPath)
{
    service::UnitSpec unit{identity.unitName, identity.description, QCoreApplication::applicationFilePath(),
                           {QStringLiteral("--config"), iniPath}, QFileInfo(iniPath).absolutePath(), commandLine.user};
    QString error;
    if (!service::installUnit(unit, &error)) {
        say(identity, stderr, error);
        return 1;
    }
    say(identity, stdout, QStringLiteral("服务 %1 已安装（%2）").arg(identity.unitName, service::unitDirectory()));
    return 0;
}

int uninstallService(const ProgramIdentity &identity)
{
    QString error;
    if (!service::uninstallUnit(identity.unitName, &error)) {
        say(identity, stderr, error);
        return 1;
    }
    say(identity, stdout, QStringLiteral("服务 %1 已卸载").arg(identity.unitName));
    return 0;
}

rpc::ServerOptions listeningOptions(const ServerConfig &config, int port, const QString &portKey, QString *error)
{
    rpc::ServerOptions options;
    // An out-of-range port such as 70000 wraps here, but the check below still sets *error for it.
    options.port = quint16(port);
    options.workerThreads = config.worker_threads;
    options.maxConnections = config.max_connections;
    options.firstRequestSeconds = config.first_request_seconds;
    options.accessKey = config.access_key.toUtf8();
    if (!config.listen_address.isEmpty() && !options.address.setAddress(config.listen_address))
        *error = QStringLiteral("ListenAddress %1 is not an address").arg(config.listen_address);
    // When both checks fail, only the port's message is kept, as it is written last.
    if (port <= 0 || port > 65535)
        *error = QStringLiteral("%1 %2 is not a port").arg(portKey).arg(port);
    // TLS is only settled once the address and port are usable.
    if (error->isEmpty())
        chooseServerTls(config, options, error);
    return options;
}

QString exposureWarning(const rpc::ServerOptions &options)
{
    // E.g. no access key and Tls=0 on a public address give one warning naming both, joined by
    // "和".
    if (options.address.isLoopback())
        return {};
    QStringList missing;
    if (options.accessKey.isEmpty())
        missing << QStringLiteral("访问密钥（[Server] AccessKey）");
    if (!options.tls.enabled())
        missing << QStringLiteral("TLS（[Server] Tls=0 关闭了它）");
    return missing.isEmpty() ? QString()
                             : QStringLiteral("注意：本服务对其他计算机开放，但未设置") + missing.join(QStringLiteral("和"))
                                   + QStringLiteral("，能连到本端口的任何程序都能调用它");
}

void logConnectionTrouble(rpc::Server &server, const rpc::ServerOptions &options, const QString &logPrefix)
{
    if (const QString warning = exposureWarning(options); !warning.isEmpty())
        WriteServerLog(logPrefix + warning);
    if (const QString fingerprint = server.certificateFingerprint(); !fingerprint.isEmpty())
        WriteServerLog(logPrefix + QStringLiteral("TLS 证书 %1 的 SHA-256 指纹：%2")
                                       .arg(options.tls.certificateFile, rpc::readableFingerprint(fingerprint)));
    // The handlers keep their own copy of logPrefix and, having no context object, run in
    // whichever thread emits the signal; WriteServerLog() takes its own lock.
    QObject::connect(&server, &rpc::Server::refused, [logPrefix](const QString &peer, const QString &reason) {
        WriteServerLog(logPrefix + QStringLiteral("拒绝了来自 %1 的数据：%2").arg(peer, reason));
    });
    QObject::connect(&server, &rpc::Server::turnedAway, [logPrefix](const QString &peer, const QString &reason) {
        WriteServerLog(logPrefix + QStringLiteral("断开了来自 %1 的连接：%2").arg(peer, reason));
    });
}

void prepareServerProcess()
{
    // Only set when absent, so a value already in the environment wins.
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB"))
        qputenv("QT_NO_GLIB", "1");
    dataset::keepLocalZoneLoaded();
}

int runProgram(const ProgramIdentity &identity, const QStringList &arguments, const std::function<int(const QString &iniPath)> &serve)
{
    const std::optional<CommandLine> options = parseCommandLine(arguments);
    if (!options)
        return printUsage(identity);
    const QString iniPath = configPath(*options);
    if (options->install)
        return installService(identity, *options, iniPath);
    if (options->uninstall)
        return uninstallService(identity);
    return serve(iniPath);
}

} // namespace kt::server
