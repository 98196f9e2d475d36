#pragma once

#include "setup/commandrunner.h"

#include <QHash>
#include <QList>

namespace kt::setup::testing {

// Stands in for systemd and the service programs: every command is recorded,
// systemctl is answered from the units it knows, and the programs' -install
// and -uninstall register and remove a unit. With runPrograms set the service
// programs themselves run as well.
class RecordingRunner : public CommandRunner {
public:
    CommandResult run(const QString &program, const QStringList &arguments) override;

    // Every command that changes something, as "program arguments" (the
    // program by its file name): the status queries are left out.
    QStringList changes() const;

    QHash<QString, QString> units; // unit name (without ".service") → "active" or "inactive"
    bool runPrograms = false;
    QHash<QString, CommandResult> failing; // "program arguments" → the answer

private:
    QList<QStringList> m_calls;
};

} // namespace kt::setup::testing
