// The application server against direct database access in the same run:
// a large query through KTServer and TDA_Rem against the same query through
// TDA_FireBird on the same file, the round trip of GetTime on loopback, and
// number reservations from several clients at once. The round trip is set
// against a bare TCP exchange of the same sizes, and the server's peak
// resident memory against the size of the packet it answered: whole, above
// what it held after a one-row answer, and above what it held once the
// engine had read the table into its page cache.
//
//   bench_server [rows] [clients] [reservations_per_client]   default: 100000 8 500
//
// The embedded engine lets one process at a time have the file, so the
// direct runs come before the server takes the file and after it has let
// it go.

#include "bench/benchecho.h"
#include "bench/benchmemory.h"
#include "bench/benchtiming.h"
#include "common/contracts/viduvazir.h"
#include "common/contracts/wiretypes.h"
#include "client/data/tda_firebird.h"
#include "client/data/tda_rem.h"
#include "platform/dataset/clientdataset.h"
#include "platform/dataset/localzone.h"
#include "platform/db/connection.h"
#include "platform/db/connectionpool.h"
#include "platform/db/transaction.h"
#include "platform/rpc/frame.h"
#include "platform/rpc/message.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <mutex>
#include <sched.h>


using kt::bench::Clock;
using kt::bench::seconds;
using kt::bench::secondsSince;

namespace {

constexpr int kRuns = 5;
const QString kQuery = QStringLiteral("select id, code, name, qty, stamp, note from orders");


void buildDatabase(const kt::db::ConnectionParams &params, int rows)
{
    auto c = kt::db::Connection::createDatabase(params);
    auto ddl = c->begin();
    ddl->execute(QStringLiteral("create table orders (id integer not null primary key, code varchar(20), name varchar(60), "
                                "qty double precision, stamp timestamp, note varchar(200))"));
    ddl->execute(QStringLiteral("create table ss_number (table_name varchar(50), field_name varchar(50), max_number integer)"));
    ddl->commit();
    auto t = c->begin();
    t->execute(QStringLiteral("insert into ss_number values ('orders', 'id', 1)"));
    for (int i = 1; i <= rows; ++i)
        t->execute(QStringLiteral("insert into orders values (?,?,?,?,?,?)"),
                   {i, QStringLiteral("SO%1").arg(i, 8, 10, QLatin1Char('0')), QStringLiteral("客户订单 %1").arg(i % 1013), i * 1.5,
                    QDateTime(QDate(2024, 3, 1 + i % 28), QTime(10, 15)), i % 4 ? QVariant() : QVariant(QStringLiteral("加急"))});
    t->commit();
}

// Starts KTServer on a free loopback port with the database; returns the port, 0 on failure.
quint16 startServer(QProcess &server, const QString &folder, const QString &database)
{
    quint16 port;
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        port = probe.serverPort();
    }
    const QString ini = QDir(folder).filePath(QStringLiteral("server.ini"));
    QFile f(ini);
    f.open(QIODevice::WriteOnly);
    // On loopback only: a server reachable from elsewhere would serve TLS, which is not what is measured here.
    f.write(QStringLiteral("[Connection]\r\nDBName=%1\r\n[Server]\r\nServerPort=%2\r\nListenAddress=127.0.0.1\r\n")
                .arg(database)
                .arg(port)
                .toUtf8());
    f.close();
    server.setProcessChannelMode(QProcess::MergedChannels);
    server.start(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("KTServer")), {QStringLiteral("--config"), ini});
    QByteArray output;
    const QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired() && server.state() != QProcess::NotRunning) {
        server.waitForReadyRead(100);
        output += server.readAll();
        if (output.contains("listening on port"))
            return port;
    }
    std::fprintf(stderr, "KTServer did not start: %s\n", output.constData());
    return 0;
}

// The sizes of a GetTime request and of its answer on the wire, frames included.
std::pair<size_t, size_t> getTimeFrameSizes()
{
    using namespace kt::rpc;
    const QString service = QString::fromLatin1(kt::contracts::kVIDuvazirService);
    const Message request{MessageKind::Request, 1, service, QStringLiteral("GetTime"), {}};
    const Message response{MessageKind::Response, 1, service, responseName(QStringLiteral("GetTime")),
                           {kt::contracts::DateTime::toWire(QDateTime::currentDateTime())}};
    return {size_t(encodeFrame(encodeMessage(request)).size()), size_t(encodeFrame(encodeMessage(response)).size())};
}

