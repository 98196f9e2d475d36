#pragma once

#include <QString>
#include <QStringList>

namespace kt::setup {

struct CommandResult {
    bool started = false; // false: the program could not be run at all
    int exitCode = -1;
    QString output;       // standard output and standard error together
    QString command;      // what ran, for messages

    bool succeeded() const { return started && exitCode == 0; }
};

// Everything the setup tool runs goes through here: a program and its
// arguments as a list, never a command line for a shell to split.
class CommandRunner {
public:
    virtual ~CommandRunner() = default;
    virtual CommandResult run(const QString &program, const QStringList &arguments) = 0;
};

// Runs the program and waits for it (systemctl stop may wait for a service
// to finish its calls).
class ProcessRunner : public CommandRunner {
public:
    CommandResult run(const QString &program, const QStringList &arguments) override;
};

} // namespace kt::setup
