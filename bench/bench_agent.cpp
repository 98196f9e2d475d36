// KTServerAgent under load and after a crash: many clients on a real agent
// over a database held by a Firebird server of the bench's own.
//
//   bench_agent [clients] [calls] [retry_seconds] [threads]   default: 500 10000 10 4
//   bench_agent 50 1000 2 2                                  a quick run
//
// At most 5000 clients, 1 000 000 calls, a 60 s retry and 64 threads.
//
// Every client opens its channel, takes the chat events, signs in as its own
// employee (1001 … 1000+clients, each with a user) and writes its presence row
// the way the client program does. The clients are spread over a few threads,
// each owning its channels and one database connection.
//
// Talk: `calls` TalkPrivate calls (type 1040, a text of their own each) from
// random senders, as themselves, to one to three random recipients "(a,b,c)";
// then one broadcast (type -1), after which every client has heard everything
// meant for it, since a connection's events keep their order. Every message
// must have reached exactly its recipients once: nothing missing, nothing
// twice, nothing to anyone else.
//
// Crash: the agent is killed with SIGKILL and started again on its port. A
// client that finds its connection gone tries again every retry_seconds (the
// client program's 10 s): it opens the channel, signs in anew, deletes its old
// presence row and writes one with its new uid. Measured: from the kill until
// the last client is back (goal: within 12 s with a 10 s retry). Then the
// presence table must hold exactly one row per client with its new uid, and
// every client must hear a broadcast again.
//
// Prints a table; exits with 1 when a check fails.

#include "bench/benchtiming.h"
#include "common/contracts/ktagentlibrary.h"
#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/db/transaction.h"
#include "server/tests/firebirdserverprocess.h"
#include "server/tests/ktserverprocess.h"

#include <QCoreApplication>
#include <QHash>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <vector>

using namespace kt;
using namespace kt::server::testing;
using kt::bench::Clock;
using kt::bench::secondsSince;

namespace {

const QString kPassword = QStringLiteral("agent-bench");
const QString kAlias = QStringLiteral("ktagent_bench");
constexpr int kFirstEmployee = 1001;
const QString kType = QStringLiteral("1040");
constexpr int kPollEveryCalls = 20;
constexpr int kWaitSeconds = 60;
constexpr int kMaxClients = 5000;
constexpr int kMaxCalls = 1000000;

QString employeeOf(int client)
{
    return QString::number(kFirstEmployee + client);
}

// Who sends which message to whom; message i's text starts with "m<i> ".
struct TalkPlan {
    std::vector<int> senders;
    std::vector<std::vector<int>> recipients;

    TalkPlan(int clients, int calls)
    {
        std::mt19937 random(20261215);
        std::uniform_int_distribution<int> anyone(0, clients - 1);
        std::uniform_int_distribution<int> howMany(1, std::min(3, clients));
        for (int i = 0; i < calls; ++i) {
            senders.push_back(anyone(random));
            std::set<int> to;
            const int count = howMany(random);
            while (int(to.size()) < count)
                to.insert(anyone(random));
            recipients.emplace_back(to.begin(), to.end());
        }
    }
    static QString text(int message) { return QStringLiteral("m%1 请审核单据 %1").arg(message); }
    static int messageOf(const QString &text)
    {
        bool ok = false;
        const int message = text.section(QLatin1Char(' '), 0, 0).mid(1).toInt(&ok);
        return ok && text.startsWith(QLatin1Char('m')) ? message : -1;
    }
    QString receipts(int message) const
    {
        QStringList numbers;
        for (int client : recipients[size_t(message)])
            numbers << employeeOf(client);
        return QLatin1Char('(') + numbers.join(QLatin1Char(',')) + QLatin1Char(')');
    }
};

// One client: its channel, what it heard and where it is in a reconnection.
struct BenchClient : contracts::IChatEvents {
    int index = 0;
    QString employee;
    const TalkPlan &plan;
    rpc::Channel channel;
    QString uid;
    QString firstUid; // of the sign-in before the crash
    QHash<int, int> heard; // message → times heard
    int wrong = 0;         // a message not of the plan, or with the wrong sender or type
    int others = 0;        // events other than messages
    std::set<QString> broadcasts;
    bool lost = false;
    int losses = 0;
    bool back = false;
    Clock::time_point nextAttempt;
    Clock::time_point backAt;

