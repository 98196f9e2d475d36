// KTServer under faults: killed in the middle of a save, connections that
// drop, bytes that are not ours, a port with nothing behind it.

#include "ktserverprocess.h"

#include "platform/dataset/datapacket.h"
#include "platform/rpc/tests/rawclient.h"

#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>
#include <random>

using namespace kt::server::testing;
using kt::data::DeltaBatch;
using kt::data::TDA_Rem;

namespace {

constexpr int kTables = 12;
constexpr int kRowsPerTable = 2500;

void createTables(TDA_Rem &da)
{
    QString ddl;
    for (int t = 1; t <= kTables; ++t)
        ddl += QStringLiteral("create table f%1 (id integer not null primary key, name varchar(40));\n").arg(t);
    ASSERT_EQ(da.XRunSql(ddl), 1);
}

// Twelve packets that insert ids first … first + kRowsPerTable - 1 into f1 … f12.
DeltaBatch twelveInserts(int first)
{
    using namespace kt::dataset;
    DeltaBatch batch;
    for (int t = 1; t <= kTables; ++t) {
        DeltaPacket delta;
        delta.fields = {{QStringLiteral("ID"), FieldType::Integer, 0}, {QStringLiteral("NAME"), FieldType::String, 40}};
        for (int id = first; id < first + kRowsPerTable; ++id)
            delta.rows.push_back({DeltaKind::Insert, {}, {id, QStringLiteral("行 %1").arg(id)}, {true, true}});
        batch.deltas << encodeDeltaPacket(delta);
        batch.tables << QStringLiteral("f%1").arg(t);
    }
    return batch;
}

// Rows of the range in each table, as "n n n …".
QString rowsPerTable(TDA_Rem &da, int first)
{
    QStringList counts;
    for (int t = 1; t <= kTables; ++t)
        counts << da.XGetString(QStringLiteral("select count(*) from f%1 where id between %2 and %3").arg(t).arg(first).arg(first + kRowsPerTable - 1));
    return counts.join(QLatin1Char(' '));
}

QString allTables(int count)
{
    return QStringList(kTables, QString::number(count)).join(QLatin1Char(' '));
}

// Runs a SaveDelta12 on a thread of its own (the client belongs to that thread).
struct SaveInBackground {
    std::atomic<int> result{0};
    std::atomic<bool> transportError{false};
    std::unique_ptr<QThread> thread;

    SaveInBackground(const ServerProcess &server, const DeltaBatch &batch)
    {
        thread.reset(QThread::create([this, &server, batch] {
            auto da = server.client();
            try {
                result = da->XSaveDelta12(batch);
            } catch (const kt::rpc::TransportError &) {
                transportError = true;
            }
        }));
        thread->start();
    }
    bool finish() { return thread->wait(60000); }
};

} // namespace

TEST(KTServerFaults, KillingTheServerDuringASaveLeavesAllOrNothing)
{
    ServerProcess server;
    ASSERT_TRUE(server.start()) << server.failure().toStdString();
    createTables(*server.client());

    // One undisturbed save tells how long a save takes on this machine.
    QElapsedTimer timer;
    timer.start();
    ASSERT_EQ(server.client()->XSaveDelta12(twelveInserts(0)), 1);
    const qint64 saveMs = qMax<qint64>(timer.elapsed(), 20);
    EXPECT_EQ(rowsPerTable(*server.client(), 0), allTables(kRowsPerTable));

    std::mt19937 rng(20240615);
    int interrupted = 0;
    for (int round = 1; round <= 5; ++round) {
        const int first = round * kRowsPerTable;
        SaveInBackground save(server, twelveInserts(first));
        QThread::msleep(ulong(saveMs / 10 + qint64(rng() % quint32(saveMs * 8 / 10))));
        server.kill9();
        ASSERT_TRUE(save.finish()) << "the client hangs after the server died";
        EXPECT_TRUE(save.transportError || save.result == 1) << "round " << round << ": the client gets an error, not a wrong answer";
        interrupted += save.transportError ? 1 : 0;

        ASSERT_TRUE(server.start()) << server.failure().toStdString();
        const QString counts = rowsPerTable(*server.client(), first);
        EXPECT_TRUE(counts == allTables(0) || counts == allTables(kRowsPerTable)) << "round " << round << ": " << counts.toStdString();
        if (save.result == 1) {
            EXPECT_EQ(counts, allTables(kRowsPerTable)) << "an answered save is kept";
        }
    }
    RecordProperty("interrupted_saves", interrupted);
}

