// KTServer under faults: killed in the middle of a save, connections that
// drop, bytes that are not ours, a port with nothing behind it.

#include "firebirdserverprocess.h"
#include "ktserverprocess.h"

#include "platform/dataset/clientdataset.h"
#include "platform/dataset/datapacket.h"
#include "platform/rpc/tests/rawclient.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <QThread>
#include <gtest/gtest.h>
#include <random>
#include <zlib.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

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

// Takes numbers from a counter on a thread of its own until the server goes
// away; the numbers it was given are kept.
struct CountInBackground {
    std::atomic<bool> done{false};
    QList<int> numbers;
    std::unique_ptr<QThread> thread;

    explicit CountInBackground(const ServerProcess &server)
    {
        thread.reset(QThread::create([this, &server] {
            auto da = server.client();
            try {
                for (;;) {
                    const int n = da->XGetMaxNumber(0, QStringLiteral("kill_cnt"), QStringLiteral("id"), 1);
                    if (n <= 0)
                        break;
                    numbers << n;
                }
            } catch (const std::exception &) {
            }
            done = true;
        }));
        thread->start();
    }
    bool finish() { return thread->wait(60000); }
};

TEST(KTServerFaults, KillingTheServerDuringASaveLeavesAllOrNothing)
{
    ServerProcess server;
    ASSERT_TRUE(server.start()) << server.failure().toStdString();
    createTables(*server.client());
    ASSERT_EQ(server.client()->XRunSql(QStringLiteral("insert into ss_number (table_name, field_name, max_number) values ('kill_cnt', 'id', 1)")), 1);

    // One undisturbed save tells how long a save takes on this machine.
    QElapsedTimer timer;
    timer.start();
    ASSERT_EQ(server.client()->XSaveDelta12(twelveInserts(0)), 1);
    const qint64 saveMs = qMax<qint64>(timer.elapsed(), 20);
    EXPECT_EQ(rowsPerTable(*server.client(), 0), allTables(kRowsPerTable));

    // KT_KILL_ROUNDS runs more rounds than the usual five (the robustness run asks for 100).
    const int rounds = qMax(1, qEnvironmentVariableIntValue("KT_KILL_ROUNDS") > 0 ? qEnvironmentVariableIntValue("KT_KILL_ROUNDS") : 5);
    std::mt19937 rng(20240615);
    int interrupted = 0, partial = 0;
    QList<int> handedOut;
    for (int round = 1; round <= rounds; ++round) {
        const int first = round * kRowsPerTable;
        SaveInBackground save(server, twelveInserts(first));
        CountInBackground counter(server);
        QThread::msleep(ulong(saveMs / 10 + qint64(rng() % quint32(saveMs * 8 / 10))));
        server.kill9();
        ASSERT_TRUE(save.finish()) << "the client hangs after the server died";
        ASSERT_TRUE(counter.finish());
        EXPECT_TRUE(save.transportError || save.result == 1) << "round " << round << ": the client gets an error, not a wrong answer";
        interrupted += save.transportError ? 1 : 0;
        handedOut += counter.numbers;

        ASSERT_TRUE(server.start()) << server.failure().toStdString();
        const QString counts = rowsPerTable(*server.client(), first);
        const bool whole = counts == allTables(0) || counts == allTables(kRowsPerTable);
        partial += whole ? 0 : 1;
        EXPECT_TRUE(whole) << "round " << round << ": " << counts.toStdString();
        if (save.result == 1) {
            EXPECT_EQ(counts, allTables(kRowsPerTable)) << "an answered save is kept";
        }
    }
    // A number handed out before a kill is never handed out again.
    handedOut << server.client()->XGetMaxNumber(0, QStringLiteral("kill_cnt"), QStringLiteral("id"), 1);
    const QSet<int> distinct(handedOut.begin(), handedOut.end());
    EXPECT_EQ(distinct.size(), handedOut.size()) << "repeated counter numbers";
    RecordProperty("rounds", rounds);
    RecordProperty("interrupted_saves", interrupted);
    RecordProperty("partial_documents", partial);
    RecordProperty("numbers_handed_out", int(handedOut.size()));
    RecordProperty("repeated_numbers", int(handedOut.size() - distinct.size()));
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
        EXPECT_EQ(bystander->XGetString(QStringLiteral("select user_name from ss_user where employee_number = 1")), QStringLiteral("admin")) << c.what;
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

namespace {

// A delta packet of `rows` inserted rows of `fields` integer fields, all null:
// one byte of kind and a bit per field on the wire, built byte by byte so that
// the test never holds the values it describes.
QByteArray nullInsertsPacket(int fields, int rows)
{
    using namespace kt::dataset;
    DeltaPacket empty;
    for (int i = 0; i < fields; ++i)
        empty.fields.append(FieldDef{QStringLiteral("f%1").arg(i), FieldType::Integer, 0});
    QByteArray bytes = encodeDeltaPacket(empty);
    bytes.chop(4 + 1); // the checksum and the row count 0
    for (quint64 v = quint64(rows); ; v >>= 7) {
        bytes.append(char(v >= 0x80 ? (quint8(v) | 0x80) : quint8(v)));
        if (v < 0x80)
            break;
    }
    const QByteArray row = char(DeltaKind::Insert) + QByteArray((fields + 7) / 8, char(0xFF));
    bytes.reserve(bytes.size() + rows * row.size() + 4);
    for (int r = 0; r < rows; ++r)
        bytes.append(row);
    const quint32 crc = quint32(::crc32(::crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef *>(bytes.constData()), uInt(bytes.size())));
    for (int i = 0; i < 4; ++i)
        bytes.append(char(quint8(crc >> (8 * i))));
    return bytes;
}

qint64 residentKiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

} // namespace

TEST(KTServerFaults, PacketsThatAskForTooMuchMemoryAreRefusedAndTheOthersServed)
{
    ServerProcess server;
    ASSERT_TRUE(server.start()) << server.failure().toStdString();
    auto attacker = server.client();
    auto bystander = server.client();
    createTables(*bystander);
    const struct {
        const char *what;
        int fields, rows;
        const char *logged;
    } packets[] = {
        // 65 535 fields: 8 KiB a row on the wire, 2 MiB a row in memory.
        {"65 535 declared fields", 65535, 1000, "Packet declares 65535 fields"},
        // Under the field limit, but 4 000 000 values.
        {"too many values", 4000, 1000, "Packet holds 1000 rows of 4000 fields"},
    };
    for (const auto &p : packets) {
        SCOPED_TRACE(p.what);
        const QByteArray bytes = nullInsertsPacket(p.fields, p.rows);
        EXPECT_EQ(attacker->XSaveDelta(DeltaBatch{{bytes}, {QStringLiteral("f1")}, {}}), -1);
        EXPECT_TRUE(server.log().contains(QString::fromUtf8(p.logged))) << server.log().toStdString();
        EXPECT_LT(residentKiB(server.pid()), 200 * 1024);
        EXPECT_EQ(bystander->XGetString(QStringLiteral("select count(*) from f1")), QStringLiteral("0"));
    }
    // A packet within the limits is saved as before.
    EXPECT_EQ(bystander->XSaveDelta(DeltaBatch{{twelveInserts(0).deltas.first()}, {QStringLiteral("f1")}, {}}), 1);
    EXPECT_EQ(bystander->XGetString(QStringLiteral("select count(*) from f1")), QString::number(kRowsPerTable));
}

TEST(KTServerFaults, AFloodOfSilentConnectionsIsTurnedAwayWhileClientsAreServed)
{
    ServerProcess server(QStringLiteral("MaxConnections=500\r\nFirstRequestSeconds=2\r\n"));
    ASSERT_TRUE(server.start()) << server.failure().toStdString();
    auto bystander = server.client();
    ASSERT_EQ(bystander->XGetString(QStringLiteral("select user_name from ss_user")), QStringLiteral("admin"));

    // 10 000 connections that never send a byte, opened without waiting for them.
    std::vector<int> silent;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(server.port());
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    for (int i = 0; i < 10000; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        ASSERT_GE(fd, 0) << "socket " << i;
        ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address);
        silent.push_back(fd);
        if (i % 1000 == 999)
            EXPECT_EQ(bystander->XGetString(QStringLiteral("select user_name from ss_user")), QStringLiteral("admin")) << "after " << i + 1;
    }
    EXPECT_TRUE(server.running());
    EXPECT_LT(residentKiB(server.pid()), 200 * 1024);
    EXPECT_EQ(bystander->XGetString(QStringLiteral("select count(*) from ss_user")), QStringLiteral("2")) << "admin and the purchaser";

    // Once the silent ones have had their two seconds, a new client gets in.
    QElapsedTimer clock;
    clock.start();
    QString answer;
    while (clock.elapsed() < 30000 && answer.isEmpty()) {
        TDA_Rem newcomer;
        newcomer.sHost = QStringLiteral("127.0.0.1");
        newcomer.sPort = QString::number(server.port());
        try {
            if (newcomer.Connect())
                answer = newcomer.XGetString(QStringLiteral("select user_name from ss_user"));
        } catch (const std::exception &) {
            // turned away while the silent ones still fill the server
        }
        if (answer.isEmpty())
            QThread::msleep(200);
    }
    EXPECT_EQ(answer, QStringLiteral("admin"));
    for (const int fd : silent)
        ::close(fd);
    const QString log = server.log();
    EXPECT_TRUE(log.contains(QStringLiteral("connections are open already"))) << log.left(2000).toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("no request within 2 seconds"))) << log.left(2000).toStdString();
    EXPECT_LT(residentKiB(server.pid()), 200 * 1024);
}

