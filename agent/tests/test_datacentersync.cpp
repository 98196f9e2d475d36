// The message server's exchange with the data center, end to end: a real
// KTServer stands for the data center (its own database on the test's
// Firebird server), a real KTServerAgent names it in its ss_company row and
// ticks every second; the test reads both databases directly.

#include "common/cipher/passwordcipher.h"
#include "platform/db/connection.h"
#include "platform/db/transaction.h"
#include "server/tests/firebirdserverprocess.h"
#include "server/tests/ktserverprocess.h"

#include <QDeadlineTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <gtest/gtest.h>
#include <set>

using namespace kt;
using namespace kt::server::testing;

namespace {

// Password of the Firebird server and of both processes' database connections.
const QString kPassword = QStringLiteral("agent-secret");
const QString kAgentAlias = QStringLiteral("ktagent");
const QString kCenterAlias = QStringLiteral("ktcenter");
const QString kCompany = QStringLiteral("agentco");
// Web update time set at the center; the agent's own ss_company row is expected to end up with
// exactly this value.
const QString kCenterWebUpdated = QStringLiteral("2025-03-04 05:06:07");
// Upper bound, in milliseconds, for every polling wait.
constexpr int kWaitMs = 30000;

// Both sv_company_list and ss_company hold passwords in this encrypted form.
QString encrypted(const QString &password)
{
    return cipher::Encrypt(password, cipher::storedPasswordKey());
}

// Each test gets a fresh Firebird process holding the agent's and the center's databases. The
// center and agent processes start only when a test asks.
class DataCenterSync : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString why;
        // Without a usable Firebird server the test is skipped, not failed.
        if (!FirebirdServerProcess::available(&why))
            GTEST_SKIP() << why.toStdString();
        // The center's database is registered before the Firebird process starts.
        firebird.addDatabase(kCenterAlias, templateDatabase());
        ASSERT_TRUE(firebird.start()) << firebird.failure().toStdString();

        // The center: the company's entry (no information record yet) and its
        // entries for company 5 (ours), 6 (related), every company and company 9.
        execute(kCenterAlias, QStringLiteral("delete from sv_company_list"));
        execute(kCenterAlias,
                QStringLiteral("insert into sv_company_list (company_server_name, company_server_password, ip) values (?, ?, '10.1.2.3')"),
                {kCompany, encrypted(QStringLiteral("pw"))});
        execute(kCenterAlias, QStringLiteral("delete from ss_main_web"));
        // Entry 5 belongs to company 9, neither ours (5) nor listed in company_numbers ('6'). It
        // is the only entry the test expects to stay at the center.
        const struct {
            int web;
            QVariant company;
        } entries[] = {{1, QVariant()}, {2, 1}, {3, 5}, {4, 6}, {5, 9}};
        for (const auto &e : entries)
            execute(kCenterAlias,
                    QStringLiteral("insert into ss_main_web (web_number, web_caption, web_address, company_number) values (?, ?, ?, ?)"),
                    {e.web, QStringLiteral("入口%1").arg(e.web), QStringLiteral("http://example.com/%1").arg(e.web), e.company});
        // Written to every center ss_company row; the mirrored agent row must later equal it.
        execute(kCenterAlias, QStringLiteral("update ss_company set web_update_datetime = '") + kCenterWebUpdated + QLatin1Char('\''));

