// ktsync — brings a destination database of the system to a source
// database: its structure, its metadata, or the contents of whole tables.
//
//   ktsync SOURCE DEST [--dry-run] [--access-key KEY]
//          [--structure] [--metadata] [--copy TABLE[,TABLE…] | --copy-all] [--reverse]
//   ktsync --update FILE DEST [--access-key KEY]
//
// Without --metadata or a copy, the structure is synchronised; with either,
// only what is asked for (--structure adds the structure, run first).
// --metadata synchronises the tables listed in fm_table_sync, the counters,
// numbering rules and version stamp, then the menu (ss_main) and program
// (ss_exe) tables. --copy replaces the rows of the named tables, --copy-all
// of every table of the source, in batches, reporting rows done/total;
// --reverse copies from DEST into SOURCE instead. A stopped or failed copy
// leaves every finished batch saved; copying the table again starts it
// afresh, so no row is there twice.
//
// SOURCE and DEST are each a Firebird database file, a
// postgresql://user@host:port/name address (the password in the address or
// in PGPASSWORD), or host:port of an application server (KTServer), which
// answers for whichever database it serves. --access-key gives the
// installation's access key to an application server that asks for one
// (KT_ACCESS_KEY in the environment keeps it out of the process list);
// TLS follows the back-end's rule: plain on loopback, encrypted beyond it.
//
// --update applies an update file (a Firebird database file of a newer
// version) to DEST as the client's update does: structure, metadata and
// program table, then every client is asked to reload; a file older than
// DEST is refused.
//
// A dry run prints what would be done, statement by statement, and changes
// nothing. A run prints one line per step and stops at the first that fails.
// Exit status: 0 done, 1 failed, 2 a wrong command line.

#include "client/dbsync/metadatasync.h"
#include "client/data/dahelpers.h"
#include "client/dbsync/structuresync.h"
#include "client/dbsync/systemupdate.h"
#include "client/dbsync/tablecopy.h"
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
                         "              [--structure] [--metadata] [--copy TABLE[,TABLE...] | --copy-all] [--reverse]\n"
                         "       ktsync --update FILE DEST [--access-key KEY]\n"
                         "       SOURCE, DEST: FILE.fdb | postgresql://USER@HOST:PORT/NAME | HOST:PORT (KTServer)\n");
    return 2;
}

void sayAndHonourStop(const QString &line)
{
    say(line);
    if (kt::service::stopflag::raised())
        throw Interrupted{};
}

int syncStructure(kt::data::TDA &source, kt::data::TDA &destination, bool dryRun)
{
    kt::dbsync::StructureSync structure(source, destination);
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
        return structure.run(plan, sayAndHonourStop) ? 0 : 1;
    } catch (const Interrupted &) {
        return fail(QStringLiteral("已中止：其余步骤未执行"));
    }
}

int syncMetadata(kt::data::TDA &source, kt::data::TDA &destination)
{
    kt::dbsync::MetadataSync metadata(source, destination);
    try {
        return metadata.run(sayAndHonourStop) && metadata.syncMenu(sayAndHonourStop) && metadata.syncPrograms(sayAndHonourStop) ? 0 : 1;
    } catch (const Interrupted &) {
        return fail(QStringLiteral("已中止：其余步骤未执行"));
    }
}

// A stop request ends the copy between two batches.
int copyTables(kt::data::TDA &source, kt::data::TDA &destination, QStringList tables, bool dryRun)
{
    kt::dbsync::TableCopy copy(source, destination);
    copy.stopRequested = [] { return kt::service::stopflag::raised() != 0; };
    if (tables.isEmpty()) {
        try {
            tables = copy.sourceTables();
        } catch (const kt::dbsync::CatalogueError &e) {
            return fail(e.message());
        }
    }
    if (dryRun) {
        for (const QString &table : tables)
            say(QStringLiteral("复制表：") + table + QStringLiteral("（未执行）"));
        return 0;
    }
    return copy.run(tables, say) ? 0 : 1;
}

