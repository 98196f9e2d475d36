#pragma once

#include <QString>
#include <QStringList>

// A service program's registration with the system's service manager: on
// Linux a systemd unit file. Installing writes the unit (and, when it goes
// to the system's own unit folder while systemd runs, reloads systemd and
// enables the unit); uninstalling undoes that.
namespace kt::service {

struct UnitSpec {
    QString name;            // the unit is name + ".service"
    QString description;
    QString executable;      // absolute path
    QStringList arguments;
    QString workingDirectory;
    QString user;            // empty: the service manager's default
};

// The unit file's text. Arguments are quoted so that blanks, quotes,
// backslashes, '%' and '$' reach the program unchanged.
QString unitText(const UnitSpec &unit);

// KT_SYSTEMD_UNIT_DIR when set, otherwise /etc/systemd/system.
QString unitDirectory();

// False, with the reason, when the unit cannot be written or removed.
bool installUnit(const UnitSpec &unit, QString *error);
bool uninstallUnit(const QString &name, QString *error);

} // namespace kt::service
