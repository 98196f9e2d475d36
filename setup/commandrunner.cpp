#include "setup/commandrunner.h"

#include <QProcess>

namespace kt::setup {

namespace {
// Longer than a service unit's stop timeout, so that a slow stop still ends here.
constexpr int kCommandTimeoutMs = 150'000;
}

CommandResult ProcessRunner::run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    CommandResult result;
    if (!process.waitForStarted()) {
        result.output = process.errorString();
        return result;
    }
    result.started = true;
    if (!process.waitForFinished(kCommandTimeoutMs)) {
        process.kill();
        process.waitForFinished();
    }
    result.output = QString::fromLocal8Bit(process.readAll()).trimmed();
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return result;
}

} // namespace kt::setup
