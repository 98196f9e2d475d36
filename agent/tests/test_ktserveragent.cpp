// KTServerAgent end to end: a real agent process on loopback over two
// databases (the main one and server A's) held by a Firebird server of the
// test's own; clients sign in, talk and leave through rpc::Channel and the
// KTAgentLibrary proxies, and the test reads the presence rows directly.

#include "common/contracts/ktagentlibrary.h"
#include "common/contracts/tests/recordingchatclient.h"
#include "platform/db/connection.h"
#include "platform/db/transaction.h"
#include "server/tests/firebirdserverprocess.h"
#include "server/tests/ktserverprocess.h"
#include "platform/rpc/fingerprint.h"
#include "platform/rpc/tests/machineaddress.h"

#include <QDeadlineTimer>
#include <QSslCertificate>
#include <QRegularExpression>
#include <QThread>
#include "common/cipher/passwordcipher.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>
#include <map>
#include <set>

using namespace kt;
using namespace kt::server::testing;

namespace {

// Password of the Firebird server and of the agent's connection; the presence-check test expects
// it never to reach the log.
const QString kPassword = QStringLiteral("agent-secret");
const QString kMainAlias = QStringLiteral("ktagent");
const QString kServerAAlias = QStringLiteral("ktagent_a");
// Upper bound, in milliseconds, for every wait on presence rows.
constexpr int kWaitMs = 20000;

using ChatClient = contracts::testing::RecordingChatClient;

// One Firebird process holds the main and server A databases. One agent process serves any number
// of signed-in clients, kept by employee number.
class KTServerAgent : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString why;
        if (!FirebirdServerProcess::available(&why))
            GTEST_SKIP() << why.toStdString();
        // Server A's database is a second copy of the template, added before the Firebird process
        // starts.
        firebird.addDatabase(kServerAAlias, templateDatabase());
        ASSERT_TRUE(firebird.start()) << firebird.failure().toStdString();
        // Only these six employee numbers get an ss_user row, so a login as 4242 has no user to
        // match.
        for (int employee : {7, 9, 11, 12, 13, 25})
            execute(kMainAlias, QStringLiteral("insert into ss_user (user_name, user_passwd, employee_number) values (?, '', ?)"),
                    {QStringLiteral("user%1").arg(employee), employee});
    }

    // Server A stands for its database through the last of its two entries.
    void startAgent(int presenceCheckSeconds = 3600, const QString &serverKeys = {}, const QString &listenAddress = QStringLiteral("127.0.0.1"))
    {
        // The first arg fills %1. The three-argument call fills %2, %3 and %4, so serverKeys lands
        // before [DataBase], next to PresenceCheckSeconds. DB3 holds server A's alias.
        const QString extra = QStringLiteral("PresenceCheckSeconds=%1\r\n%4[DataBase]\r\nDB2=%2\r\nDB3=%3\r\n"
                                             "[ServerName]\r\nServer2=A\r\nServer3=A\r\n")
                                  .arg(presenceCheckSeconds)
                                  .arg(kMainAlias, kServerAAlias, serverKeys);
        agent = std::make_unique<ServerProcess>(DatabaseServer{firebird.host(), kMainAlias, firebird.user(), kPassword}, extra);
        agent->setProgram(QStringLiteral("KTServerAgent"), QStringLiteral("AgentPort"));
        // Loopback unless a test passes a machine address.
        agent->setListenAddress(listenAddress);
        ASSERT_TRUE(agent->start()) << agent->failure().toStdString();
    }

    std::unique_ptr<db::Connection> open(const QString &alias) const { return firebird.connect(alias); }
    void execute(const QString &alias, const QString &sql, const QVariantList &values = {}) const { firebird.execute(alias, sql, values); }
    int count(const QString &alias, const QString &sql, const QVariantList &values = {}) const
    {
        auto c = open(alias);
        auto t = c->begin({true});
        // First column of the first row; the query must return a row.
        return t->query(sql, values).rows.front().front().toInt();
    }
    // uid may be text, an empty string or a null QVariant; the presence-check test plants rows of
    // each kind.
    void addPresence(const QString &alias, int employee, const QVariant &uid, int enterprise) const
    {
        execute(alias,
                QStringLiteral("insert into me_active_employee (employee_number, uid, host_name, ip_address, enterprise_number) "
                               "values (?, ?, 'pc', '127.0.0.1', ?)"),
                {employee, uid, enterprise});
    }
    int presenceRows(const QString &alias, const QString &uid) const
    {
        // coalesce turns a null uid into '', so asking for '' counts both empty and null rows.
        return count(alias, QStringLiteral("select count(*) from me_active_employee where coalesce(uid, '') = ?"), {uid});
    }
    // Polls until the uid has no presence row in the database (at most kWaitMs).
    bool waitUntilGone(const QString &alias, const QString &uid) const
    {
        const QDeadlineTimer deadline(kWaitMs);
        while (presenceRows(alias, uid) > 0 && !deadline.hasExpired())
            QThread::msleep(100);
        // Rechecked after the loop so a deletion on the final poll still counts.
        return presenceRows(alias, uid) == 0;
    }

    ChatClient &client(const QString &employee)
    {
        // Assigning into the map destroys any earlier client of that employee; the returned
        // reference lives as long as the map entry.
        auto &c = clients[employee];
        c = std::make_unique<ChatClient>(agent->port());
        c->login(employee);
        return *c;
    }

    FirebirdServerProcess firebird{kMainAlias, templateDatabase(), kPassword};
    std::unique_ptr<ServerProcess> agent;
    // Keyed by employee number as text; std::map gives the loops over clients a fixed order.
    std::map<QString, std::unique_ptr<ChatClient>> clients;
};

} // namespace