TEST(KTServerFaults, TwoServersOnOneDatabaseServeAsOne)
{
    // The server keeps nothing between calls, so a balancer in front may send
    // a company's clients to either of two servers on its one database.
    QString why;
    if (!FirebirdServerProcess::available(&why))
        GTEST_SKIP() << why.toStdString();
    const QString password = QStringLiteral("scale-secret");
    FirebirdServerProcess firebird(QStringLiteral("ktscale"), templateDatabase(), password);
    ASSERT_TRUE(firebird.start()) << firebird.failure().toStdString();
    const DatabaseServer database{firebird.host(), QStringLiteral("ktscale"), firebird.user(), password};
    ServerProcess first(database), second(database);
    ASSERT_TRUE(first.start()) << first.failure().toStdString();
    ASSERT_TRUE(second.start()) << second.failure().toStdString();
    createTables(*first.client());

    // Counters: clients of both servers at once never get the same number.
    ASSERT_EQ(first.client()->XRunSql(QStringLiteral("insert into ss_number (table_name, field_name, max_number) values ('scale_cnt', 'id', 1)")), 1);
    QList<int> numbers[4];
    std::vector<std::unique_ptr<QThread>> takers;
    for (int t = 0; t < 4; ++t) {
        const ServerProcess &server = t % 2 ? second : first;
        takers.emplace_back(QThread::create([&server, &taken = numbers[t]] {
            auto da = server.client();
            for (int i = 0; i < 200; ++i)
                taken << da->XGetMaxNumber(0, QStringLiteral("scale_cnt"), QStringLiteral("id"), 1);
        }));
        takers.back()->start();
    }
    QList<int> all;
    for (int t = 0; t < 4; ++t) {
        ASSERT_TRUE(takers[size_t(t)]->wait(60000));
        all += numbers[t];
    }
    EXPECT_EQ(QSet<int>(all.begin(), all.end()).size(), 800);
    EXPECT_FALSE(all.contains(-1));

    // A save through one is read through the other.
    auto a = first.client();
    auto b = second.client();
    ASSERT_EQ(a->XSaveDelta12(twelveInserts(0)), 1);
    EXPECT_EQ(rowsPerTable(*b, 0), allTables(kRowsPerTable));

    // Two users change the same row through different servers: the second is refused.
    kt::dataset::TClientDataSet mine, theirs;
    ASSERT_EQ(a->XGetData(mine, QStringLiteral("select * from f1 where id = 7")), 1);
    ASSERT_EQ(b->XGetData(theirs, QStringLiteral("select * from f1 where id = 7")), 1);
    for (auto *row : {&mine, &theirs}) {
        row->edit();
        row->field(1)->setValue(row == &mine ? QStringLiteral("mine") : QStringLiteral("theirs"));
        row->post();
    }
    EXPECT_EQ(a->XSaveDelta(DeltaBatch{{mine.delta()}, {QStringLiteral("f1")}, {}}), 1);
    EXPECT_EQ(b->XSaveDelta(DeltaBatch{{theirs.delta()}, {QStringLiteral("f1")}, {}}), -1);
    EXPECT_EQ(b->XGetString(QStringLiteral("select name from f1 where id = 7")), QStringLiteral("mine"));
}
