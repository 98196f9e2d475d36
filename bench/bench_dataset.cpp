// Client dataset throughput against an in-memory SQLite database doing the
// same work in the same run. Prints one table per row count; the ratio column
// is dataset time / SQLite time (below 1: the dataset is faster).
//
//   bench_dataset [rows ...]      default: 100000 1000000

#include "bench/benchmemory.h"
#include "bench/benchtiming.h"
#include "platform/dataset/clientdataset.h"
#include "platform/dataset/datapacket.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

using namespace kt::dataset;

using kt::bench::Clock;
using kt::bench::seconds;
using kt::bench::secondsSince;

namespace {


// Accepts the three success codes SQLite returns from exec and step (OK, DONE, ROW); any other
// code prints the connection's last error under the given label and ends the process with status
// 1.
void check(int rc, sqlite3 *db, const char *what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "sqlite %s: %s\n", what, sqlite3_errmsg(db));
        std::exit(1);
    }
}

// Runs the SQL text with no row callback; a failure stops the run through check, with the SQL
// itself as the label.
void exec(sqlite3 *db, const char *sql)
{
    check(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), db, sql);
}

// One generated source row, fed unchanged to both the dataset and SQLite so they do the same work.
struct Row {
    int id;
    std::string code;
    std::string name;
    double qty;
    long long amount; // in 1/10000
    long long stamp;  // ms since epoch
};

// The fixed seed 42 gives every run and both engines the same n rows; ids run 1 to n in order,
// which the look-ups below rely on.
std::vector<Row> makeRows(int n)
{
    std::mt19937 rng(42);
    std::vector<Row> rows;
    rows.reserve(size_t(n));
    static const char *names[] = {"螺丝钉", "六角螺栓", "垫圈", "Bearing 6204", "轴承座", "Gear wheel", "弹簧", "铜套"};
    for (int i = 0; i < n; ++i) {
        char code[16];
        // The code is "C" plus the random number padded to seven digits: 42 gives "C0000042", nine
        // bytes with the terminator, well inside the buffer.
        std::snprintf(code, sizeof code, "C%07d", int(rng() % 10000000));
        // A braced initializer list evaluates left to right, so the rng() calls for name word,
        // name number, qty, amount and stamp always come in this order and the rows stay
        // reproducible.
        rows.push_back({i + 1, code, std::string(names[rng() % 8]) + " " + std::to_string(rng() % 1000),
                        double(rng() % 100000) / 100.0, (long long)(rng() % 100000000),
                        1700000000000LL + (long long)(rng() % 100000000)});
    }
    return rows;
}

// One table line; rates are work divided by seconds, so both engines are credited with the same
// work count.
struct Result {
    const char *operation;
    double work;      // units of work (rows or look-ups)
    double dataset;   // seconds
    double sqlite;    // seconds
};

struct Sizes {
    double packet;      // bytes of the data packet
    double serialized;  // bytes of the serialized SQLite database
    double datasetHeap; // heap the dataset holds after appending (change log merged)
    double sqliteHeap;  // heap the in-memory SQLite database holds after inserting
};

// Time ratios below 1 favour the dataset: 100000 rows appended in 0.5 s against 1.0 s print 200000
// and 100000 units/s and ratio 0.50. Size lines divide totals by n to give bytes per row.
void printTable(int n, const std::vector<Result> &results, const Sizes &sizes)
{
    std::printf("\n| %d rows | dataset (units/s) | SQLite (units/s) | ratio dataset/SQLite time |\n", n);
    std::printf("|---|---:|---:|---:|\n");
    for (const Result &r : results)
        std::printf("| %s | %.0f | %.0f | %.2f |\n", r.operation, r.work / r.dataset, r.work / r.sqlite, r.dataset / r.sqlite);
    std::printf("\n| %d rows, bytes per row | dataset | SQLite | ratio dataset/SQLite |\n|---|---:|---:|---:|\n", n);
    std::printf("| data packet vs serialized database | %.1f | %.1f | %.2f |\n", sizes.packet / n, sizes.serialized / n,
                sizes.packet / sizes.serialized);
    std::printf("| heap held after appending (change log merged) | %.1f | %.1f | %.2f |\n", sizes.datasetHeap / n,
                sizes.sqliteHeap / n, sizes.datasetHeap / sizes.sqliteHeap);
}