        execute(kAgentAlias, QStringLiteral("delete from ss_main_web"));
        execute(kAgentAlias, QStringLiteral("delete from ss_setup"));
        execute(kAgentAlias, QStringLiteral("insert into ss_setup (company_name) values ('星河贸易')"));
        execute(kAgentAlias, QStringLiteral("delete from fm_server_sql"));
        // Server SQL 1 yields the columns cm_company_name and cm_max_order_date. They carry the
        // ss_setup company name and a fixed timestamp, which the center's entry is expected to
        // receive.
        execute(
            kAgentAlias, QStringLiteral("insert into fm_server_sql (server_sql_number, server_sql) values (1, ?)"),
            {QStringLiteral(
                "select company_name as cm_company_name, cast('2024-05-06 07:08:09' as timestamp) as cm_max_order_date from ss_setup")});
    }

    // The agent's company row, naming the data center at host:port.
    void setCompany(const QString &password, const QString &host, const QString &port, const QString &name = kCompany)
    {
        // Deleting first keeps exactly one company row: company 5, with related company 6.
        execute(kAgentAlias, QStringLiteral("delete from ss_company"));
        execute(kAgentAlias,
                QStringLiteral("insert into ss_company (company_number, company_numbers, company_server_name, company_server_password, "
                               "data_center_server, data_center_port, data_center_server_name) values (5, '6', ?, ?, ?, ?, '')"),
                {name, password, host, port});
    }

    // The center is a plain KTServer over its own alias. Its port is known only after start, so
    // the company row is written afterwards.
    void startCenter()
    {
        center = std::make_unique<ServerProcess>(DatabaseServer{firebird.host(), kCenterAlias, firebird.user(), kPassword});
        ASSERT_TRUE(center->start()) << center->failure().toStdString();
    }
    // The same process helper runs the agent program, reading its port from the AgentPort key.
    void startAgent()
    {
        agent = std::make_unique<ServerProcess>(DatabaseServer{firebird.host(), kAgentAlias, firebird.user(), kPassword},
                                                QStringLiteral("DataCenterSeconds=1\r\n"));
        agent->setProgram(QStringLiteral("KTServerAgent"), QStringLiteral("AgentPort"));
        ASSERT_TRUE(agent->start()) << agent->failure().toStdString();
    }

    std::unique_ptr<db::Connection> open(const QString &alias) const { return firebird.connect(alias); }
    void execute(const QString &alias, const QString &sql, const QVariantList &values = {}) const { firebird.execute(alias, sql, values); }
    // The first row's values as text ("<null>" for null).
    QStringList row(const QString &alias, const QString &sql) const
    {
        auto c = open(alias);
        auto t = c->begin({true});
        const dataset::DataPacket packet = t->query(sql);
        QStringList texts;
        // An empty result gives an empty list; value(0) on it yields an empty string rather than
        // failing.
        if (!packet.rows.empty())
            for (const QVariant &v : packet.rows.front())
                texts << (v.isNull() ? QStringLiteral("<null>") : v.toString());
        return texts;
    }
    // A multiset, so an entry copied twice shows up as a repeated number.
    std::multiset<int> webNumbers(const QString &alias) const
    {
        auto c = open(alias);
        auto t = c->begin({true});
        std::multiset<int> numbers;
        for (const auto &r : t->query(QStringLiteral("select web_number from ss_main_web")).rows)
            numbers.insert(r.front().toInt());
        return numbers;
    }
    // Columns: ip, company name and max order date, with nulls already turned into "<null>" in the
    // SQL.
    QStringList centerEntry() const
    {
        return row(kCenterAlias, QStringLiteral("select ip, coalesce(cm_company_name, '<null>'), "
                                                "coalesce(cast(cm_max_order_date as varchar(30)), '<null>') from sv_company_list"));
    }
    QString webUpdated(const QString &alias) const
    {
        // The update time of the first ss_company row as text, or "<null>".
        return row(alias, QStringLiteral("select coalesce(cast(web_update_datetime as varchar(30)), '<null>') from ss_company")).value(0);
    }
    // Polls until the center's entry holds that ip (at most kWaitMs).
    bool waitForCenterIp(const QString &ip) const
    {
        const QDeadlineTimer deadline(kWaitMs);
        while (centerEntry().value(0) != ip && !deadline.hasExpired())
            QThread::msleep(200);
        // Rechecked after the loop so a match on the final poll still counts.
        return centerEntry().value(0) == ip;
    }

    // Created with the agent's database; the center's is added in SetUp.
    FirebirdServerProcess firebird{kAgentAlias, templateDatabase(), kPassword};
    std::unique_ptr<ServerProcess> center;
    std::unique_ptr<ServerProcess> agent;
};

} // namespace

