// Firebird read and write paths of the data-access layer against plain use of
// the Firebird client API in the same run, with isql-fb as an outside
// reference for reading.
//
//   bench_firebird [rows] [delta_rows]      default: 100000 10000
//
// Prints a table of times and ratios (our time / reference time).

#include "bench/benchtiming.h"
#include "client/data/tda_firebird.h"
#include "client/foundation/messages.h"
#include "platform/dataset/clientdataset.h"
#include "platform/db/connection.h"
#include "platform/db/connectionpool.h"
#include "platform/db/transaction.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <firebird/Interface.h>
#include <ibase.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>


using kt::bench::Clock;
using kt::bench::seconds;
using kt::bench::secondsSince;

namespace {


// The six-column table both sides read; plainRead and plainInsert copy values at fixed column
// positions, so they depend on this column order, and note is the only column the fill leaves
// null.
const char *kTable = "create table bench (id integer not null primary key, code varchar(20), name varchar(60), "
                     "qty double precision, stamp timestamp, note varchar(200))";

// An attachment made with nothing but the client API, detached at the end.
struct PlainAttachment {
    // Takes the master, a status wrapper and the util interface, then attaches with a parameter
    // block. The status wrapper is the throwing kind, so a failed attach or any later failed call
    // throws instead of returning an error code.
    explicit PlainAttachment(const QString &file)
        : master(Firebird::fb_get_master_interface()), status(master->getStatus()), util(master->getUtilInterface())
    {
        Firebird::IXpbBuilder *dpb = util->getXpbBuilder(&status, Firebird::IXpbBuilder::DPB, nullptr, 0);
        // Only the user name and character set go into the block; UTF8 makes varchar columns
        // arrive as UTF-8 bytes, matching the Chinese text in the rows.
        dpb->insertString(&status, isc_dpb_user_name, "SYSDBA");
        dpb->insertString(&status, isc_dpb_lc_ctype, "UTF8");
        const QByteArray path = file.toUtf8();
        // The path bytes and the block buffer are only read during this call, which is why the
        // block is disposed right after it.
        attachment = master->getDispatcher()->attachDatabase(&status, path.constData(), dpb->getBufferLength(&status), dpb->getBuffer(&status));
        dpb->dispose();
    }
    // Detaches first and disposes the status last, since detach still reports through that status.
    ~PlainAttachment()
    {
        attachment->detach(&status);
        status.dispose();
    }
    Firebird::IMaster *master;
    Firebird::ThrowStatusWrapper status;
    Firebird::IUtil *util;
    Firebird::IAttachment *attachment = nullptr;
};

// One row as a plain program would keep it; the timestamp stays in Firebird's own encoding, so no
// date conversion is counted on this side.
struct PlainRow {
    int id;
    std::string code;
    std::string name;
    double qty;
    ISC_TIMESTAMP stamp;
    std::string note;
};

// Reads the table with nothing but the client API into plain vectors; the
// time counted starts after attaching, as the pooled connection of the
// data-access layer is attached already.
double plainRead(const QString &file, std::vector<PlainRow> &rows)
{
    using namespace Firebird;
    PlainAttachment plain(file);
    ThrowStatusWrapper &status = plain.status;
    IAttachment *att = plain.attachment;
    // Timing starts after the attach in the constructor and stops before the detach in the
    // destructor, which runs only after the return.
    const auto start = Clock::now();
    ITransaction *tra = att->startTransaction(&status, 0, nullptr);
    // Dialect 3; prefetching the metadata lets getOutputMetadata answer without another server
    // round trip.
    IStatement *stmt = att->prepare(&status, tra, 0, "select id, code, name, qty, stamp, note from bench", 3,
                                    IStatement::PREPARE_PREFETCH_METADATA);
    IMessageMetadata *meta = stmt->getOutputMetadata(&status);
    std::vector<unsigned> offsets, nulls;
    for (unsigned i = 0; i < meta->getCount(&status); ++i) {
        offsets.push_back(meta->getOffset(&status, i));
        nulls.push_back(meta->getNullOffset(&status, i));
    }
    // One message buffer, sized by the metadata and reused for every fetched row.
    std::vector<unsigned char> buffer(meta->getMessageLength(&status));
    IResultSet *rs = stmt->openCursor(&status, tra, nullptr, nullptr, meta, 0);
    // A varchar in the message is a 2-byte length followed by that many bytes, so "C0000001" is
    // read as n = 8 and then 8 bytes.
    auto varchar = [&](int i) {
        unsigned short n;
        std::memcpy(&n, buffer.data() + offsets[i], 2);
        return std::string(reinterpret_cast<const char *>(buffer.data() + offsets[i] + 2), n);
    };
    // fetchNext fills the buffer and returns RESULT_OK for each row, and something else once the
    // cursor is exhausted.
    while (rs->fetchNext(&status, buffer.data()) == IStatus::RESULT_OK) {
        PlainRow r;
        // The 4 and 8 byte copies match the integer and double precision columns of kTable.
        std::memcpy(&r.id, buffer.data() + offsets[0], 4);
        r.code = varchar(1);
        r.name = varchar(2);
        std::memcpy(&r.qty, buffer.data() + offsets[3], 8);
        std::memcpy(&r.stamp, buffer.data() + offsets[4], sizeof r.stamp);
        r.note = varchar(5);
        rows.push_back(std::move(r));
    }
    // Closing, releasing, freeing and committing all stay inside the timed span, as the layer's
    // read also finishes its transaction.
    rs->close(&status);
    meta->release();
    stmt->free(&status);
    tra->commit(&status);
    const double elapsed = secondsSince(start);
    return elapsed;
}

// Inserts the rows with one prepared, parameterised insert in one
// transaction; timed from after attaching.
double plainInsert(const QString &file, int from, int count)
{
    using namespace Firebird;
    PlainAttachment plain(file);
    ThrowStatusWrapper &status = plain.status;
    IUtil *util = plain.util;
    IAttachment *att = plain.attachment;
    const auto start = Clock::now();
    ITransaction *tra = att->startTransaction(&status, 0, nullptr);
    // The note column is left out, so every row inserted here has a null note.
    IStatement *stmt = att->prepare(&status, tra, 0, "insert into bench (id, code, name, qty, stamp) values (?,?,?,?,?)", 3,
                                    IStatement::PREPARE_PREFETCH_METADATA);
    IMessageMetadata *meta = stmt->getInputMetadata(&status);
    // Zero-filled, so every null indicator reads as not null and stays so, since only the value
    // areas are written below.
    std::vector<unsigned char> buffer(meta->getMessageLength(&status), 0);
    const unsigned o0 = meta->getOffset(&status, 0), o1 = meta->getOffset(&status, 1), o2 = meta->getOffset(&status, 2),
                   o3 = meta->getOffset(&status, 3), o4 = meta->getOffset(&status, 4);
    for (int i = from; i < from + count; ++i) {
        std::memcpy(buffer.data() + o0, &i, 4);
        // Lengths are byte counts of the UTF-8 text: "新行 7" is 3 + 3 + 1 + 1 = 8 bytes.
        const std::string code = "D" + std::to_string(i), name = "新行 " + std::to_string(i);
        const unsigned short cl = (unsigned short)code.size(), nl = (unsigned short)name.size();
        std::memcpy(buffer.data() + o1, &cl, 2);
        std::memcpy(buffer.data() + o1 + 2, code.data(), cl);
        std::memcpy(buffer.data() + o2, &nl, 2);
        std::memcpy(buffer.data() + o2 + 2, name.data(), nl);
        const double q = i * 0.5;
        std::memcpy(buffer.data() + o3, &q, 8);
        // The day stays in January: with i = 100001, 100001 % 28 = 13, giving 14 January, always
        // at 08:00.
        ISC_TIMESTAMP ts{util->encodeDate(2024, 1, 1 + i % 28), util->encodeTime(8, 0, 0, 0)};
        std::memcpy(buffer.data() + o4, &ts, sizeof ts);
        // The prepared statement runs once per row with the same input message; all rows share one
        // transaction and one commit.
        stmt->execute(&status, tra, meta, buffer.data(), nullptr, nullptr);
    }
    meta->release();
    stmt->free(&status);
    tra->commit(&status);
    const double elapsed = secondsSince(start);
    return elapsed;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int deltaRows = argc > 2 ? std::atoi(argv[2]) : 10000;
    QTemporaryDir dir;
    kt::db::ConnectionParams params;
    params.database = dir.filePath(QStringLiteral("bench.fdb"));
    {
        auto c = kt::db::Connection::createDatabase(params);
        auto ddl = c->begin();
        ddl->execute(QString::fromLatin1(kTable));
        ddl->commit();
        auto t = c->begin();
        // Untimed fill through the layer in one transaction; only rows whose id is a multiple of
        // five get a note, so row 5 has one and row 6 is null.
        for (int i = 1; i <= rows; ++i)
            t->execute(QStringLiteral("insert into bench values (?,?,?,?,?,?)"),
                       {i, QStringLiteral("C%1").arg(i, 7, 10, QLatin1Char('0')), QStringLiteral("螺丝钉 %1").arg(i % 977),
                        i * 0.25, QDateTime(QDate(2024, 1, 1 + i % 28), QTime(9, 30)), i % 5 ? QVariant() : QVariant(QStringLiteral("备注"))});
        t->commit();
    }
    // Releases the attachment used for the fill before the timed work starts.
    kt::db::ConnectionPool::closeIdle();

    kt::data::TDA_FireBird da;
    da.sDBName = params.database;
    da.Connect(); // attach once, as a signed-in client would have

    // Each figure is the best of three runs, the two sides taking turns.
    constexpr int kRuns = 3;
    // Large starting values so the first std::min of each figure always takes the measured time.
    double ours = 1e9, bare = 1e9, isql = 1e9, save = 1e9, inserts = 1e9;
    QTemporaryDir scratch;
    // The statement isql-fb runs, written once to a file it reads with -i.
    const QString script = scratch.filePath(QStringLiteral("read.sql"));
    {
        QFile f(script);
        f.open(QIODevice::WriteOnly);
        f.write("select id, code, name, qty, stamp, note from bench;\n");
    }
    // Each run uses two fresh id blocks, one for the save path and one for plain inserts, so the
    // primary key never repeats: with 100000 rows and 10000 delta rows, run 0 saves 100001–110000
    // and inserts 110001–120000, and run 1 starts at 120001.
    int nextId = rows + 1;
    for (int run = 0; run < kRuns; ++run) {
        kt::dataset::TClientDataSet ds;
        int got = 0;
        ours = std::min(ours, seconds([&] { got = da.XGetData(ds, QStringLiteral("select id, code, name, qty, stamp, note from bench")); }));
        std::vector<PlainRow> plain;
        // Reserved ahead so vector growth is not part of the plain timing.
        plain.reserve(size_t(rows));
        bare = std::min(bare, plainRead(params.database, plain));
        // XGetData reports success as 1; only row counts are compared, not values.
        if (got != 1 || ds.recordCount() != int(plain.size()))
            std::fprintf(stderr, "row counts differ: %d / %zu\n", ds.recordCount(), plain.size());
        // Another process can open the file only when this one has let go of it.
        kt::db::ConnectionPool::closeIdle();
        // Timed as a whole process, start-up, attach and output included.
        isql = std::min(isql, seconds([&] {
            QProcess p;
            p.setStandardOutputFile(QProcess::nullDevice());
            p.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-ch"), QStringLiteral("UTF8"),
                                                QStringLiteral("-i"), script, params.database});
            p.waitForFinished(-1);
            if (p.exitCode() != 0)
                std::fprintf(stderr, "isql-fb failed: %s\n", p.readAllStandardError().constData());
        }));
        // Attaches again, untimed, after closeIdle let go of the file for isql-fb.
        da.Connect();