// Builds both stores from one row set, times the same operations on each, and compares their
// answers at the end.
void run(int n)
{
    const std::vector<Row> rows = makeRows(n);
    std::vector<Result> results;
    // At a million rows or more only 200 look-ups are timed, else 1000.
    const int lookups = n >= 1000000 ? 200 : 1000;
    std::mt19937 rng(7);
    std::vector<int> targets;
    // Targets come from a second fixed seed and fall in 1..n, so each should be found once by both
    // engines.
    for (int i = 0; i < lookups; ++i)
        targets.push_back(int(rng() % unsigned(n)) + 1);

    // ------------------------------------------------ the dataset
    const long long heapBeforeDataset = kt::bench::heapInUse();
    TClientDataSet ds;
    ds.fieldDefs() = {{QStringLiteral("id"), FieldType::Integer},     {QStringLiteral("code"), FieldType::String, 20},
                      {QStringLiteral("name"), FieldType::String, 60}, {QStringLiteral("qty"), FieldType::Float},
                      {QStringLiteral("amount"), FieldType::Currency}, {QStringLiteral("stamp"), FieldType::DateTime}};
    // Field definitions must be complete before the dataset is created, and fieldByName only finds
    // fields after it.
    ds.createDataSet();
    TField *fId = ds.fieldByName(QStringLiteral("id")), *fCode = ds.fieldByName(QStringLiteral("code")),
           *fName = ds.fieldByName(QStringLiteral("name")), *fQty = ds.fieldByName(QStringLiteral("qty")),
           *fAmount = ds.fieldByName(QStringLiteral("amount")), *fStamp = ds.fieldByName(QStringLiteral("stamp"));
    // The timing includes merging the change log, so the appended rows count as base data rather
    // than pending changes.
    const double dsAppend = seconds([&] {
        for (const Row &r : rows) {
            ds.append();
            fId->setValue(r.id);
            fCode->setValue(QString::fromLatin1(r.code.c_str()));
            fName->setValue(QString::fromUtf8(r.name.c_str()));
            fQty->setValue(r.qty);
            // Amounts are held in 1/10000 units: 12345 becomes 1.2345.
            fAmount->setValue(double(r.amount) / 10000.0);
            fStamp->setValue(double(r.stamp) / 86400000.0 + 25569.0); // a day count, as scripts pass date-times
            ds.post();
        }
        ds.mergeChangeLog();
    });
    // The rows vector was built before the first heap reading, so the difference counts only what
    // the dataset allocated.
    const long long datasetHeap = kt::bench::heapInUse() - heapBeforeDataset;
    long found = 0;
    const double dsLocate = seconds([&] {
        for (int t : targets)
            found += ds.locate(QStringLiteral("id"), t) ? 1 : 0;
    });
    int dsFiltered = 0;
    // Enabling the filter, counting and disabling it are all timed. In text order "C4999999"
    // passes the code test, while "C5000000" fails because "C5" is its prefix and sorts first.
    const double dsFilter = seconds([&] {
        ds.setFilter(QStringLiteral("qty > 500 and code < 'C5'"));
        ds.setFiltered(true);
        dsFiltered = ds.recordCount();
        ds.setFiltered(false);
    });
    long long checksum = 0;
    // The id sum is the same in any order, n(n+1)/2, e.g. 5000050000 for 100000 rows, so it checks
    // that the walk saw every row once, not the sort order.
    const double dsSort = seconds([&] {
        ds.setIndexFieldNames(QStringLiteral("name;id"));
        for (ds.first(); !ds.eof(); ds.next())
            checksum += fId->asInteger();
        ds.setIndexFieldNames(QString());
    });
    // Change 10% of the rows, delete 1%, insert 1%; then extract the delta.
    const int changes = n / 10;
    for (int i = 0; i < changes; ++i) {
        // Record numbers cycle with stride 7 through 1..n - n/100 - 1; for n = 100000 the modulus
        // is 98999 and i = 2 gives record 15.
        ds.setRecNo(1 + int(size_t(i) * 7 % size_t(n - n / 100 - 1)));
        ds.edit();
        fQty->setValue(fQty->asFloat() + 1);
        ds.post();
    }
    for (int i = 0; i < n / 100; ++i) {
        ds.setRecNo(ds.recordCount() - i);
        ds.deleteRecord();
    }
    for (int i = 0; i < n / 100; ++i) {
        ds.append();
        fId->setValue(n + i + 1);
        fCode->setValue(QStringLiteral("NEW"));
        ds.post();
    }
    QByteArray delta;
    const double dsDelta = seconds([&] { delta = ds.delta(); });
    // The change count is read before cancelUpdates discards the edits; the decode check below
    // expects exactly the n appended rows in the packet.
    const int changedRows = ds.changeCount();
    ds.cancelUpdates();
    QByteArray packet;
    const double dsEncode = seconds([&] { packet = ds.data(); });
    TClientDataSet loaded;
    const double dsDecode = seconds([&] { loaded.setData(packet); });
    if (loaded.recordCount() != n)
        std::fprintf(stderr, "decode lost rows\n");

    // ------------------------------------------------ SQLite in memory
    const long long heapBeforeSqlite = kt::bench::heapInUse();
    sqlite3 *db = nullptr;
    sqlite3_open(":memory:", &db);
    // The changed column, 0 by default, is set later to mark the rows the delta query reads.
    exec(db, "create table t(id integer, code text, name text, qty real, amount integer, stamp integer, changed integer default 0)");
    sqlite3_stmt *ins = nullptr;
    check(sqlite3_prepare_v2(db, "insert into t(id,code,name,qty,amount,stamp) values(?,?,?,?,?,?)", -1, &ins, nullptr), db, "prepare");
    // All inserts share one transaction and one prepared statement, reset after each step;
    // SQLITE_STATIC is enough because the row strings outlive every step.
    const double sqAppend = seconds([&] {
        exec(db, "begin");
        for (const Row &r : rows) {
            sqlite3_bind_int(ins, 1, r.id);
            sqlite3_bind_text(ins, 2, r.code.c_str(), int(r.code.size()), SQLITE_STATIC);
            sqlite3_bind_text(ins, 3, r.name.c_str(), int(r.name.size()), SQLITE_STATIC);
            sqlite3_bind_double(ins, 4, r.qty);
            sqlite3_bind_int64(ins, 5, r.amount);
            sqlite3_bind_int64(ins, 6, r.stamp);
            check(sqlite3_step(ins), db, "insert");
            sqlite3_reset(ins);
        }
        exec(db, "commit");
    });
    sqlite3_finalize(ins);
    // Read after the insert statement is finalized, so its memory is left out of SQLite's heap
    // figure.
    const long long sqliteHeap = kt::bench::heapInUse() - heapBeforeSqlite;
    sqlite3_stmt *find = nullptr;
    // The table has no index on id, so each look-up scans it, matching the dataset's scanning
    // locate.
    sqlite3_prepare_v2(db, "select rowid from t where id=? limit 1", -1, &find, nullptr);
    long sqFound = 0;
    const double sqLocate = seconds([&] {
        for (int t : targets) {
            sqlite3_bind_int(find, 1, t);
            if (sqlite3_step(find) == SQLITE_ROW)
                ++sqFound;
            sqlite3_reset(find);
        }
    });
    sqlite3_finalize(find);
    int sqFiltered = 0;
    // Preparing the statement is inside the timed part, as setting the filter is on the dataset
    // side.
    const double sqFilter = seconds([&] {
        sqlite3_stmt *s = nullptr;
        sqlite3_prepare_v2(db, "select count(*) from t where qty > 500 and code < 'C5'", -1, &s, nullptr);
        if (sqlite3_step(s) == SQLITE_ROW)
            sqFiltered = sqlite3_column_int(s, 0);
        sqlite3_finalize(s);
    });
    long long sqChecksum = 0;
    const double sqSort = seconds([&] {
        sqlite3_stmt *s = nullptr;
        sqlite3_prepare_v2(db, "select id from t order by name, id", -1, &s, nullptr);
        while (sqlite3_step(s) == SQLITE_ROW)
            sqChecksum += sqlite3_column_int(s, 0);
        sqlite3_finalize(s);
    });
    // Marks every tenth row plus those above n - n/50: for 100000 rows that is 10000 + 2000 minus
    // 200 overlapping, 11800 rows.
    exec(db, ("update t set changed=1 where rowid % 10 = 0 or rowid > " + std::to_string(n - n / 50)).c_str());
    long changedBytes = 0;
    const double sqDelta = seconds([&] {
        sqlite3_stmt *s = nullptr;
        sqlite3_prepare_v2(db, "select id,code,name,qty,amount,stamp from t where changed=1", -1, &s, nullptr);
        while (sqlite3_step(s) == SQLITE_ROW)
            for (int c = 0; c < 6; ++c)
                changedBytes += sqlite3_column_bytes(s, c);
        sqlite3_finalize(s);
    });
    sqlite3_int64 serializedSize = 0;
    unsigned char *serialized = nullptr;
    // Flags 0 make SQLite return a fresh copy of the database, owned here and freed after the
    // decode.
    const double sqEncode = seconds([&] { serialized = sqlite3_serialize(db, "main", &serializedSize, 0); });
    const double sqDecode = seconds([&] {
        sqlite3 *copy = nullptr;
        sqlite3_open(":memory:", &copy);
        // FREEONCLOSE hands the buffer to the copy, so it gets its own duplicate and the
        // serialized image survives until sqlite3_free.
        unsigned char *buffer = static_cast<unsigned char *>(sqlite3_malloc64(sqlite3_uint64(serializedSize)));
        std::memcpy(buffer, serialized, size_t(serializedSize));
        sqlite3_deserialize(copy, "main", buffer, serializedSize, serializedSize,
                            SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_RESIZEABLE);
        sqlite3_stmt *s = nullptr;
        // Reading every row makes decode comparable to setData, which rebuilds all rows; the sum
        // shows something was read.
        sqlite3_prepare_v2(copy, "select id,code,name,qty,amount,stamp from t", -1, &s, nullptr);
        long long sum = 0;
        while (sqlite3_step(s) == SQLITE_ROW) {
            sum += sqlite3_column_int(s, 0);
            sum += sqlite3_column_bytes(s, 1) + sqlite3_column_bytes(s, 2);
        }
        sqlite3_finalize(s);
        sqlite3_close(copy);
        if (sum == 0)
            std::fprintf(stderr, "nothing read\n");
    });
    sqlite3_free(serialized);
    sqlite3_close(db);

    // A mismatch is only reported; the exit status stays 0.
    if (found != sqFound || dsFiltered != sqFiltered || checksum != sqChecksum)
        std::fprintf(stderr, "results differ: found %ld/%ld filtered %d/%d checksum %lld/%lld\n", found, sqFound,
                     dsFiltered, sqFiltered, checksum, sqChecksum);

    results.push_back({"append rows", double(n), dsAppend, sqAppend});
    results.push_back({"locate by id (scan)", double(lookups), dsLocate, sqLocate});
    results.push_back({"filter, count visible rows", double(n), dsFilter, sqFilter});
    results.push_back({"sort by index, walk all rows", double(n), dsSort, sqSort});
    results.push_back({"change log extraction (delta)", double(changedRows), dsDelta, sqDelta});
    results.push_back({"packet encode (rows)", double(n), dsEncode, sqEncode});
    results.push_back({"packet decode (rows)", double(n), dsDecode, sqDecode});
    printTable(n, results, {double(packet.size()), double(serializedSize), double(datasetHeap), double(sqliteHeap)});
    std::printf("\n(delta: %d changed rows, %lld bytes; SQLite read %ld bytes of changed rows)\n", changedRows,
                (long long)delta.size(), changedBytes);
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    // With no arguments two sizes are run, each printing its own tables.
    if (sizes.empty())
        sizes = {100000, 1000000};
    for (int n : sizes)
        run(n);
    return 0;
}