// Keeps this thread (and the threads it starts) and the server's main thread
// on the processor this thread is on, while it lives.
class OneProcessor {
public:
    explicit OneProcessor(pid_t server) : m_server(server)
    {
        sched_getaffinity(0, sizeof m_ownMask, &m_ownMask);
        sched_getaffinity(m_server, sizeof m_serverMask, &m_serverMask);
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(sched_getcpu(), &one);
        sched_setaffinity(0, sizeof one, &one);
        sched_setaffinity(m_server, sizeof one, &one);
    }
    ~OneProcessor()
    {
        sched_setaffinity(m_server, sizeof m_serverMask, &m_serverMask);
        sched_setaffinity(0, sizeof m_ownMask, &m_ownMask);
    }
    OneProcessor(const OneProcessor &) = delete;
    OneProcessor &operator=(const OneProcessor &) = delete;

private:
    pid_t m_server;
    cpu_set_t m_ownMask;
    cpu_set_t m_serverMask;
};

std::unique_ptr<kt::data::TDA_Rem> remoteClient(quint16 port)
{
    auto da = std::make_unique<kt::data::TDA_Rem>();
    da->sHost = QStringLiteral("127.0.0.1");
    da->sPort = QString::number(port);
    if (!da->Connect())
        std::fprintf(stderr, "cannot connect to KTServer\n");
    return da;
}

struct Reservations {
    double seconds = 0;
    int total = 0;
    int duplicates = 0;
    bool contiguous = false;
};

// `clients` threads, each with its own connection, reserve one number `each` times.
Reservations reserveConcurrently(quint16 port, int clients, int each)
{
    std::mutex mutex;
    QList<int> numbers;
    std::vector<std::unique_ptr<QThread>> threads;
    const auto start = Clock::now();
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back(QThread::create([&] {
            auto da = remoteClient(port);
            QList<int> mine;
            for (int i = 0; i < each; ++i)
                mine << da->XGetMaxNumber(0, QStringLiteral("orders"), QStringLiteral("id"), 1);
            std::lock_guard lock(mutex);
            numbers += mine;
        }));
        threads.back()->start();
    }
    for (auto &t : threads)
        t->wait();
    Reservations r;
    r.seconds = secondsSince(start);
    r.total = int(numbers.size());
    const QSet<int> distinct(numbers.begin(), numbers.end());
    r.duplicates = r.total - int(distinct.size());
    std::sort(numbers.begin(), numbers.end());
    r.contiguous = !numbers.isEmpty() && numbers.last() - numbers.first() + 1 == r.total && !distinct.contains(-1);
    return r;
}

} // namespace