        // Writing: a delta of new rows through the save path against plain inserts.
        kt::dataset::TClientDataSet fresh;
        // The where 1=0 query gives an empty dataset with the table's columns, so field(0) to
        // field(4) follow the select's column order.
        da.XGetData(fresh, QStringLiteral("select id, code, name, qty, stamp from bench where 1=0"));
        for (int i = 0; i < deltaRows; ++i) {
            const int id = nextId + i;
            fresh.append();
            fresh.field(0)->setValue(id);
            fresh.field(1)->setValue(QStringLiteral("D%1").arg(id));
            fresh.field(2)->setValue(QStringLiteral("新行 %1").arg(id));
            fresh.field(3)->setValue(id * 0.5);
            // The day here comes from the 0-based loop index, while plainInsert takes it from the
            // id, so the two sides may write different stamps for their rows.
            fresh.field(4)->setValue(QDateTime(QDate(2024, 1, 1 + i % 28), QTime(8, 0)));
            fresh.post();
        }
        nextId += deltaRows;
        // Deltas and table names are matched by position in the batch.
        kt::data::DeltaBatch batch;
        batch.deltas = {fresh.delta()};
        batch.tables = {QStringLiteral("bench")};
        int saved = 0;
        // Only the save is timed; building the dataset and its delta above is not.
        save = std::min(save, seconds([&] { saved = da.XSaveDelta(batch); }));
        if (saved != 1)
            std::fprintf(stderr, "the delta save failed\n");
        // nextId was already moved past the saved block, so these ids follow it directly.
        inserts = std::min(inserts, plainInsert(params.database, nextId, deltaRows));
        nextId += deltaRows;
    }

    std::printf("| operation | ours (s) | reference (s) | ratio |\n|---|---:|---:|---:|\n");
    std::printf("| %d-row query into a client dataset (TDA_FireBird) vs bare API into vectors | %.3f | %.3f | %.2f |\n",
                rows, ours, bare, ours / bare);
    std::printf("| same query vs isql-fb (whole process, output discarded) | %.3f | %.3f | %.2f |\n", ours, isql, ours / isql);
    std::printf("| %d-row delta save (XSaveDelta) vs prepared parameterised inserts | %.3f | %.3f | %.2f |\n", deltaRows,
                save, inserts, save / inserts);
    return 0;
}