TEST_F(KTServerAgent, LoginReturnsTheClientIdAndRefusesEmployeesWithoutAUser)
{
    ASSERT_NO_FATAL_FAILURE(startAgent());
    // A braced, upper-case GUID: the expected form of the returned client id.
    const QRegularExpression guid(QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"));
    const struct {
        const char *employee;
        bool accepted;
    } cases[] = {{"25", true}, {"4242", false}, {"abc", false}, {"25 or 1=1", false}, {"", false}};
    for (const auto &c : cases) {
        ChatClient client(agent->port());
        try {
            // Refusal arrives as RemoteException, so reaching the next line means the login was
            // accepted.
            const QString uid = client.login(QString::fromUtf8(c.employee));
            EXPECT_TRUE(c.accepted) << c.employee;
            EXPECT_TRUE(guid.match(uid).hasMatch()) << uid.toStdString();
        } catch (const rpc::RemoteException &) {
            EXPECT_FALSE(c.accepted) << c.employee;
        }
    }
}

TEST_F(KTServerAgent, TalkPrivateReachesThePresentRecipientsInTheTaggedServersDatabase)
{
    ASSERT_NO_FATAL_FAILURE(startAgent());
    for (const char *employee : {"7", "9", "11", "12", "13", "25"})
        client(QString::fromLatin1(employee));
    // 7 and 9 of enterprise 3 and 11 of enterprise 4 are present in server A's
    // database, 12 only in the main one, 13 nowhere; 25 talks.
    addPresence(kServerAAlias, 7, clients["7"]->uid, 3);
    addPresence(kServerAAlias, 9, clients["9"]->uid, 3);
    addPresence(kServerAAlias, 11, clients["11"]->uid, 4);
    addPresence(kMainAlias, 12, clients["12"]->uid, 3);
    addPresence(kMainAlias, 25, clients["25"]->uid, 3);
    // The broadcast case reaches every signed-in client, even 13, which has no presence row.
    const std::set<QString> everybody{"7", "9", "11", "12", "13", "25"};

    // Tag A searches ktagent_a, where enterprise 3 narrows (7,9,11,12,13) to 7 and 9, and no
    // enterprise lets 11 in too. Tag Z or no tag falls back to the main database, where 12 is the
    // only listed one present. An unbracketed list or absent recipients reach nobody.
    const struct {
        const char *send, *receipts, *type, *message;
        std::set<QString> reached;
    } cases[] = {
        {"(3)[A]25", "(7,9)", "1040", "审核", {"7", "9"}},
        {"(3)[A]25", "(7,9,11,12,13)", "1040", "同一企业", {"7", "9"}},
        {"[A]25", "(7,11,12)", "7", "不分企业", {"7", "11"}},
        {"(3)[Z]25", "(7,12)", "5", "未知服务器找主库", {"12"}},
        {"25", "(12,13)", "5", "没有服务器标记", {"12"}},
        {"(3)[A]25", "12,15", "5", "不是列表", {}},
        {"(3)[A]25", "(13)", "5", "没有在线记录", {}},
        {"25", "", "-1", "", everybody},
    };
    int round = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        // Clearing every record before each case keeps earlier messages from counting.
        for (auto &[employee, chat] : clients)
            chat->heard.clear();
        ASSERT_NO_THROW(clients["25"]->talk(QString::fromUtf8(c.send), QString::fromUtf8(c.receipts), QString::fromUtf8(c.type),
                                            QString::fromUtf8(c.message)));
        // A broadcast after it: whoever hears that has heard everything before it.
        const QString marker = QStringLiteral("marker %1").arg(++round);
        clients["25"]->talk(QStringLiteral("25"), QString(), QStringLiteral("-1"), marker);
        // Heard text reads Message|sender|type|text. Each reached client must hear it exactly
        // once, every other client never.
        const QString expected = QStringLiteral("Message|25|%1|%2").arg(QString::fromUtf8(c.type), QString::fromUtf8(c.message));
        for (auto &[employee, chat] : clients) {
            ASSERT_TRUE(chat->waitUntilHeard(QStringLiteral("Message|25|-1|") + marker)) << employee.toStdString();
            EXPECT_EQ(chat->heard.count(expected), c.reached.count(employee) ? 1 : 0) << employee.toStdString();
        }
    }
}