    BenchClient(int i, const TalkPlan &p, quint16 port, int retryMs) : index(i), employee(employeeOf(i)), plan(p)
    {
        channel.setEndpoint(QStringLiteral("127.0.0.1"), port);
        channel.options().connectTimeoutMs = 2000;
        channel.options().requestTimeoutMs = 30000;
        channel.options().autoReconnect = false;
        contracts::registerChatEvents(channel.events(), *this);
        channel.setConnectionLostHandler([this, retryMs](const QString &) {
            lost = true;
            back = false;
            ++losses;
            nextAttempt = Clock::now() + std::chrono::milliseconds(retryMs);
        });
    }

    void Message(const QString &from, const QString &target, const QString &message) override
    {
        if (target == QLatin1String("-1")) {
            broadcasts.insert(message);
            return;
        }
        const int m = TalkPlan::messageOf(message);
        if (m < 0 || m >= int(plan.senders.size()) || message != TalkPlan::text(m) || target != kType
            || from != employeeOf(plan.senders[size_t(m)]))
            ++wrong;
        else
            ++heard[m];
    }
    void UserLogin(const QString &) override { ++others; }
    void UserLogout(const QString &) override { ++others; }
    void ShutdownServer() override { ++others; }

    void signIn()
    {
        channel.open();
        uid = contracts::LoginServiceProxy(channel).Login(employee, QStringLiteral("bench-") + employee, QStringLiteral("127.0.0.1"));
    }
    void talk(const QString &receipts, const QString &type, const QString &text)
    {
        contracts::ChatServerServiceProxy(channel).TalkPrivate(employee, receipts, type, text);
    }
};

// The client program's presence row: its old one deleted, the new one written.
void writePresence(db::Connection &connection, const BenchClient &client, const QString &oldUid)
{
    auto t = connection.begin();
    if (!oldUid.isEmpty())
        t->execute(QStringLiteral("delete from me_active_employee where uid = ?"), {oldUid});
    t->execute(QStringLiteral("insert into me_active_employee (employee_number, uid, host_name, ip_address, login_time) "
                              "values (?, ?, ?, '127.0.0.1', current_timestamp)"),
               {client.index + kFirstEmployee, client.uid, QStringLiteral("bench-") + client.employee});
    t->commit();
}

struct Shared {
    Shared(const TalkPlan &p, quint16 agentPort, int retry, const db::ConnectionParams &params, int parties)
        : plan(p), port(agentPort), retryMs(retry), database(params), sync(parties)
    {}

    const TalkPlan &plan;
    const quint16 port;
    const int retryMs;
    const db::ConnectionParams database;
    std::barrier<> sync;
    std::atomic<bool> giveUp{false};
    std::mutex errorsLock;
    QStringList errors;

    void fail(const QString &what)
    {
        const std::lock_guard lock(errorsLock);
        errors << what;
    }
};

const QString kAfterTalk = QStringLiteral("end of talk");
const QString kAfterRestart = QStringLiteral("after the restart");

// A thread's share of the clients and of the calls. Its steps meet the other
// threads and the main thread at the same barriers, whatever fails.
class ClientThread {
public:
    // Client i belongs to thread i % threads, as its slot i / threads; the
    // thread sends the messages of its clients.
    ClientThread(Shared &shared, int number, int threads, int clients) : m_shared(shared), m_number(number), m_threads(threads)
    {
        for (int i = number; i < clients; i += threads)
            m_clientIndexes.push_back(i);
        for (int m = 0; m < int(shared.plan.senders.size()); ++m)
            if (shared.plan.senders[size_t(m)] % threads == number)
                m_messages.push_back(m);
    }

    std::vector<std::unique_ptr<BenchClient>> clients;
    Clock::time_point lastBack;
    int unexpectedLosses = 0;