int update(const QString &file, const QString &address, const QString &accessKey)
{
    QString why;
    std::unique_ptr<kt::data::TDA> source =
        kt::dbsync::openUpdateFile(file, kt::dbsync::firebirdAdminPassword(kt::data::defaultConnectionIniPath()), &why);
    if (!source)
        return fail(why);
    std::unique_ptr<kt::data::TDA> destination = kt::tools::openEndpoint(address, accessKey, &why);
    if (!destination)
        return fail(why);
    const kt::dbsync::UpdateOutcome outcome = kt::dbsync::applyUpdate(*source, *destination, say);
    if (outcome.result != kt::dbsync::UpdateResult::Updated)
        return fail(outcome.result == kt::dbsync::UpdateResult::Failed ? outcome.message.section(QLatin1Char('\r'), 0, 0)
                                                                       : outcome.message);
    say(outcome.message);
    return 0;
}

int sync(const QStringList &args)
{
    if (args.value(0) == QLatin1String("--update")) {
        QString accessKey = qEnvironmentVariable("KT_ACCESS_KEY");
        QStringList rest = args.mid(1);
        if (const qsizetype key = rest.indexOf(QStringLiteral("--access-key")); key >= 0 && key + 1 < rest.size()) {
            accessKey = rest.at(key + 1);
            rest.remove(key, 2);
        }
        if (rest.size() != 2 || rest.at(0).startsWith(QLatin1String("--")) || rest.at(1).startsWith(QLatin1String("--")))
            return usage();
        return update(rest.at(0), rest.at(1), accessKey);
    }

    QStringList endpoints;
    bool dryRun = false;
    bool structure = false, metadata = false, copy = false, reverse = false;
    QStringList tables; // empty with copy: all of them
    QString accessKey = qEnvironmentVariable("KT_ACCESS_KEY");
    for (int i = 0; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--dry-run"))
            dryRun = true;
        else if (args.at(i) == QLatin1String("--access-key") && i + 1 < args.size())
            accessKey = args.at(++i);
        else if (args.at(i) == QLatin1String("--structure"))
            structure = true;
        else if (args.at(i) == QLatin1String("--metadata"))
            metadata = true;
        else if (args.at(i) == QLatin1String("--copy-all") && !copy)
            copy = true;
        else if (args.at(i) == QLatin1String("--copy") && i + 1 < args.size() && !copy) {
            copy = true;
            tables = args.at(++i).split(QLatin1Char(','), Qt::SkipEmptyParts);
            if (tables.isEmpty())
                return usage();
        } else if (args.at(i) == QLatin1String("--reverse"))
            reverse = true;
        else if (!args.at(i).startsWith(QLatin1String("--")))
            endpoints << args.at(i);
        else
            return usage();
    }
    if (endpoints.size() != 2 || (reverse && !copy))
        return usage();

    QString why;
    std::unique_ptr<kt::data::TDA> source = kt::tools::openEndpoint(endpoints.at(0), accessKey, &why);
    if (!source)
        return fail(why);
    std::unique_ptr<kt::data::TDA> destination = kt::tools::openEndpoint(endpoints.at(1), accessKey, &why);
    if (!destination)
        return fail(why);

    if (!metadata && !copy)
        structure = true;
    if (structure) {
        if (const int status = syncStructure(*source, *destination, dryRun); status != 0 || kt::service::stopflag::raised())
            return status;
    }
    if (metadata && dryRun)
        say(QStringLiteral("同步元数据（未执行）"));
    if (metadata && !dryRun) {
        if (const int status = syncMetadata(*source, *destination); status != 0 || kt::service::stopflag::raised())
            return status;
    }
    if (copy)
        return reverse ? copyTables(*destination, *source, tables, dryRun) : copyTables(*source, *destination, tables, dryRun);
    return 0;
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
