/*
 * Builds the text of a systemd service unit from a UnitSpec and writes or removes that file in the
 * unit directory, which KT_SYSTEMD_UNIT_DIR can point elsewhere. systemctl daemon-reload, enable
 * and disable run only when that directory is the system's own folder and systemd is running;
 * otherwise only the file changes.
 */
#include "platform/service/systemdunit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>

namespace kt::service {

namespace {

constexpr char kSystemUnitDir[] = "/etc/systemd/system";

// systemd splits ExecStart at blanks, reads C-style escapes inside double
// quotes and expands '%' specifiers and '$' variables.
QString quoted(const QString &argument)
{
    QString text = argument;
    // Backslashes are doubled first, so the backslashes added for quotes on the next line are not
    // doubled again: a"b becomes "a\"b".
    text.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    text.replace(QLatin1Char('"'), QLatin1String("\\\""));
    // Doubling makes systemd expand neither specifiers nor variables: %d$e becomes %%d$$e.
    text.replace(QLatin1Char('%'), QLatin1String("%%"));
    text.replace(QLatin1Char('$'), QLatin1String("$$"));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString unitPath(const QString &name)
{
    return QDir(unitDirectory()).filePath(name + QStringLiteral(".service"));
}

// Only a unit in the system's own folder is known to systemd, and only a
// running systemd can be told about it.
bool systemdManages(const QString &directory)
{
    // cleanPath lets a trailing slash or a "." in the configured directory still match the system
    // folder.
    return QDir::cleanPath(directory) == QLatin1String(kSystemUnitDir) && QFileInfo(QStringLiteral("/run/systemd/system")).isDir();
}

void systemctl(const QStringList &arguments)
{
    // The exit status is not looked at, so a failing systemctl does not make installing or
    // uninstalling fail.
    QProcess::execute(QStringLiteral("systemctl"), arguments);
}

} // namespace

QString unitText(const UnitSpec &unit)
{
    QStringList command{quoted(unit.executable)};
    for (const QString &a : unit.arguments)
        command << quoted(a);
    QString text = QStringLiteral("[Unit]\nDescription=%1\nAfter=network-online.target\nWants=network-online.target\n\n"
                                  "[Service]\nType=simple\nExecStart=%2\n")
                       .arg(unit.description, command.join(QLatin1Char(' ')));
    if (!unit.workingDirectory.isEmpty())
        text += QStringLiteral("WorkingDirectory=%1\n").arg(quoted(unit.workingDirectory));
    if (!unit.user.isEmpty())
        text += QStringLiteral("User=%1\n").arg(unit.user);
    // The program stops cleanly on SIGTERM once its running calls are done.
    text += QStringLiteral("KillSignal=SIGTERM\nTimeoutStopSec=120\nRestart=on-failure\n\n[Install]\nWantedBy=multi-user.target\n");
    return text;
}

QString unitDirectory()
{
    const QString configured = qEnvironmentVariable("KT_SYSTEMD_UNIT_DIR");
    return configured.isEmpty() ? QString::fromLatin1(kSystemUnitDir) : configured;
}

bool installUnit(const UnitSpec &unit, QString *error)
{
    QSaveFile file(unitPath(unit.name));
    // QSaveFile writes to a temporary file and renames it on commit, so an existing unit is either
    // replaced whole or left as it was; a directory that does not exist makes open fail.
    if (!file.open(QIODevice::WriteOnly) || file.write(unitText(unit).toUtf8()) < 0 || !file.commit()) {
        *error = QStringLiteral("%1: %2").arg(file.fileName(), file.errorString());
        return false;
    }
    if (systemdManages(unitDirectory())) {
        systemctl({QStringLiteral("daemon-reload")});
        systemctl({QStringLiteral("enable"), unit.name + QStringLiteral(".service")});
    }
    return true;
}

bool uninstallUnit(const QString &name, QString *error)
{
    const QString path = unitPath(name);
    if (!QFileInfo::exists(path)) {
        *error = QStringLiteral("%1 is not installed (%2)").arg(name, path);
        return false;
    }
    const bool managed = systemdManages(unitDirectory());
    // Decided once, before the file goes: disable --now stops the service while its unit still
    // exists, and daemon-reload runs only after the removal so systemd forgets the unit.
    if (managed)
        systemctl({QStringLiteral("disable"), QStringLiteral("--now"), name + QStringLiteral(".service")});
    if (!QFile::remove(path)) {
        *error = QStringLiteral("%1 cannot be removed").arg(path);
        return false;
    }
    if (managed)
        systemctl({QStringLiteral("daemon-reload")});
    return true;
}

} // namespace kt::service