TEST_F(KTServerAgent, TalkPrivateIsRefusedAndSendsNothingWhenItsValuesAreWrong)
{
    ASSERT_NO_FATAL_FAILURE(startAgent());
    for (const char *employee : {"7", "25"})
        client(QString::fromLatin1(employee));
    addPresence(kMainAlias, 7, clients["7"]->uid, 3);
    addPresence(kMainAlias, 25, clients["25"]->uid, 3);
    ChatClient stranger(agent->port()); // connected, never signed in

    // Each case must throw and deliver nothing. The cases are a non-integer type, a sender other
    // than the caller's own employee, a non-numeric enterprise tag, and a caller with no session.
    const struct {
        const char *why;
        ChatClient *from;
        const char *send, *type;
    } cases[] = {
        {"a type that is not a number", clients["25"].get(), "25", "abc"},
        {"a fractional type", clients["25"].get(), "25", "1.5"},
        {"a forged sender", clients["7"].get(), "25", "1040"},
        {"a forged sender with tags", clients["7"].get(), "(3)[A]25", "-1"},
        {"an enterprise that is not a number", clients["25"].get(), "(3 or 1=1)25", "1040"},
        {"no session", &stranger, "25", "-1"},
    };
    int round = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        for (auto &[employee, chat] : clients)
            chat->heard.clear();
        EXPECT_THROW(c.from->talk(QString::fromUtf8(c.send), QStringLiteral("(7,25)"), QString::fromUtf8(c.type), QStringLiteral("forged")),
                     rpc::RemoteException);
        const QString marker = QStringLiteral("marker %1").arg(++round);
        clients["25"]->talk(QStringLiteral("25"), QString(), QStringLiteral("-1"), marker);
        for (auto &[employee, chat] : clients) {
            ASSERT_TRUE(chat->waitUntilHeard(QStringLiteral("Message|25|-1|") + marker)) << employee.toStdString();
            // The marker is the only thing anyone heard, so the refused call delivered nothing,
            // not even to its caller.
            EXPECT_EQ(chat->heard, QStringList{QStringLiteral("Message|25|-1|") + marker}) << employee.toStdString();
        }
    }
}

