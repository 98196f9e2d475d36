// Copying a table between two Firebird databases with the synchronisation
// tool's table copy (batches read in key order, each saved as a change
// packet) against isql-fb exporting the same rows as INSERT statements and
// re-importing them in one transaction, in the same run.
//
//   bench_dbsync [rows]      default: 200000
//
// Prints a table of times and the ratio (our time / reference time); the
// goal is at most 1.5.

#include "bench/benchtiming.h"
#include "client/data/tda_firebird.h"
#include "client/dbsync/tablecopy.h"
#include "platform/db/connection.h"
#include "platform/db/connectionpool.h"
#include "platform/db/transaction.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

using kt::bench::seconds;

namespace {

const char *kTable = "create table bench (id integer not null primary key, code varchar(20), name varchar(60), "
                     "qty double precision, stamp timestamp, note varchar(200))";

void createDatabase(const QString &file, int rows)
{
    kt::db::ConnectionParams params;
    params.database = file;
    auto c = kt::db::Connection::createDatabase(params);
    auto ddl = c->begin();
    ddl->execute(QString::fromLatin1(kTable));
    ddl->commit();
    if (rows > 0) {
        auto t = c->begin();
        t->execute(QStringLiteral("insert into bench select n, 'C' || lpad(n, 7, '0'), '螺丝钉 ' || mod(n, 977), n * 0.25, "
                                  "dateadd(mod(n, 28) day to timestamp '2024-01-01 09:30:00'), "
                                  "case when mod(n, 5) = 0 then '备注''' || n else null end "
                                  "from (select row_number() over () as n from rdb$types a cross join rdb$types b "
                                  "cross join rdb$types c rows %1)")
                       .arg(rows));
        t->commit();
    }
}

QString scalar(const QString &file, const QString &sql)
{
    kt::data::TDA_FireBird da;
    da.sDBName = file;
    da.Connect();
    const QString value = da.XGetString(sql);
    return value;
}

bool isql(const QStringList &args)
{
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(QStringLiteral("isql-fb"), QStringList{QStringLiteral("-q"), QStringLiteral("-ch"), QStringLiteral("UTF8")} + args);
    p.waitForFinished(-1);
    if (p.exitCode() != 0 || p.exitStatus() != QProcess::NormalExit) {
        std::fprintf(stderr, "isql-fb failed: %s\n", p.readAllStandardError().constData());
        return false;
    }
    return true;
}

void writeFile(const QString &path, const QByteArray &text)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(text);
}

// The rows as INSERT statements, written by isql-fb, then run by isql-fb
// against the destination in one transaction.
bool isqlExportImport(const QString &source, const QString &destination, const QString &scratch)
{
    const QString exportScript = scratch + QStringLiteral("/export.sql");
    const QString rows = scratch + QStringLiteral("/rows.sql");
    QFile::remove(rows);
    writeFile(exportScript, QStringLiteral("set heading off;\nset bail on;\noutput %1;\n"
                                           "select 'insert into bench values (' || id || ',' || "
                                           "coalesce('''' || replace(code, '''', '''''') || '''', 'null') || ',' || "
                                           "coalesce('''' || replace(name, '''', '''''') || '''', 'null') || ',' || "
                                           "coalesce(qty, 'null') || ',' || coalesce('''' || stamp || '''', 'null') || ',' || "
                                           "coalesce('''' || replace(note, '''', '''''') || '''', 'null') || ');' from bench;\n"
                                           "output;\n")
                                .arg(rows)
                                .toUtf8());
    if (!isql({QStringLiteral("-i"), exportScript, source}))
        return false;
    QFile f(rows);
    if (!f.open(QIODevice::Append))
        return false;
    f.write("commit;\n");
    f.close();
    return isql({QStringLiteral("-b"), QStringLiteral("-i"), rows, destination});
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rows = kt::bench::countArgument(argc, argv, 1, 200000);
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("source.fdb"));
    const QString ours = dir.filePath(QStringLiteral("ours.fdb"));
    const QString theirs = dir.filePath(QStringLiteral("isql%1.fdb"));
    createDatabase(source, rows);
    createDatabase(ours, 0);
    kt::db::ConnectionPool::closeIdle();

    const QString sum = QStringLiteral("select count(*) || '/' || sum(id) || '/' || sum(qty) || '/' || count(note) from bench");
    const QString expected = scalar(source, sum);
    kt::db::ConnectionPool::closeIdle();

    // Each figure is the best of two runs, the two sides taking turns; each
    // run starts from an empty destination table.
    constexpr int kRuns = 2;
    double copyTime = 1e300, isqlTime = 1e300;
    bool ok = true;
    for (int run = 0; run < kRuns; ++run) {
        {
            kt::data::TDA_FireBird from, to;
            from.sDBName = source;
            to.sDBName = ours;
            from.Connect(); // attached once, as the signed-in tool would be
            to.Connect();
            to.XRunSql(QStringLiteral("delete from bench"));
            kt::dbsync::TableCopy copy(from, to);
            copyTime = std::min(copyTime, seconds([&] { ok = copy.run({QStringLiteral("bench")}, [](const QString &) {}) && ok; }));
            ok = ok && to.XGetString(sum) == expected;
        }
        // Another process can open the files only when this one has let go of them.
        kt::db::ConnectionPool::closeIdle();
        const QString target = theirs.arg(run);
        createDatabase(target, 0);
        kt::db::ConnectionPool::closeIdle();
        isqlTime = std::min(isqlTime, seconds([&] { ok = isqlExportImport(source, target, dir.path()) && ok; }));
        ok = ok && scalar(target, sum) == expected;
        kt::db::ConnectionPool::closeIdle();
    }
    if (!ok) {
        std::fprintf(stderr, "a copy failed or the copied rows differ from the source (%s)\n", expected.toUtf8().constData());
        return 1;
    }

    std::printf("| %d rows, Firebird → Firebird | ours (s) | reference (s) | ratio |\n|---|---|---|---|\n", rows);
    std::printf("| table copy (2 000-row batches, change packets) vs isql-fb export + re-import | %.3f | %.3f | %.2f |\n", copyTime,
                isqlTime, copyTime / isqlTime);
    return 0;
}