int main(int argc, char **argv)
{
    kt::dataset::keepLocalZoneLoaded(); // as the desktop client starts
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int clients = argc > 2 ? std::atoi(argv[2]) : 8;
    const int each = argc > 3 ? std::atoi(argv[3]) : 500;
    QTemporaryDir dir;
    kt::db::ConnectionParams params;
    params.database = dir.filePath(QStringLiteral("bench.fdb"));
    buildDatabase(params, rows);
    kt::db::ConnectionPool::closeIdle();

    // Direct: the single-workstation back-end in this process, before the
    // server runs and again after it has stopped, so that a machine busier
    // during one phase than the other does not move the ratio.
    double direct = 1e9;
    int directRows = 0;
    const auto runDirect = [&] {
        {
            kt::data::TDA_FireBird da;
            da.sDBName = params.database;
            da.Connect();
            for (int run = 0; run < kRuns; ++run) {
                kt::dataset::TClientDataSet ds;
                direct = std::min(direct, seconds([&] { da.XGetData(ds, kQuery); }));
                directRows = ds.recordCount();
            }
        }
        kt::db::ConnectionPool::closeIdle(); // the server takes the file from here on
    };
    runDirect();

    QProcess server;
    const quint16 port = startServer(server, dir.path(), params.database);
    if (port == 0)
        return 1;
    const pid_t serverPid = pid_t(server.processId());
    long long serverIdleRss = -1;
    long long serverCachedRss = -1;
    double remote = 1e9;
    int remoteRows = 0;
    long long serverPeakRss = -1;
    qint64 packetBytes = 0;
    double timeRoundTrip = 0, echoRoundTrip = 0;
    // The round trips are timed in rounds, ours and the echo's taking turns,
    // with both ends of each on one processor, and each side's median round
    // is reported: a wake-up across the processors of this virtual machine
    // costs 5 to 70 µs depending on where the scheduler put the two ends, so
    // that single long runs of the two sides measured placement, not work.
    constexpr int kTimeRounds = 10;
    constexpr int kTimeCallsPerRound = 200;
    const auto [requestBytes, responseBytes] = getTimeFrameSizes();
    Reservations one, many;
    {
        auto da = remoteClient(port);
        da->XSetLageFileTimeOut(); // so that larger row counts than the default (over 10 MiB) also fit
        // Idle: the database attached and a one-row answer given, nothing large held yet.
        da->iService().ReturnData(QStringLiteral("select id from orders where id = 1"));
        serverIdleRss = kt::bench::procStatusBytes(serverPid, "VmRSS");
        // The engine's page cache fills with the table whatever a query over it
        // answers: memory the database keeps (up to its configured number of
        // pages), not memory of the answer. An aggregate over the whole table,
        // answered in one row, fills it before the answer is measured.
        da->iService().ReturnData(QStringLiteral("select count(*), max(code), max(name), max(note), max(stamp), sum(qty) from orders"));
        serverCachedRss = kt::bench::procStatusBytes(serverPid, "VmRSS");
        for (int run = 0; run < kRuns; ++run) {
            kt::dataset::TClientDataSet ds;
            remote = std::min(remote, seconds([&] { da->XGetData(ds, kQuery); }));
            remoteRows = ds.recordCount();
        }
        packetBytes = da->iService().ReturnData(kQuery).toByteArray().size();
        serverPeakRss = kt::bench::procStatusBytes(serverPid, "VmHWM");
        std::vector<double> ours, echo;
        const OneProcessor pinned(serverPid);
        for (int round = 0; round < kTimeRounds; ++round) {
            ours.push_back(seconds([&] {
                               for (int i = 0; i < kTimeCallsPerRound; ++i)
                                   da->XGetTime();
                           })
                           / kTimeCallsPerRound);
            echo.push_back(kt::bench::tcpRoundTrip(requestBytes, responseBytes, kTimeCallsPerRound));
        }
        timeRoundTrip = kt::bench::median(ours);
        echoRoundTrip = kt::bench::median(echo);
        one = reserveConcurrently(port, 1, each);
        many = reserveConcurrently(port, clients, each);
    }
    ::kill(serverPid, SIGTERM);
    server.waitForFinished(30000);
    runDirect();

    if (directRows != rows || remoteRows != rows)
        std::fprintf(stderr, "row counts differ: direct %d, remote %d, expected %d\n", directRows, remoteRows, rows);
    std::printf("| measurement | value | reference | ratio |\n|---|---:|---:|---:|\n");
    std::printf("| %d-row ReturnData through KTServer vs TDA_FireBird on the same file (s) | %.3f | %.3f | %.2f |\n", rows, remote,
                direct, remote / direct);
    std::printf("| data packet of that result (MB) | %.1f | | |\n", double(packetBytes) / 1e6);
    std::printf("| server's peak resident memory (VmHWM) vs that packet (MB) | %.1f | %.1f | %.2f |\n", double(serverPeakRss) / 1e6,
                double(packetBytes) / 1e6, double(serverPeakRss) / double(packetBytes));
    std::printf("| server's peak above its resident memory after a one-row answer vs that packet (MB) | %.1f | %.1f | %.2f |\n",
                double(serverPeakRss - serverIdleRss) / 1e6, double(packetBytes) / 1e6,
                double(serverPeakRss - serverIdleRss) / double(packetBytes));
    std::printf("| server's peak above its resident memory once the engine has read the table (an aggregate over it answered) vs "
                "that packet (MB) | %.1f | %.1f | %.2f |\n",
                double(serverPeakRss - serverCachedRss) / 1e6, double(packetBytes) / 1e6,
                double(serverPeakRss - serverCachedRss) / double(packetBytes));
    std::printf("| GetTime round trip on loopback vs a bare TCP exchange of %zu / %zu bytes (µs, both ends on one processor, median of %d rounds of %d) | %.1f | %.1f | %.2f |\n",
                requestBytes, responseBytes, kTimeRounds, kTimeCallsPerRound, timeRoundTrip * 1e6, echoRoundTrip * 1e6, timeRoundTrip / echoRoundTrip);
    std::printf("| GetMaxNumber, %d clients × %d vs 1 client (reservations/s) | %.0f | %.0f | %.2f |\n", clients, each,
                many.total / many.seconds, one.total / one.seconds, (many.total / many.seconds) / (one.total / one.seconds));
    std::printf("| numbers handed out twice (%d clients, %d reservations) | %d | | %s |\n", clients, many.total, many.duplicates,
                many.contiguous ? "contiguous" : "GAPS");
    return 0;
}
