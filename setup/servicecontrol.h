#pragma once

#include "setup/commandrunner.h"

#include <QString>

namespace kt::setup {

// One of the two service programs in the installation folder and the
// systemd unit it registers itself as.
struct ServiceProgram {
    QString program; // file name in the installation folder
    QString unit;    // without ".service"
};

const ServiceProgram &applicationServer(); // KTServer, VORNSERVER
const ServiceProgram &messageServer();     // KTServerAgent, VORNSERVERAGENT

enum class ServiceState { NotInstalled, Stopped, Running, Unknown };

// The text of a service box.
QString serviceStateText(ServiceState state);
QString noSystemdText();

// True when systemd manages this machine: systemctl is on the path and
// /run/systemd/system exists.
bool systemdRunning();

// The services as systemd sees them; every command goes through the runner.
class ServiceControl {
public:
    ServiceControl(CommandRunner &runner, QString folder, bool systemd);

    bool systemd() const { return m_systemd; }
    ServiceState state(const ServiceProgram &service);
    CommandResult start(const ServiceProgram &service);
    CommandResult stop(const ServiceProgram &service);
    // The program registers (or removes) its own unit, reading server.ini of the folder.
    CommandResult install(const ServiceProgram &service);
    CommandResult uninstall(const ServiceProgram &service);

    QString programPath(const ServiceProgram &service) const;
    QString settingsPath() const;

private:
    CommandResult run(const QString &program, const QStringList &arguments);
    CommandResult systemctl(const QString &verb, const ServiceProgram &service);

    CommandRunner &m_runner;
    QString m_folder;
    bool m_systemd;
};

} // namespace kt::setup
