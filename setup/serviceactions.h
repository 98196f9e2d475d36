#pragma once

#include "setup/servicecontrol.h"

#include <QStringList>

namespace kt::setup {

// What the window's buttons do to the two services, in order: the
// application server first, then the message server. Each returns what did
// not succeed (the command and its output), empty when all went well.

// A service that is installed is stopped and started again; one that is not
// registers itself and is started (where systemd runs).
QStringList installOrRestartServices(ServiceControl &services);
// Both stopped, then both started.
QStringList restartServices(ServiceControl &services);
// The running ones stopped, then both removed.
QStringList uninstallServices(ServiceControl &services);

} // namespace kt::setup