    void run()
    {
        step(QStringLiteral("sign-in"), [this] { signIn(); });
        m_shared.sync.arrive_and_wait(); // everyone present
        step(QStringLiteral("talk"), [this] { talk(); });
        m_shared.sync.arrive_and_wait(); // every call answered
        if (m_number == 0)
            step(QStringLiteral("broadcast"), [this] { clients.front()->talk(QString(), QStringLiteral("-1"), kAfterTalk); });
        m_shared.sync.arrive_and_wait();
        step(QStringLiteral("hearing the broadcast"), [this] { waitForBroadcast(kAfterTalk); });
        for (const auto &c : clients)
            unexpectedLosses += c->losses;
        m_shared.sync.arrive_and_wait(); // heard: the main thread counts the deliveries and kills the agent
        m_shared.sync.arrive_and_wait(); // killed
        step(QStringLiteral("reconnecting"), [this] { reconnect(); });
        m_shared.sync.arrive_and_wait(); // all back
        if (m_number == 0)
            step(QStringLiteral("broadcast after the restart"),
                 [this] { clients.front()->talk(QString(), QStringLiteral("-1"), kAfterRestart); });
        m_shared.sync.arrive_and_wait();
        step(QStringLiteral("hearing the broadcast after the restart"), [this] { waitForBroadcast(kAfterRestart); });
        m_shared.sync.arrive_and_wait(); // presence checked, the agent stopped
        m_shared.sync.arrive_and_wait();
        clients.clear(); // the channels belong to this thread
        m_database.reset();
    }

private:
    template <class Work> void step(const QString &what, Work work)
    {
        if (m_shared.giveUp)
            return;
        try {
            work();
        } catch (const std::exception &e) {
            m_shared.fail(QStringLiteral("thread %1, %2: %3").arg(m_number).arg(what, QString::fromUtf8(e.what())));
            m_shared.giveUp = true;
        }
    }

    void signIn()
    {
        m_database = db::Connection::open(m_shared.database);
        for (int i : m_clientIndexes) {
            clients.push_back(std::make_unique<BenchClient>(i, m_shared.plan, m_shared.port, m_shared.retryMs));
            clients.back()->signIn();
            clients.back()->firstUid = clients.back()->uid;
            writePresence(*m_database, *clients.back(), QString());
        }
    }

    void pollAll()
    {
        for (const auto &c : clients)
            c->channel.waitForEvents(0);
    }

    void talk()
    {
        int sent = 0;
        for (int m : m_messages) {
            BenchClient &from = *clients[size_t(m_shared.plan.senders[size_t(m)] / m_threads)];
            from.talk(m_shared.plan.receipts(m), kType, TalkPlan::text(m));
            if (++sent % kPollEveryCalls == 0)
                pollAll();
        }
        pollAll();
    }

    void waitForBroadcast(const QString &marker)
    {
        const Clock::time_point start = Clock::now();
        for (;;) {
            BenchClient *waiting = nullptr;
            for (const auto &c : clients) {
                if (c->broadcasts.count(marker))
                    continue;
                c->channel.waitForEvents(0);
                if (!c->broadcasts.count(marker) && !waiting)
                    waiting = c.get();
            }
            if (!waiting)
                return;
            if (secondsSince(start) > kWaitSeconds || m_shared.giveUp)
                throw std::runtime_error(QStringLiteral("client %1 did not hear \"%2\"").arg(waiting->employee, marker).toStdString());
            waiting->channel.waitForEvents(10);
        }
    }

    // Every client whose connection is gone opens it again retryMs after
    // finding that out, and again every retryMs until it gets through.
    void reconnect()
    {
        const Clock::time_point start = Clock::now();
        const double limit = 3.0 * m_shared.retryMs / 1000 + kWaitSeconds;
        for (;;) {
            bool allBack = true;
            for (const auto &c : clients) {
                if (!c->lost)
                    c->channel.waitForEvents(0);
                if (c->lost && Clock::now() >= c->nextAttempt)
                    attempt(*c);
                allBack = allBack && c->back;
            }
            if (allBack)
                return;
            if (secondsSince(start) > limit || m_shared.giveUp)
                throw std::runtime_error("not every client came back in time");
            QThread::msleep(2);
        }
    }

    void attempt(BenchClient &c)
    {
        const QString oldUid = c.uid;
        try {
            c.channel.close();
            c.signIn();
        } catch (const rpc::RpcError &) {
            c.channel.close();
            c.nextAttempt += std::chrono::milliseconds(m_shared.retryMs);
            return;
        }
        writePresence(*m_database, c, oldUid);
        c.lost = false;
        c.back = true;
        c.backAt = Clock::now();
        lastBack = std::max(lastBack, c.backAt);
    }

    Shared &m_shared;
    int m_number;
    int m_threads;
    std::vector<int> m_clientIndexes;
    std::vector<int> m_messages;
    std::unique_ptr<db::Connection> m_database;
};

} // namespace

