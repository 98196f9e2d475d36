/*
 * Runs the setup window's three service actions over both services, application server first, then
 * message server. Each action carries on past a failed command and returns one text per failure,
 * the command and its output; an empty list means every command succeeded.
 */
#include "setup/serviceactions.h"

namespace kt::setup {

namespace {

const ServiceProgram *const kBoth[] = {&applicationServer(), &messageServer()};

void record(const CommandResult &result, QStringList *failures)
{
    if (!result.succeeded())
        failures->append(result.output.isEmpty() ? result.command : result.command + QLatin1Char('\n') + result.output);
}

void installOrRestart(ServiceControl &services, const ServiceProgram &service, QStringList *failures)
{
    // Without systemd the state cannot be asked, so the service counts as not installed and the
    // install step always runs; an installed service, running or stopped, is only stopped here and
    // started below.
    const ServiceState state = services.systemd() ? services.state(service) : ServiceState::NotInstalled;
    if (state == ServiceState::Running || state == ServiceState::Stopped) {
        record(services.stop(service), failures);
    } else {
        // The program writes its own unit for the server.ini just saved.
        const CommandResult installed = services.install(service);
        record(installed, failures);
        if (!installed.succeeded())
            return;
    }
    if (services.systemd())
        record(services.start(service), failures);
}

} // namespace

QStringList installOrRestartServices(ServiceControl &services)
{
    QStringList failures;
    for (const ServiceProgram *s : kBoth)
        installOrRestart(services, *s, &failures);
    return failures;
}

QStringList restartServices(ServiceControl &services)
{
    if (!services.systemd())
        return {noSystemdText()};
    QStringList failures;
    // Both are stopped before either starts again.
    for (const ServiceProgram *s : kBoth)
        record(services.stop(*s), &failures);
    for (const ServiceProgram *s : kBoth)
        record(services.start(*s), &failures);
    return failures;
}

QStringList uninstallServices(ServiceControl &services)
{
    QStringList failures;
    if (services.systemd())
        for (const ServiceProgram *s : kBoth)
            if (services.state(*s) == ServiceState::Running)
                record(services.stop(*s), &failures);
    // Removal runs for both services even without systemd and even when a stop above failed.
    for (const ServiceProgram *s : kBoth)
        record(services.uninstall(*s), &failures);
    return failures;
}

} // namespace kt::setup
