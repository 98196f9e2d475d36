// ktsync — brings the structure of a destination database to that of a
// source database of the system.
//
//   ktsync SOURCE DEST [--dry-run] [--access-key KEY]
//
// SOURCE and DEST are each a Firebird database file, a
// postgresql://user@host:port/name address (the password in the address or
// in PGPASSWORD), or host:port of an application server (KTServer), which
// answers for whichever database it serves. --access-key gives the
// installation's access key to an application server that asks for one
// (KT_ACCESS_KEY in the environment keeps it out of the process list);
// TLS follows the back-end's rule: plain on loopback, encrypted beyond it.
//
// A dry run prints what would be done, statement by statement, and changes
// nothing. A run prints one line per step and stops at the first that fails.
// Exit status: 0 done, 1 failed, 2 a wrong command line.

#include "client/dbsync/structuresync.h"
#include "platform/db/enginesignals.h"
#include "platform/service/stopflag.h"
#include "tools/ktsync/endpoints.h"

#include <QCoreApplication>
#include <cstdio>

namespace {

void say(const QString &text)
{
    std::printf("%s\n", text.toUtf8().constData());
    std::fflush(stdout);
}

int fail(const QString &text, int status = 1)
{
    std::fprintf(stderr, "ktsync: %s\n", text.toUtf8().constData());
    return status;
}

// Thrown out of a run when a stop was requested.
struct Interrupted {};

int usage()
{
    std::fprintf(stderr, "usage: ktsync SOURCE DEST [--dry-run] [--access-key KEY]\n"
                         "       SOURCE, DEST: FILE.fdb | postgresql://USER@HOST:PORT/NAME | HOST:PORT (KTServer)\n");
    return 2;
}

int sync(const QStringList &args)
{
    QStringList endpoints;
    bool dryRun = false;
    QString accessKey = qEnvironmentVariable("KT_ACCESS_KEY");
    for (int i = 0; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--dry-run"))
            dryRun = true;
        else if (args.at(i) == QLatin1String("--access-key") && i + 1 < args.size())
            accessKey = args.at(++i);
        else if (!args.at(i).startsWith(QLatin1String("--")))
            endpoints << args.at(i);
        else
            return usage();
    }
    if (endpoints.size() != 2)
        return usage();

    QString why;
    std::unique_ptr<kt::data::TDA> source = kt::tools::openEndpoint(endpoints.at(0), accessKey, &why);
    if (!source)
        return fail(why);
    std::unique_ptr<kt::data::TDA> destination = kt::tools::openEndpoint(endpoints.at(1), accessKey, &why);
    if (!destination)
        return fail(why);

    kt::dbsync::StructureSync structure(*source, *destination);
    kt::dbsync::SyncPlan plan;
    try {
        plan = structure.plan();
    } catch (const kt::dbsync::CatalogueError &e) {
        return fail(e.message());
    }
    if (dryRun) {
        for (const QString &line : plan.describe())
            say(line);
        say(plan.isEmpty() ? QStringLiteral("表结构相同，无需同步") : QStringLiteral("共 %1 步（未执行）").arg(plan.steps.size()));
        return 0;
    }
    try {
        return structure.run(plan,
                             [](const QString &line) {
                                 say(line);
                                 if (kt::service::stopflag::raised())
                                     throw Interrupted{};
                             })
                   ? 0
                   : 1;
    } catch (const Interrupted &) {
        return fail(QStringLiteral("已中止：其余步骤未执行"));
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // A step is not cut in the middle: a stop request ends the run after the
    // running step (a second one at once).
    kt::service::stopflag::install();
    kt::db::leaveStopSignalsToTheProgram();
    QStringList args = app.arguments();
    args.removeFirst();
    const int status = sync(args);
    return kt::service::stopflag::raised() ? 128 + kt::service::stopflag::raised() : status;
}
