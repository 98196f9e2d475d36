/*
 * Runs systemctl and the two service programs through a CommandRunner and turns their answers into
 * service states. Every call goes through run, which stamps the result with the command line as
 * one string so a failure can be shown as it was typed. A state query asks systemctl show for
 * LoadState and ActiveState and sorts the answer into four states. start and stop pass a verb and
 * the unit file name to systemctl. install and uninstall run the program from the installation
 * folder; the program registers or removes its own unit. The two ServiceProgram values are
 * function-local statics, built once on first use.
 */
#include "setup/servicecontrol.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace kt::setup {

namespace {
const QString kSystemctl = QStringLiteral("systemctl");

QString unitFile(const ServiceProgram &service)
{
    return service.unit + QStringLiteral(".service");
}

// "Key=value" lines of systemctl show.
QString property(const QString &output, const QString &key)
{
    // The prefix includes '=' so a key is not matched by a longer key that begins with it. Lines
    // are trimmed, so leading blanks or a trailing '\r' do not stop a match, and the value comes
    // back trimmed. A missing key gives an empty string.
    const QString prefix = key + QLatin1Char('=');
    for (const QString &line : output.split(QLatin1Char('\n')))
        if (line.trimmed().startsWith(prefix))
            return line.trimmed().mid(prefix.size());
    return {};
}
} // namespace

const ServiceProgram &applicationServer()
{
    static const ServiceProgram p{QStringLiteral("KTServer"), QStringLiteral("VORNSERVER")};
    return p;
}

const ServiceProgram &messageServer()
{
    static const ServiceProgram p{QStringLiteral("KTServerAgent"), QStringLiteral("VORNSERVERAGENT")};
    return p;
}

QString serviceStateText(ServiceState state)
{
    switch (state) {
    case ServiceState::Running:
        return QStringLiteral("已启动");
    case ServiceState::Stopped:
        return QStringLiteral("未启动");
    case ServiceState::NotInstalled:
        return QStringLiteral("未安装");
    case ServiceState::Unknown:
        break;
    }
    return QStringLiteral("无法查询服务状态");
}

QString noSystemdText()
{
    return QStringLiteral("本机没有 systemd");
}

bool systemdRunning()
{
    // Both checks are needed: a machine can have systemctl on the path and still not be booted
    // with systemd, in which case /run/systemd/system is missing.
    return !QStandardPaths::findExecutable(kSystemctl).isEmpty() && QFileInfo(QStringLiteral("/run/systemd/system")).isDir();
}

ServiceControl::ServiceControl(CommandRunner &runner, QString folder, bool systemd)
    : m_runner(runner), m_folder(std::move(folder)), m_systemd(systemd)
{
}

CommandResult ServiceControl::run(const QString &program, const QStringList &arguments)
{
    CommandResult result = m_runner.run(program, arguments);
    // The parts are joined with spaces and no quoting, for display only, so an argument that holds
    // a space reads as two.
    result.command = (QStringList{program} + arguments).join(QLatin1Char(' '));
    return result;
}

ServiceState ServiceControl::state(const ServiceProgram &service)
{
    const CommandResult r = run(kSystemctl, {QStringLiteral("show"), QStringLiteral("--property=LoadState,ActiveState"), unitFile(service)});
    // A failed query gives Unknown, not NotInstalled, so a systemctl that cannot answer is not
    // taken for a missing unit.
    if (!r.succeeded())
        return ServiceState::Unknown;
    const QString load = property(r.output, QStringLiteral("LoadState"));
    if (load == QLatin1String("not-found"))
        return ServiceState::NotInstalled;
    // Output with no LoadState line is also Unknown.
    if (load.isEmpty())
        return ServiceState::Unknown;
    // Any ActiveState other than "active", such as activating, failed or inactive, counts as
    // Stopped.
    return property(r.output, QStringLiteral("ActiveState")) == QLatin1String("active") ? ServiceState::Running : ServiceState::Stopped;
}

CommandResult ServiceControl::systemctl(const QString &verb, const ServiceProgram &service)
{
    return run(kSystemctl, {verb, unitFile(service)});
}

CommandResult ServiceControl::start(const ServiceProgram &service)
{
    return systemctl(QStringLiteral("start"), service);
}

CommandResult ServiceControl::stop(const ServiceProgram &service)
{
    return systemctl(QStringLiteral("stop"), service);
}

CommandResult ServiceControl::install(const ServiceProgram &service)
{
    // The program gets the absolute path of server.ini, so the unit it registers points to this
    // folder's settings.
    return run(programPath(service), {QStringLiteral("-install"), QStringLiteral("--config"), settingsPath()});
}

CommandResult ServiceControl::uninstall(const ServiceProgram &service)
{
    return run(programPath(service), {QStringLiteral("-uninstall")});
}

QString ServiceControl::programPath(const ServiceProgram &service) const
{
    return QDir(m_folder).absoluteFilePath(service.program);
}

QString ServiceControl::settingsPath() const
{
    return QDir(m_folder).absoluteFilePath(QStringLiteral("server.ini"));
}

} // namespace kt::setup
