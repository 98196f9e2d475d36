/*
 * Fakes systemd and the service programs in memory for the setup tests. run records every call and
 * answers from failing first. It then handles systemctl show, start and stop against the units
 * table. After a successful run, which may be a real one, -install adds the program's unit and
 * -uninstall removes it. changes replays the record as text and leaves out the status queries.
 */
#include "recordingrunner.h"

#include <QFileInfo>

namespace kt::setup::testing {

namespace {
QString describe(const QStringList &call)
{
    QStringList shown = call;
    // Only the program's file name is kept, so the keys in failing and the expected commands do
    // not depend on the temporary folder. The arguments stay in full.
    shown.first() = QFileInfo(shown.first()).fileName();
    return shown.join(QLatin1Char(' '));
}

QString unitOf(const QString &name)
{
    // chopped(8) drops ".service", which is eight characters long.
    return name.endsWith(QLatin1String(".service")) ? name.chopped(8) : name;
}

// The unit each service program registers.
QString unitOfProgram(const QString &program)
{
    const QString name = QFileInfo(program).fileName();
    // Any program other than KTServer is taken to be the agent.
    return name == QLatin1String("KTServer") ? QStringLiteral("VORNSERVER") : QStringLiteral("VORNSERVERAGENT");
}
} // namespace

CommandResult RecordingRunner::run(const QString &program, const QStringList &arguments)
{
    const QStringList call = QStringList{program} + arguments;
    m_calls << call;
    if (auto it = failing.constFind(describe(call)); it != failing.constEnd())
        return *it;
    CommandResult ok{true, 0, {}, {}};
    if (program == QLatin1String("systemctl")) {
        const QString unit = unitOf(arguments.last());
        if (arguments.first() == QLatin1String("show"))
            ok.output = units.contains(unit) ? QStringLiteral("LoadState=loaded\nActiveState=%1").arg(units.value(unit))
                                             : QStringLiteral("LoadState=not-found\nActiveState=inactive");
        else if (!units.contains(unit))
            return {true, 5, QStringLiteral("Unit %1.service not found.").arg(unit), {}};
        else
            units[unit] = arguments.first() == QLatin1String("start") ? QStringLiteral("active") : QStringLiteral("inactive");
        return ok;
    }
    // Without runPrograms, the service programs always succeed.
    if (runPrograms)
        ok = ProcessRunner().run(program, arguments);
    if (ok.succeeded() && arguments.first() == QLatin1String("-install"))
        units.insert(unitOfProgram(program), QStringLiteral("inactive"));
    if (ok.succeeded() && arguments.first() == QLatin1String("-uninstall"))
        units.remove(unitOfProgram(program));
    return ok;
}

QStringList RecordingRunner::changes() const
{
    QStringList out;
    for (const QStringList &call : m_calls)
        if (!(call.first() == QLatin1String("systemctl") && call.value(1) == QLatin1String("show")))
            out << describe(call);
    return out;
}

} // namespace kt::setup::testing