namespace {

[[noreturn]] void abortWith(const QString &text)
{
    std::fprintf(stderr, "bench_agent: %s\n", qPrintable(text));
    std::exit(1);
}

void addEmployees(const db::ConnectionParams &params, int count)
{
    auto c = db::Connection::open(params);
    auto t = c->begin();
    for (int i = 0; i < count; ++i) {
        const int employee = kFirstEmployee + i;
        t->execute(QStringLiteral("insert into dd_employee (employee_number, employee_id, employee_name, dept_number, role_number, "
                                  "operate_datetime) values (?, ?, ?, 1, 1, current_timestamp)"),
                   {employee, QString::number(employee), QStringLiteral("职员 %1").arg(employee)});
        t->execute(QStringLiteral("insert into ss_user (user_name, user_passwd, employee_number, font_size_number) values (?, '', ?, 1)"),
                   {QStringLiteral("user%1").arg(employee), employee});
    }
    t->execute(QStringLiteral("update ss_number set max_number = ? where table_name = 'dd_employee' and field_name = 'employee_number'"),
               {kFirstEmployee + count});
    t->commit();
}

struct Deliveries {
    qint64 expected = 0;
    qint64 delivered = 0;
    qint64 duplicates = 0;
    qint64 strays = 0;
    qint64 otherEvents = 0;
    qint64 missing() const { return expected - delivered; }
};

Deliveries countDeliveries(const TalkPlan &plan, const std::vector<std::unique_ptr<ClientThread>> &threads)
{
    Deliveries d;
    for (const auto &recipients : plan.recipients)
        d.expected += qint64(recipients.size());
    for (const auto &thread : threads) {
        for (const auto &c : thread->clients) {
            for (auto it = c->heard.cbegin(); it != c->heard.cend(); ++it) {
                const auto &to = plan.recipients[size_t(it.key())];
                if (std::find(to.begin(), to.end(), c->index) == to.end()) {
                    d.strays += it.value();
                } else {
                    ++d.delivered;
                    d.duplicates += it.value() - 1;
                }
            }
            d.strays += c->wrong;
            d.otherEvents += c->others;
        }
    }
    return d;
}

// The presence rows against the clients' new sessions; returns the rows and
// adds what is wrong to problems.
int checkPresence(const db::ConnectionParams &params, const std::vector<std::unique_ptr<ClientThread>> &threads, QStringList &problems)
{
    auto c = db::Connection::open(params);
    auto t = c->begin({true});
    const auto rows = t->query(QStringLiteral("select employee_number, coalesce(uid, '') from me_active_employee")).rows;
    std::map<int, QStringList> uidsOf;
    for (const auto &row : rows)
        uidsOf[row.at(0).toInt()] << row.at(1).toString();
    for (const auto &thread : threads) {
        for (const auto &client : thread->clients) {
            const QStringList uids = uidsOf[kFirstEmployee + client->index];
            if (uids != QStringList{client->uid} || client->uid == client->firstUid)
                problems << QStringLiteral("employee %1 has presence rows %2, its session is %3 (before the crash %4)")
                                .arg(client->employee, uids.join(QLatin1Char(',')), client->uid, client->firstUid);
        }
    }
    return int(rows.size());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int clientCount = std::min(kt::bench::countArgument(argc, argv, 1, 500), kMaxClients);
    const int calls = std::min(kt::bench::countArgument(argc, argv, 2, 10000), kMaxCalls);
    const int retrySeconds = std::min(kt::bench::countArgument(argc, argv, 3, 10), 60);
    const int threadCount = std::min({clientCount, kt::bench::countArgument(argc, argv, 4, 4), 64});

    QString why;
    if (!FirebirdServerProcess::available(&why))
        abortWith(QStringLiteral("no Firebird server here: ") + why);
    FirebirdServerProcess firebird(kAlias, templateDatabase(), kPassword);
    if (!firebird.start())
        abortWith(QStringLiteral("the Firebird server did not start: ") + firebird.failure());
    db::ConnectionParams params;
    params.host = QStringLiteral("127.0.0.1");
    params.port = firebird.port();
    params.database = kAlias;
    params.user = firebird.user();
    params.password = kPassword;
    addEmployees(params, clientCount);

    // The bench's clients delete their own old rows; the periodic check stays out of the way.
    ServerProcess agent(DatabaseServer{firebird.host(), kAlias, firebird.user(), kPassword}, QStringLiteral("PresenceCheckSeconds=3600\r\n"));
    agent.setProgram(QStringLiteral("KTServerAgent"), QStringLiteral("AgentPort"));
    if (!agent.start())
        abortWith(QStringLiteral("KTServerAgent did not start: ") + agent.failure());

    const TalkPlan plan(clientCount, calls);
    Shared shared(plan, agent.port(), retrySeconds * 1000, params, threadCount + 1);
    std::vector<std::unique_ptr<ClientThread>> threads;
    std::vector<std::unique_ptr<QThread>> running;
    for (int i = 0; i < threadCount; ++i) {
        threads.push_back(std::make_unique<ClientThread>(shared, i, threadCount, clientCount));
        running.emplace_back(QThread::create([thread = threads.back().get()] { thread->run(); }));
        running.back()->start();
    }

    const Clock::time_point signInStart = Clock::now();
    shared.sync.arrive_and_wait(); // everyone present
    const double signIn = secondsSince(signInStart);
    const Clock::time_point talkStart = Clock::now();
    shared.sync.arrive_and_wait(); // every call answered
    const double talk = secondsSince(talkStart);
    shared.sync.arrive_and_wait();
    shared.sync.arrive_and_wait(); // the broadcast heard
    const Deliveries deliveries = countDeliveries(plan, threads);
    int unexpectedLosses = 0;
    for (const auto &thread : threads)
        unexpectedLosses += thread->unexpectedLosses;

    const Clock::time_point crash = Clock::now();
    agent.kill9();
    shared.sync.arrive_and_wait();
    if (!agent.restart()) {
        shared.fail(QStringLiteral("KTServerAgent did not start again on port %1: %2").arg(agent.port()).arg(agent.failure()));
        shared.giveUp = true;
    }
    const double restart = secondsSince(crash);
    shared.sync.arrive_and_wait(); // every client back
    Clock::time_point lastBack = crash;
    for (const auto &thread : threads)
        lastBack = std::max(lastBack, thread->lastBack);
    const double reconnect = std::chrono::duration<double>(lastBack - crash).count();
    shared.sync.arrive_and_wait();
    shared.sync.arrive_and_wait(); // the broadcast after the restart heard

    QStringList presenceProblems;
    int presenceRows = -1;
    if (!shared.giveUp) {
        try {
            presenceRows = checkPresence(params, threads, presenceProblems);
        } catch (const db::DbError &e) {
            presenceProblems << QStringLiteral("reading the presence rows: ") + e.message();
        }
    }
    agent.kill9(); // no goodbyes to the clients: they leave next
    shared.sync.arrive_and_wait();
    for (auto &thread : running)
        thread->wait();

    QStringList problems = shared.errors;
    if (deliveries.missing() || deliveries.duplicates || deliveries.strays)
        problems << QStringLiteral("deliveries: %1 missing, %2 twice or more, %3 to someone else")
                        .arg(deliveries.missing())
                        .arg(deliveries.duplicates)
                        .arg(deliveries.strays);
    if (deliveries.otherEvents)
        problems << QStringLiteral("%1 events other than messages during the talk").arg(deliveries.otherEvents);
    if (unexpectedLosses)
        problems << QStringLiteral("%1 connections lost before the crash").arg(unexpectedLosses);
    if (presenceRows != clientCount)
        problems << QStringLiteral("%1 presence rows for %2 clients").arg(presenceRows).arg(clientCount);
    problems += presenceProblems;

    std::printf("%d clients on %d threads signed in and wrote their presence rows in %.1f s; after the kill the agent listened "
                "again in %.2f s; the clients retry every %d s.\n\n",
                clientCount, threadCount, signIn, restart, retrySeconds);
    std::printf("| clients | calls | delivered | duplicates | missing | strays | calls/s | reconnect after SIGKILL (s) | presence rows |\n");
    std::printf("|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
    std::printf("| %d | %d | %lld of %lld | %lld | %lld | %lld | %.0f | %.1f (goal <= %d) | %d |\n\n", clientCount, calls,
                qint64(deliveries.delivered), qint64(deliveries.expected), qint64(deliveries.duplicates), qint64(deliveries.missing()),
                qint64(deliveries.strays), calls / talk, reconnect, retrySeconds + 2, presenceRows);
    if (!problems.isEmpty()) {
        for (const QString &problem : problems.mid(0, 20))
            std::fprintf(stderr, "bench_agent: %s\n", qPrintable(problem));
        return 1;
    }
    std::printf("every message reached exactly its recipients once; every client came back with one presence row of its new session\n");
    return 0;
}