TEST_F(KTServerAgent, LogoutTellsEveryoneIncludingTheCaller)
{
    ASSERT_NO_FATAL_FAILURE(startAgent());
    ChatClient &seven = client(QStringLiteral("7"));
    ChatClient &nine = client(QStringLiteral("9"));
    // Logout goes through its own proxy on the client's channel, with the uid from login.
    contracts::LoginServiceProxy(seven.channel).Logout(seven.uid, QStringLiteral("7"));
    // The caller hears its own logout too.
    EXPECT_TRUE(seven.waitUntilHeard(QStringLiteral("UserLogout|7")));
    EXPECT_TRUE(nine.waitUntilHeard(QStringLiteral("UserLogout|7")));
    // Signed out: it may no longer talk as 7.
    EXPECT_THROW(seven.talk(QStringLiteral("7"), QString(), QStringLiteral("-1"), QString()), rpc::RemoteException);
}

TEST_F(KTServerAgent, ADisconnectedClientsPresenceRowsGoAndTheOthersHearItLeft)
{
    ASSERT_NO_FATAL_FAILURE(startAgent());
    ChatClient &seven = client(QStringLiteral("7"));
    ChatClient &nine = client(QStringLiteral("9"));
    // 7 is present in both databases, so the test sees the cleanup reach each.
    addPresence(kMainAlias, 7, seven.uid, 3);
    addPresence(kServerAAlias, 7, seven.uid, 3);
    addPresence(kMainAlias, 9, nine.uid, 3);

    // Closing the channel, not logging out, is what is expected to trigger the cleanup.
    seven.channel.close();
    EXPECT_TRUE(nine.waitUntilHeard(QStringLiteral("UserLogout|7")));
    EXPECT_TRUE(waitUntilGone(kMainAlias, seven.uid));
    EXPECT_TRUE(waitUntilGone(kServerAAlias, seven.uid));
    // Only the disconnected client's rows go; 9's row stays.
    EXPECT_EQ(presenceRows(kMainAlias, nine.uid), 1);
}

TEST_F(KTServerAgent, ThePresenceCheckDeletesRowsOfNoLiveSessionAndLogsEach)
{
    // A well-formed uid that no session owns.
    const QString unknown = QStringLiteral("{00000000-0000-0000-0000-000000000001}");
    // One empty and one null uid; presenceRows counts both under ''.
    addPresence(kMainAlias, 30, QString(), 3);
    addPresence(kMainAlias, 31, QVariant(), 3);
    addPresence(kMainAlias, 32, unknown, 3);
    addPresence(kServerAAlias, 33, unknown, 3);
    // The stale rows exist before the agent starts, and a check runs every second.
    ASSERT_NO_FATAL_FAILURE(startAgent(1));
    ChatClient &seven = client(QStringLiteral("7"));
    // A live session's row, added after sign-in, must survive the checks.
    addPresence(kMainAlias, 7, seven.uid, 3);

    EXPECT_TRUE(waitUntilGone(kMainAlias, QString()));
    EXPECT_TRUE(waitUntilGone(kMainAlias, unknown));
    EXPECT_TRUE(waitUntilGone(kServerAAlias, unknown));
    EXPECT_EQ(presenceRows(kMainAlias, seven.uid), 1) << "the row of a live session stays";
    const QString log = agent->log();
    // The empty-uid line covers both the empty and the null row of the main database.
    for (const auto &[database, uid] : {std::pair{kMainAlias, QString()}, std::pair{kMainAlias, unknown}, std::pair{kServerAAlias, unknown}})
        EXPECT_TRUE(log.contains(QStringLiteral(" ServerAgent: 定期检查：数据库 %1与在线数不一致  delete uid='%2'").arg(database, uid)))
            << log.toStdString();
    EXPECT_FALSE(log.contains(kPassword)) << "the database password is never logged";
}

