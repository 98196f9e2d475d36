// PostgreSQL read and write paths of the ODBC driver against plain PostgreSQL
// clients in the same run, on a server of its own: a whole-table query
// against psql's \copy of the same query (a process of its own, timed whole,
// and again with its start-up taken off), and a delta of new rows applied by
// the provider against one prepared insert run per row through libpq.
//
//   bench_odbc [--quick]      rows / delta rows: 100000 / 10000 (quick: 10000 / 1000)
//
// Prints a table of times and ratios (our time / reference time).

#include "bench/benchtiming.h"
#include "platform/dataset/clientdataset.h"
#include "platform/db/connection.h"
#include "platform/db/provider.h"
#include "platform/db/testsupport/postgresserver.h"
#include "platform/db/transaction.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QProcess>

#include <libpq-fe.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

using kt::bench::Clock;
using kt::bench::seconds;
using kt::bench::secondsSince;

namespace {

constexpr int kRuns = 5;

const char *kColumns = "(id integer not null primary key, code varchar(40) not null, name varchar(200) not null, "
                       "qty double precision, price numeric(18,4), stamp timestamp, note varchar(200))";
const char *kRead = "select id, code, name, qty, price, stamp, note from bench_items";

// Rows of the table, made by the server itself: Chinese names, a note on
// every fifth row and nothing on the others.
QString fillSql(int rows)
{
    return QStringLiteral("insert into bench_items select g, 'C' || lpad(g::text, 7, '0'), '螺丝钉 规格 M' || (g % 977) || ' 镀锌 五金配件', "
                          "g * 0.25, round((g % 10000) * 1.2345, 4), timestamp '2024-01-01 09:30' + (g % 365) * interval '1 day', "
                          "case when g % 5 = 0 then '备注：客户要求加急发货 ' || g end from generate_series(1, %1) g")
        .arg(rows);
}

void run(kt::db::Connection &connection, const QString &sql)
{
    auto t = connection.begin();
    t->execute(sql);
    t->commit();
}

QString firstRow(kt::db::Connection &connection, const QString &sql)
{
    auto t = connection.begin();
    const kt::dataset::DataPacket packet = t->query(sql);
    t->commit();
    QStringList values;
    for (const QVariant &v : packet.rows.at(0))
        values << v.toString();
    return values.join(QLatin1Char(' '));
}

// psql as a whole process, signed in by password over TCP like our connection.
class Psql {
public:
    Psql(const kt::db::testing::PostgresServer &server, const QString &database)
    {
        const QString folder = kt::db::testing::PostgresServer::binaries();
        m_program = !folder.isEmpty() && QFile::exists(folder + QStringLiteral("/psql")) ? folder + QStringLiteral("/psql")
                                                                                          : QStringLiteral("psql");
        m_arguments = {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                       QStringLiteral("-h"), server.host(), QStringLiteral("-p"), QString::number(server.port()),
                       QStringLiteral("-U"), server.user(), QStringLiteral("-d"), database, QStringLiteral("-c")};
        m_environment = QProcessEnvironment::systemEnvironment();
        m_environment.insert(QStringLiteral("PGPASSWORD"), server.password());
    }