TEST(KTServerFaults, DroppedConnectionsGiveErrors)
{
    ServerProcess server;
    ASSERT_TRUE(server.start()) << server.failure().toStdString();
    auto idle = server.client();
    const quint16 port = server.port();
    server.kill9();
    EXPECT_THROW(idle->XGetString(QStringLiteral("select 1 from rdb$database")), kt::rpc::TransportError);

    // A port with nothing behind it.
    TDA_Rem nowhere;
    nowhere.sHost = QStringLiteral("127.0.0.1");
    nowhere.sPort = QString::number(port);
    EXPECT_FALSE(nowhere.Connect());
    EXPECT_THROW(nowhere.XGetTime(), kt::rpc::TransportError);
    kt::dataset::TClientDataSet ds;
    EXPECT_EQ(nowhere.XGetData(ds, QStringLiteral("select 1 from rdb$database")), -1);
}

TEST(KTServerFaults, ForeignBytesAreRefusedWhileOthersAreServed)
{
    using namespace kt::rpc;
    using namespace kt::rpc::testing;
    ServerProcess server;
    ASSERT_TRUE(server.start()) << server.failure().toStdString();
    auto bystander = server.client();
    const QByteArray request = encodeFrame(encodeMessage(Message{MessageKind::Request, 1, QStringLiteral("VIDuvazir"),
                                                                 QStringLiteral("GetString"), {QStringLiteral("select 1 from rdb$database")}}));
    const struct {
        const char *what;
        QByteArray bytes;
    } cases[] = {
        {"another protocol", QByteArray("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03", 11)},
        {"a size beyond the limit", frameHeader("KTR1", quint32(kMaxMessageSize + 1))},
        {"a body that cannot be read", encodeFrame(QByteArray("\x01\x02\x00\x00\x00\xff\xff\xff\xff", 9))},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(refusalClass(sendRaw(server.port(), c.bytes)), QStringLiteral("EProtocolError")) << c.what;
        EXPECT_EQ(bystander->XGetString(QStringLiteral("select user_name from ss_user")), QStringLiteral("admin")) << c.what;
    }
    sendRaw(server.port(), request.left(request.size() / 2), true); // half a request, then gone
    // Parameters that do not fit the operation are answered with an exception on a connection that stays usable.
    Channel raw;
    raw.setEndpoint(QStringLiteral("127.0.0.1"), server.port());
    EXPECT_THROW(raw.call(QStringLiteral("VIDuvazir"), QStringLiteral("GetString"), {qint32(5)}), RemoteException);
    EXPECT_EQ(raw.call(QStringLiteral("VIDuvazir"), QStringLiteral("GetString"), {QStringLiteral("select user_name from ss_user")}),
              ValueList{QStringLiteral("admin")});
    EXPECT_EQ(bystander->XGetString(QStringLiteral("select user_name from ss_user")), QStringLiteral("admin"));
    EXPECT_EQ(server.log().count(QStringLiteral("拒绝了来自 127.0.0.1 的数据")), 2) << server.log().toStdString();
}

TEST(KTServerFaults, StopsCleanlyOnSigterm)
{
    ServerProcess server;
    ASSERT_TRUE(server.start()) << server.failure().toStdString();
    auto watcher = server.client();
    createTables(*watcher);

    // The save that runs when the stop request comes is finished and answered.
    SaveInBackground save(server, twelveInserts(0));
    const QString saving = QStringLiteral("select count(*) from mon$statements where mon$sql_text starting with 'INSERT INTO \"F'");
    for (int i = 0; i < 500 && watcher->XGetString(saving).toInt() == 0; ++i)
        QThread::msleep(10);
    ASSERT_GT(watcher->XGetString(saving).toInt(), 0) << "the save did not start";
    QElapsedTimer stopping;
    stopping.start();
    EXPECT_EQ(server.terminate(), 0);
    EXPECT_LE(stopping.elapsed(), 5000) << "a stop request is served within five seconds";
    ASSERT_TRUE(save.finish());
    EXPECT_EQ(save.result, 1);
    EXPECT_TRUE(server.log().trimmed().endsWith(QStringLiteral("应用服务已停止")));
    ASSERT_TRUE(server.start());
    EXPECT_EQ(rowsPerTable(*server.client(), 0), allTables(kRowsPerTable));
}