TEST_F(DataCenterSync, RegistersReportsTheCompanyAndMirrorsTheCentersEntriesOnce)
{
    ASSERT_NO_FATAL_FAILURE(startCenter());
    // Written between the two starts, since the row must name the center's port.
    setCompany(encrypted(QStringLiteral("pw")), QStringLiteral("127.0.0.1"), QString::number(center->port()));
    ASSERT_NO_FATAL_FAILURE(startAgent());

    ASSERT_TRUE(waitForCenterIp(QStringLiteral("127.0.0.1")));
    const QDeadlineTimer deadline(kWaitMs);
    // Report and mirror may land on different ticks, so both the company name and the agent's
    // update time are awaited.
    while ((centerEntry().value(1) == QStringLiteral("<null>") || webUpdated(kAgentAlias) == QStringLiteral("<null>"))
           && !deadline.hasExpired())
        QThread::msleep(200);
    EXPECT_EQ(centerEntry().value(1), QStringLiteral("星河贸易"));
    // Only the prefix is compared, leaving open how the fraction of the timestamp is rendered as
    // text.
    EXPECT_TRUE(centerEntry().value(2).startsWith(QStringLiteral("2024-05-06 07:08:09"))) << centerEntry().value(2).toStdString();
    EXPECT_EQ(webNumbers(kAgentAlias), (std::multiset<int>{1, 2, 3, 4})) << "company 9's entry stays at the center";
    EXPECT_EQ(webUpdated(kAgentAlias), webUpdated(kCenterAlias));
    EXPECT_EQ(row(kAgentAlias, QStringLiteral("select web_caption, web_address from ss_main_web where web_number = 3")),
              (QStringList{QStringLiteral("入口3"), QStringLiteral("http://example.com/3")}));

    // A local entry of its own survives the next tick: nothing is fetched again.
    execute(kAgentAlias, QStringLiteral("insert into ss_main_web (web_number, web_caption) values (99, 'local')"));
    // Resetting the ip gives a visible sign of the next tick, since each tick registers again.
    execute(kCenterAlias, QStringLiteral("update sv_company_list set ip = '10.9.9.9'"));
    ASSERT_TRUE(waitForCenterIp(QStringLiteral("127.0.0.1"))) << "a tick has registered again";
    // Entries 1 to 4 appear once each and the local 99 is kept.
    EXPECT_EQ(webNumbers(kAgentAlias), (std::multiset<int>{1, 2, 3, 4, 99}));
}

TEST_F(DataCenterSync, AWrongCompanyPasswordNeitherReportsNorMirrors)
{
    ASSERT_NO_FATAL_FAILURE(startCenter());
    // The encrypted "wrong" differs from the center's "pw", so the center is expected to refuse
    // the company.
    setCompany(encrypted(QStringLiteral("wrong")), QStringLiteral("127.0.0.1"), QString::number(center->port()));
    ASSERT_NO_FATAL_FAILURE(startAgent());
    QThread::msleep(4000); // several ticks
    // The center's entry is untouched: original ip, no name, no date.
    EXPECT_EQ(centerEntry(), (QStringList{QStringLiteral("10.1.2.3"), QStringLiteral("<null>"), QStringLiteral("<null>")}));
    EXPECT_TRUE(webNumbers(kAgentAlias).empty());
    // No mirror happened, so the agent's update time stays null.
    EXPECT_EQ(webUpdated(kAgentAlias), QStringLiteral("<null>"));
}

TEST_F(DataCenterSync, AnIncompleteCompanyRowContactsNobody)
{
    // A bare listener stands in for the center; only whether the agent connects is checked, never
    // what it sends.
    QTcpServer listener;
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost));
    const QString port = QString::number(listener.serverPort());
    // The agent starts on a row already lacking its password.
    setCompany(QString(), QStringLiteral("127.0.0.1"), port);
    ASSERT_NO_FATAL_FAILURE(startAgent());
    const struct {
        const char *what;
        QString password, host, port, name;
        bool contacted;
    } cases[] = {
        {"no company password", QString(), QStringLiteral("127.0.0.1"), port, kCompany, false},
        {"no data center", encrypted(QStringLiteral("pw")), QString(), port, kCompany, false},
        {"no data center port", encrypted(QStringLiteral("pw")), QStringLiteral("127.0.0.1"), QString(), kCompany, false},
        {"no company server name", encrypted(QStringLiteral("pw")), QStringLiteral("127.0.0.1"), port, QString(), false},
        {"all given", encrypted(QStringLiteral("pw")), QStringLiteral("127.0.0.1"), port, kCompany, true},
    };
    for (const auto &c : cases) {
        setCompany(c.password, c.host, c.port, c.name);
        // Cases expected to stay silent wait three seconds, about three ticks at one per second;
        // the complete row gets the full wait.
        const bool contacted = listener.waitForNewConnection(c.contacted ? kWaitMs : 3000);
        EXPECT_EQ(contacted, c.contacted) << c.what;
        if (contacted)
            delete listener.nextPendingConnection(); // closed: the tick gives up until the next one
    }
}