    // The time from starting psql with the command to its end.
    double seconds(const QString &command) const
    {
        QProcess p;
        p.setProcessEnvironment(m_environment);
        p.setStandardOutputFile(QProcess::nullDevice());
        const auto start = Clock::now();
        p.start(m_program, m_arguments + QStringList{command});
        p.waitForFinished(-1);
        const double elapsed = secondsSince(start);
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            std::fprintf(stderr, "psql failed: %s\n", p.readAllStandardError().constData());
        return elapsed;
    }

private:
    QString m_program;
    QStringList m_arguments;
    QProcessEnvironment m_environment;
};

// The table read through our driver: into a data packet, and optionally on
// into a client dataset. The connection is open already, as a signed-in
// client's would be; the rows outlive the timing, as a form keeps them.
double ourRead(kt::db::Connection &connection, int rows, bool intoDataSet)
{
    qsizetype got = 0;
    kt::dataset::DataPacket packet;
    kt::dataset::TClientDataSet ds;
    const double elapsed = seconds([&] {
        auto t = connection.begin(kt::db::TransactionOptions{true});
        packet = t->query(QString::fromLatin1(kRead));
        t->commit();
        got = qsizetype(packet.rows.size());
        if (intoDataSet) {
            ds.setData(std::move(packet));
            got = ds.recordCount();
        }
    });
    if (got != rows)
        std::fprintf(stderr, "read %lld rows instead of %d\n", qlonglong(got), rows);
    return elapsed;
}

// A new row as a plain program would hold it before inserting it.
struct NewRow {
    int id;
    std::string code, name;
    double qty;
    qint64 priceUnits; // ten-thousandths
    int year, month, day, hour, minute, second;
    std::optional<std::string> note;
};

std::vector<NewRow> newRows(int count)
{
    std::vector<NewRow> rows;
    for (int i = 1; i <= count; ++i) {
        const QDate date = QDate(2024, 1, 1).addDays(i % 365);
        NewRow r{i, "N" + std::to_string(i), "新到货 螺母 规格 M" + std::to_string(i % 977) + " 不锈钢", i * 0.5,
                 qint64(i % 10000) * 12345, date.year(), date.month(), date.day(), 8, i % 60, i % 60, std::nullopt};
        if (i % 5 == 0)
            r.note = "备注：仓库二号 " + std::to_string(i);
        rows.push_back(std::move(r));
    }
    return rows;
}

// The rows as a delta of inserts, made the way a form makes one: an empty
// query result in a client dataset, rows appended to it.
kt::dataset::DeltaPacket insertDelta(kt::db::Connection &connection, const std::vector<NewRow> &rows)
{
    kt::dataset::TClientDataSet ds;
    {
        auto t = connection.begin();
        ds.setData(t->query(QStringLiteral("select * from bench_new where 1=0")));
        t->commit();
    }
    for (const NewRow &r : rows) {
        ds.append();
        ds.field(0)->setValue(r.id);
        ds.field(1)->setValue(QString::fromStdString(r.code));
        ds.field(2)->setValue(QString::fromStdString(r.name));
        ds.field(3)->setValue(r.qty);
        ds.field(4)->setValue(double(r.priceUnits) / 10000.0);
        ds.field(5)->setValue(QDateTime(QDate(r.year, r.month, r.day), QTime(r.hour, r.minute, r.second)));
        ds.field(6)->setValue(r.note ? QVariant(QString::fromStdString(*r.note)) : QVariant());
        ds.post();
    }
    return ds.deltaPacket();
}

double ourInsert(kt::db::Connection &connection, const kt::dataset::DeltaPacket &delta)
{
    return seconds([&] {
        auto t = connection.begin();
        const kt::db::ApplyResult result = kt::db::applyDelta(*t, QStringLiteral("bench_new"), delta);
        if (!result.ok())
            std::fprintf(stderr, "applyDelta failed: %s\n", qPrintable(result.error->message));
        t->commit();
    });
}

// A libpq connection, made before the timing starts as ours is.
struct PlainConnection {
    explicit PlainConnection(const kt::db::ConnectionParams &params)
    {
        const QByteArray host = params.host.toUtf8(), port = QByteArray::number(params.port), db = params.database.toUtf8(),
                         user = params.user.toUtf8(), password = params.password.toUtf8();
        const char *keys[] = {"host", "port", "dbname", "user", "password", nullptr};
        const char *values[] = {host.constData(), port.constData(), db.constData(), user.constData(), password.constData(), nullptr};
        pg = PQconnectdbParams(keys, values, 0);
        if (PQstatus(pg) != CONNECTION_OK)
            std::fprintf(stderr, "libpq: %s\n", PQerrorMessage(pg));
    }
    ~PlainConnection() { PQfinish(pg); }
    void expect(PGresult *result, ExecStatusType status) const
    {
        if (PQresultStatus(result) != status)
            std::fprintf(stderr, "libpq: %s\n", PQerrorMessage(pg));
        PQclear(result);
    }
    PGconn *pg = nullptr;
};

// One insert prepared once and executed per row with its values bound as
// text parameters, in one transaction.
double plainInsert(const PlainConnection &plain, const std::vector<NewRow> &rows)
{
    PGconn *pg = plain.pg;
    const auto start = Clock::now();
    plain.expect(PQexec(pg, "begin"), PGRES_COMMAND_OK);
    plain.expect(PQprepare(pg, "ins", "insert into bench_new (id, code, name, qty, price, stamp, note) values ($1,$2,$3,$4,$5,$6,$7)",
                           7, nullptr),
                 PGRES_COMMAND_OK);
    char id[16], qty[32], price[32], stamp[32];
    for (const NewRow &r : rows) {
        std::snprintf(id, sizeof id, "%d", r.id);
        std::snprintf(qty, sizeof qty, "%.17g", r.qty);
        std::snprintf(price, sizeof price, "%lld.%04lld", r.priceUnits / 10000, r.priceUnits % 10000);
        std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d", r.year, r.month, r.day, r.hour, r.minute, r.second);
        const char *values[7] = {id, r.code.c_str(), r.name.c_str(), qty, price, stamp, r.note ? r.note->c_str() : nullptr};
        plain.expect(PQexecPrepared(pg, "ins", 7, values, nullptr, nullptr, 0), PGRES_COMMAND_OK);
    }
    plain.expect(PQexec(pg, "deallocate ins"), PGRES_COMMAND_OK);
    plain.expect(PQexec(pg, "commit"), PGRES_COMMAND_OK);
    return secondsSince(start);
}

void printRow(const QString &operation, double ours, double reference)
{
    std::printf("| %s | %.3f | %.3f | %.2f |\n", qPrintable(operation), ours, reference, ours / reference);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
    const int rows = quick ? 10000 : 100000;
    const int deltaRows = quick ? 1000 : 10000;

    kt::db::testing::PostgresServer server;
    if (!server.start()) {
        std::fprintf(stderr, "no PostgreSQL server: %s\n", qPrintable(server.failure()));
        return 1;
    }
    const kt::db::ConnectionParams params = server.createDatabase(QStringLiteral("bench"));
    auto connection = kt::db::Connection::open(params);
    run(*connection, QStringLiteral("create table bench_items %1").arg(QString::fromLatin1(kColumns)));
    run(*connection, QStringLiteral("create table bench_new %1").arg(QString::fromLatin1(kColumns)));
    run(*connection, fillSql(rows));
    const Psql psql(server, params.database);
    psql.seconds(QStringLiteral("vacuum analyze bench_items")); // hint bits and statistics settled before timing

    // Reading: each figure the best of the runs, the sides taking turns.
    const QString copy = QStringLiteral("\\copy (%1) to '/dev/null'").arg(QString::fromLatin1(kRead));
    double packet = 1e9, dataSet = 1e9, copyWhole = 1e9, startUp = 1e9;
    for (int i = 0; i < kRuns; ++i) {
        packet = std::min(packet, ourRead(*connection, rows, false));
        copyWhole = std::min(copyWhole, psql.seconds(copy));
        dataSet = std::min(dataSet, ourRead(*connection, rows, true));
        startUp = std::min(startUp, psql.seconds(QStringLiteral("select 1")));
    }
    const double copyAlone = copyWhole - startUp;

    // Writing: the same new rows into an emptied table by each side.
    const std::vector<NewRow> fresh = newRows(deltaRows);
    const kt::dataset::DeltaPacket delta = insertDelta(*connection, fresh);
    const PlainConnection plain(params);
    const QString check = QStringLiteral("select count(*), sum(id), sum(length(code) + length(name)), sum(qty), sum(price), "
                                         "max(stamp), count(note), sum(length(note)) from bench_new");
    QString ourCheck, plainCheck;
    double apply = 1e9, prepared = 1e9;
    for (int i = 0; i < kRuns; ++i) {
        run(*connection, QStringLiteral("truncate table bench_new"));
        apply = std::min(apply, ourInsert(*connection, delta));
        ourCheck = firstRow(*connection, check);
        run(*connection, QStringLiteral("truncate table bench_new"));
        prepared = std::min(prepared, plainInsert(plain, fresh));
        plainCheck = firstRow(*connection, check);
    }
    if (ourCheck != plainCheck || !ourCheck.startsWith(QString::number(deltaRows) + QLatin1Char(' ')))
        std::fprintf(stderr, "the inserted rows differ:\n  ours:  %s\n  libpq: %s\n", qPrintable(ourCheck), qPrintable(plainCheck));
    connection.reset();

    std::printf("best of %d runs; psql start-up and sign-in (psql -c 'select 1', whole process): %.3f s\n\n", kRuns, startUp);
    std::printf("| operation | ours (s) | reference (s) | ratio |\n|---|---:|---:|---:|\n");
    printRow(QStringLiteral("%1-row query into a DataPacket vs psql \\copy to /dev/null, whole process").arg(rows), packet, copyWhole);
    printRow(QStringLiteral("same vs psql \\copy with psql's start-up subtracted"), packet, copyAlone);
    printRow(QStringLiteral("%1-row query into a TClientDataSet (setData) vs psql \\copy, whole process").arg(rows), dataSet, copyWhole);
    printRow(QStringLiteral("same vs psql \\copy with psql's start-up subtracted"), dataSet, copyAlone);
    printRow(QStringLiteral("%1-row insert delta (applyDelta + commit) vs libpq prepared insert per row (PQexecPrepared) + commit")
                 .arg(deltaRows),
             apply, prepared);
    return 0;
}
