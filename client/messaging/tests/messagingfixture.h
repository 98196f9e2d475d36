#pragma once

// A client in remote mode with its main window, signed in as admin (employee
// 1) through a real KTServer, and a real KTServerAgent; both servers work on
// one database held by a Firebird server of the test's own. Another user,
// employee 2 (张采购, purchasing manager), is a raw client of the message
// server through the contract's proxies.

#include "client/document/tests/documentfixture.h"

#include "client/document/openers.h"
#include "client/messaging/messageform.h"
#include "client/messaging/reconnectprobe.h"
#include "client/shell/signin.h"
#include "client/shell/windowopeners.h"
#include "common/contracts/ktagentlibrary.h"
#include "common/contracts/tests/recordingchatclient.h"
#include "server/tests/firebirdserverprocess.h"
#include "server/tests/ktserverprocess.h"

#include <QDeadlineTimer>

namespace kt::messaging::testing {

using server::testing::DatabaseServer;
using server::testing::FirebirdServerProcess;
using server::testing::ServerProcess;

constexpr int kWaitMs = 20000;

using OtherClient = contracts::testing::RecordingChatClient;

// Both servers on one database: a Firebird server's, or a PostgreSQL database
// when onPostgreSql() says so.
class MessagingFixture : public document::testing::DocumentFixture {
protected:
    virtual bool onPostgreSql() const { return false; }

    static inline const QString kPassword = QStringLiteral("messaging-secret");
    static inline const QString kAlias = QStringLiteral("ktmessaging");

    void SetUp() override
    {
        QString why;
        if (!FirebirdServerProcess::available(&why))
            GTEST_SKIP() << why.toStdString();
        ReconnectProbe::intervalMs = 1000;
        installMessageEndpoint();
        document::installWindowOpeners(); // the menu page's links and pushed messages open windows
        ClientFixture::SetUp();
        DatabaseServer db;
        if (onPostgreSql()) {
            const auto postgres = server::testing::postgresDatabase(&why);
            ASSERT_TRUE(postgres) << why.toStdString();
            db = *postgres;
        } else {
            firebird = std::make_unique<FirebirdServerProcess>(kAlias, database.database, kPassword);
            ASSERT_TRUE(firebird->start()) << firebird->failure().toStdString();
            db = DatabaseServer{firebird->host(), kAlias, firebird->user(), kPassword};
        }
        ktserver = std::make_unique<ServerProcess>(db);
        ASSERT_TRUE(ktserver->start()) << ktserver->failure().toStdString();
        agent = std::make_unique<ServerProcess>(db);
        agent->setProgram(QStringLiteral("KTServerAgent"), QStringLiteral("AgentPort"));
        ASSERT_TRUE(agent->start()) << agent->failure().toStdString();

        writeFile(QStringLiteral("connection.ini"), QStringLiteral("[Connection1]\r\nConnectType=2\r\nHost=127.0.0.1\r\nServerPort=%1\r\nAgentPort=%2\r\n")
                                                         .arg(ktserver->port())
                                                         .arg(agent->port()));
        shell::SignInContext context;
        context.connectionIni = dir.filePath(QStringLiteral("connection.ini"));
        ASSERT_EQ(shell::signIn(QStringLiteral("admin"), QStringLiteral("admin"), context), 1) << messages().toStdString();
        Session().computer_name = QStringLiteral("pc-admin");
        Session().local_ip = QStringLiteral("127.0.0.1");
        // The starter company's purchaser (张采购, employee 2, password 1234) is
        // present at the message server before the main window opens.
        other = std::make_unique<OtherClient>(agent->port());
        ASSERT_NO_THROW(other->login(QStringLiteral("2")));
        sql(QStringLiteral("insert into me_active_employee (employee_number, uid, host_name, ip_address) values (2, '%1', 'pc-2', '127.0.0.1')")
                .arg(other->uid));
        sessiondata::KTDM = &dm;
        loadSession();
    }

    void TearDown() override
    {
        DocumentFixture::TearDown();
        other.reset();
        agent.reset();
        ktserver.reset();
        firebird.reset();
        shell::messageEndpointFactory() = {};
        shell::windowOpeners() = {};
        ReconnectProbe::intervalMs = 10000;
    }

    TMessageForm *endpoint() const { return main ? dynamic_cast<TMessageForm *>(main->messageForm()) : nullptr; }

    // The presence rows of employee 1: "uid|host_name|ip_address", the login time set.
    QStringList presence()
    {
        return rows(QStringLiteral("select uid, host_name, ip_address from me_active_employee where employee_number=1 and login_time is not null"));
    }

    // Waits with the event loop running until the condition holds.
    static bool eventually(const std::function<bool()> &condition) { return QTest::qWaitFor(condition, kWaitMs); }

    std::unique_ptr<FirebirdServerProcess> firebird;
    std::unique_ptr<ServerProcess> ktserver;
    std::unique_ptr<ServerProcess> agent;
    std::unique_ptr<OtherClient> other;
};

} // namespace kt::messaging::testing