TEST_F(KTServerAgent, StoppingTellsEveryConnectedClientAndExitsCleanly)
{
    ASSERT_NO_FATAL_FAILURE(startAgent());
    ChatClient &seven = client(QStringLiteral("7"));
    ChatClient &nine = client(QStringLiteral("9"));
    QElapsedTimer stopping;
    stopping.start();
    EXPECT_EQ(agent->terminate(), 0);
    EXPECT_LE(stopping.elapsed(), 5000) << "a stop request is served within five seconds";
    // Both clients are still connected when the stop is requested, so each must have received the
    // broadcast.
    EXPECT_TRUE(seven.waitUntilHeard(QStringLiteral("ShutdownServer")));
    EXPECT_TRUE(nine.waitUntilHeard(QStringLiteral("ShutdownServer")));
}

TEST_F(KTServerAgent, WithAnAccessKeyOnlyClientsThatProveItSignIn)
{
    // The key is stored encrypted with the stored-password key under AccessKey, in the agent's
    // first section.
    ASSERT_NO_FATAL_FAILURE(startAgent(3600, QStringLiteral("AccessKey=%1\r\n").arg(cipher::Encrypt(QStringLiteral("chat-key"), cipher::storedPasswordKey()))));
    const struct {
        const char *key;
        bool signedIn;
    } cases[] = {{"", false}, {"chat-guess", false}, {"chat-key", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        ChatClient client(agent->port());
        client.channel.options().accessKey = QByteArray(c.key);
        try {
            client.login(QStringLiteral("25"));
            EXPECT_TRUE(c.signedIn);
        } catch (const rpc::RemoteException &e) {
            EXPECT_FALSE(c.signedIn);
            // A refused key must surface as the access-denied class, not as some other remote
            // failure.
            EXPECT_EQ(e.className(), rpc::kAccessDenied);
        }
    }
    EXPECT_FALSE(agent->log().contains(QStringLiteral("chat-key"))) << "the key is never logged";
}

TEST_F(KTServerAgent, BeyondLoopbackItServesACertificateOfItsOwnThatTheKeyVouchesFor)
{
    // Serving beyond loopback can only be tested with a real machine address.
    const QHostAddress address = rpc::testing::nonLoopbackIPv4();
    if (address.isNull())
        GTEST_SKIP() << "this computer has no IPv4 address beyond loopback";
    const QString stored = cipher::Encrypt(QStringLiteral("chat-key"), cipher::storedPasswordKey());
    ASSERT_NO_FATAL_FAILURE(startAgent(3600, QStringLiteral("AccessKey=%1\r\n").arg(stored), address.toString()));
    // The certificate file sits in the agent's own directory.
    const QSslCertificate certificate = QSslCertificate::fromPath(agent->path(QStringLiteral("tls/certificate.pem"))).value(0);
    ASSERT_FALSE(certificate.isNull()) << "made on the first start";
    EXPECT_TRUE(agent->log().contains(rpc::readableFingerprint(rpc::certificateFingerprint(certificate)))) << agent->log().toStdString();
    const struct {
        const char *key;
        bool signedIn;
    } cases[] = {{"", false}, {"chat-key", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        ChatClient client(agent->port());
        client.channel.setEndpoint(address.toString(), agent->port());
        client.channel.options().tls.enabled.reset(); // as a client without Tls in its connection.ini
        client.channel.options().accessKey = QByteArray(c.key);
        try {
            client.login(QStringLiteral("25"));
            EXPECT_TRUE(c.signedIn);
        } catch (const rpc::TrustError &e) {
            EXPECT_FALSE(c.signedIn) << e.message().toStdString();
        }
    }
}
