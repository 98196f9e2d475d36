// The client's message endpoint end to end: signing in writes the presence
// row and announces the client, chat events reach the windows that listen to
// them, scripts and saves send through it, it finds a restarted server again
// and signs out when the main window closes.

#include "messagingfixture.h"

#include "client/shell/mainlist.h"
#include "client/shell/menuwidgets.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <csignal>

using namespace kt::messaging::testing;
using namespace kt::document::testing;
using kt::document::TKTOrder;

namespace {

// Every test runs once per engine given to INSTANTIATE_TEST_SUITE_P at the end, on Firebird and on
// PostgreSql. It works through the fixture's main window, data module dm, second client other,
// message server agent and recording presenter.
class Messaging : public MessagingFixture, public ::testing::WithParamInterface<kt::db::Engine> {
protected:
    // Tells the fixture which engine the current parameter chooses, so it prepares that database.
    bool onPostgreSql() const override { return GetParam() == kt::db::Engine::PostgreSql; }

    // The purchase order list (301) runs this when told; each run leaves a row in ss_error.
    void listen(int receiptMessage, int receiptLoginout)
    {
        // An ASSERT here only leaves this helper, so callers wrap listen() in
        // ASSERT_NO_FATAL_FAILURE to stop the test as well. The locate puts kt_order_type on type
        // 301, so the set() below writes that row's receipt flags and formula.
        ASSERT_TRUE(dm.kt_order_type.locate(QStringLiteral("order_type_number"), 301));
        set(dm.kt_order_type, {{QStringLiteral("f_receipt_message"), receiptMessage},
                               {QStringLiteral("f_receipt_message_loginout"), receiptLoginout},
                               {QStringLiteral("formula_receipt_message"),
                                QStringLiteral("XRunSql('insert into ss_error (error_message) values (''heard by the list'')'); result := 1;")}});
    }
    // Each ss_error line carrying the marker text stands for one run of the receipt formula that
    // listen() installs, so this count is the number of runs.
    int heardByTheList() { return errorLogLines(QStringLiteral("heard by the list")); }

    // The tabs whose window talks with employee 2 about the list.
    int pagesTalkingWith2() const
    {
        // Matches tabs by both hint and help keyword. A result of 2 would mean a second window was
        // opened for the same conversation instead of reusing the first.
        int n = 0;
        for (int i = 0; i < main->mainPage()->count(); ++i)
            n += main->pageHint(i) == QStringLiteral("talking2") && main->pageHelpKeyword(i) == QStringLiteral("301") ? 1 : 0;
        return n;
    }
};

} // namespace

TEST_P(Messaging, SigningInWritesThePresenceRowAndAnnouncesTheClient)
{
    ASSERT_TRUE(endpoint());
    ASSERT_TRUE(main->bMessageConnected);
    const QString uid = endpoint()->sMessage_Guid;
    ASSERT_FALSE(uid.isEmpty());
    // Exactly one presence row is expected, built as uid|machine|address from the endpoint's own
    // id.
    EXPECT_EQ(presence(), QStringList{uid + QStringLiteral("|pc-admin|127.0.0.1")});
    EXPECT_EQ(rows(QStringLiteral("select count(*) from ss_user where user_name='admin' and last_login_datetime is not null")),
              QStringList{QStringLiteral("1")});
    // The prefix is the client's announcement, the same one used later to know the announcement
    // has gone round; heard is printed when it fails.
    EXPECT_TRUE(other->waitUntilHeard(QStringLiteral("Message|1|-1|"))) << other->heard.join(QLatin1Char('\n')).toStdString();
    // Nothing in these steps may raise a message box; messages() is printed if one was.
    EXPECT_TRUE(presenter.messages.isEmpty()) << messages().toStdString();
}

// round.heard is a running total. The first message opens one window and runs the formula once
// (1), the second reuses that window and only runs the formula again (2), and the tab count stays
// at tabs + 1 both times.
TEST_P(Messaging, AChatMessageOpensOneWindowForItsTypeAndTheNextOnlyRunsItsReceiptFormula)
{
    ASSERT_NO_FATAL_FAILURE(listen(1, 0));
    const int tabs = main->mainPage()->count();

    const struct {
        const char *message;
        int heard;
    } rounds[] = {{"第一条", 1}, {"第二条", 2}};
    for (const auto &round : rounds) {
        SCOPED_TRACE(round.message);
        ASSERT_NO_THROW(other->talk(QStringLiteral("2"), QStringLiteral("(1)"), QStringLiteral("301"), QString::fromUtf8(round.message)));
        // eventually() waits for the count to be reached, and the EXPECT_EQ after it catches
        // overshoot: a formula run twice for one message gives 2 in the first round.
        EXPECT_TRUE(eventually([&] { return heardByTheList() >= round.heard; }));
        EXPECT_EQ(heardByTheList(), round.heard);
        EXPECT_EQ(pagesTalkingWith2(), 1);
        EXPECT_EQ(main->mainPage()->count(), tabs + 1);
    }
    EXPECT_TRUE(presenter.messages.isEmpty()) << messages().toStdString();
}

// Two ways of failing to open: a type that does not exist (9999), and type 301 whose table 1 query
// names a missing table. Each must leave only its journal line, with no tab, no message box and
// the connection still up.
TEST_P(Messaging, AWindowThatCannotBeOpenedForAMessageIsJournalledAndNotShown)
{
    // The list's rows come from a table that does not exist.
    ASSERT_TRUE(dm.kt_table.locate(QStringLiteral("order_type_number;table_number"), QVariantList{301, 1}));
    set(dm.kt_table, {{QStringLiteral("select_sql"), QStringLiteral("select * from no_such_table")}});
    const struct {
        const char *type, *journalled;
    } cases[] = {{"9999", "document type 9999 is not in the metadata"}, {"301", "load query of table 1 failed"}};
    const int tabs = main->mainPage()->count();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        ASSERT_NO_THROW(other->talk(QStringLiteral("2"), QStringLiteral("(1)"), QString::fromUtf8(c.type), QStringLiteral("打不开")));
        // On failure every ss_error line is printed, so the journal text that was actually written
        // can be seen.
        EXPECT_TRUE(eventually([&] { return errorLogLines(QString::fromUtf8(c.journalled)) > 0; }))
            << rows(QStringLiteral("select error_message from ss_error")).join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(main->mainPage()->count(), tabs);
        EXPECT_TRUE(presenter.messages.isEmpty()) << messages().toStdString();
        EXPECT_TRUE(main->bMessageConnected);
    }
}

TEST_P(Messaging, SignInsAndOutsReachTheWindowsThatListenToThem)
{
    // listen(0, 1) makes the list react to sign-ins and sign-outs only, not to chat messages. The
    // list has to be open (openQuery) for its window to hear them, and its hint then contains
    // "loginout".
    ASSERT_NO_FATAL_FAILURE(listen(0, 1));
    TKTOrder *list = openQuery(301);
    ASSERT_TRUE(list) << messages().toStdString();
    ASSERT_TRUE(main->pageHint(main->mainPage()->count() - 1).contains(QStringLiteral("loginout")));
    // The client's own announcement has gone round before counting starts.
    ASSERT_TRUE(other->waitUntilHeard(QStringLiteral("Message|1|-1|")));
    // The pause lets any late run caused by the announcement land before the baseline is taken.
    QTest::qWait(500);
    const int before = heardByTheList();

    // One sign-out of employee 2 must give exactly one more run.
    ASSERT_NO_THROW(other->logout(QStringLiteral("2")));
    EXPECT_TRUE(eventually([&] { return heardByTheList() >= before + 1; })) << "UserLogout";
    EXPECT_EQ(heardByTheList(), before + 1);

    // A fresh client on the agent's port signs in as employee 2 and sends a talk of type -1 with
    // no text, in the form of an announcement; that is the second run.
    OtherClient again(agent->port());
    ASSERT_NO_THROW(again.login(QStringLiteral("2")));
    ASSERT_NO_THROW(again.talk(QStringLiteral("2"), QString(), QStringLiteral("-1"), QString()));
    EXPECT_TRUE(eventually([&] { return heardByTheList() >= before + 2; })) << "an announcement";
    EXPECT_EQ(heardByTheList(), before + 2);
}

TEST_P(Messaging, TheMenuPageIsRebuiltWhenAskedTo)
{
    auto *page = new kt::shell::TMain_List(main.get());
    page->initData();
    // An entry of the menu becomes a favourite of employee 1 behind the page's
    // back; the page shows it (a second time) once rebuilt.
    const QStringList entry = rows(QStringLiteral("select top 1 main_number, main_caption from ss_main where type_number=3 and f_invisible=0 order by main_number"));
    ASSERT_EQ(entry.size(), 1);
    const QString caption = entry.first().section(QLatin1Char('|'), 1);
    // Counts the page's labels whose trimmed text equals the caption; a favourite shows the
    // caption once more.
    auto shown = [&] {
        int n = 0;
        for (QLabel *label : page->findChildren<QLabel *>())
            n += label->text().trimmed() == caption ? 1 : 0;
        return n;
    };
    const int before = shown();
    sql(QStringLiteral("insert into ss_main_custom (employee_number, main_number, item_index) values (1, %1, 1)").arg(entry.first().section(QLatin1Char('|'), 0, 0)));
    // Writing straight to the database leaves the page as it was until it is rebuilt.
    ASSERT_EQ(shown(), before);

    // A talk of type -2 asks for the rebuild; afterwards the caption shows exactly once more.
    ASSERT_NO_THROW(other->talk(QStringLiteral("2"), QString(), QStringLiteral("-2"), QString()));
    EXPECT_TRUE(eventually([&] { return shown() == before + 1; })) << caption.toStdString();
    EXPECT_TRUE(presenter.messages.isEmpty()) << messages().toStdString();
}

TEST_P(Messaging, AScriptsMessageReachesTheRecipient)
{
    TKTOrder *list = openQuery(301);
    ASSERT_TRUE(list) << messages().toStdString();
    // The script's sendmessage call returns 1 when the message went out, and the recipient must
    // hear it with sender 1, type 201 and the text.
    EXPECT_EQ(list->model().makeFormula(QStringLiteral("result := XFunction('sendmessage', '1', '(2)', '201', '到货了', 0);"), false).toInt(), 1);
    EXPECT_TRUE(other->waitUntilHeard(QStringLiteral("Message|1|201|到货了"))) << other->heard.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(presenter.messages.isEmpty()) << messages().toStdString();
}

// The inserted pv_order_verify row turns on message notice for role 2 on type 201, so saving a new
// order stores exactly one me_message row for employee 2 with non-empty text.
TEST_P(Messaging, ANewOrderThatWaitsForVerificationIsPushedToTheNotifiedRole)
{
    // Here the purchaser's role is the one told of new orders.
    sql(QStringLiteral("insert into pv_order_verify (order_type_number, role_number, verify_class_number, f_verify_message) values (201, 2, 1, 1)"));
    TKTOrder *order = openNew(201);
    ASSERT_TRUE(order) << messages().toStdString();
    pickVendor(*order, QStringLiteral("宏达"));
    enterLine(*order, 0, QStringLiteral("M001"), QStringLiteral("100"), QStringLiteral("0.35"));
    save(*order);
    const QStringList stored = rows(QStringLiteral("select receipt_employee_number, message from me_message"));
    ASSERT_EQ(stored.size(), 1);
    ASSERT_TRUE(stored.first().startsWith(QStringLiteral("2|")));
    const QString text = stored.first().section(QLatin1Char('|'), 1);
    EXPECT_FALSE(text.isEmpty());
    // The recipient's client is told to reload its message window for the sender.
    EXPECT_TRUE(other->waitUntilHeard(QStringLiteral("Message|1|269|"))) << other->heard.join(QLatin1Char('\n')).toStdString();
}

TEST_P(Messaging, TheSendWindowStoresTheTextForEachTickedColleagueAndTellsTheirClients)
{
    // A second colleague is added so the recipient list has two rows, both unticked at first.
    sql(QStringLiteral("insert into dd_employee (employee_number, employee_id, employee_name, dept_number, role_number) values (3, '0003', '王仓管', 1, 2)"));
    auto *page = new kt::shell::TMain_List(main.get());
    page->initData();
    // Clicking the menu page's lb_message opens the send window, form type 268.
    QTest::mouseClick(page->lb_message, Qt::LeftButton);
    TKTOrder *w = current();
    ASSERT_TRUE(w) << messages().toStdString();
    ASSERT_EQ(w->model().iOrder_type_number, 268);
    EXPECT_EQ(listRows(*w, {"employee_name", "f_selected"}, "recipients"), (QStringList{QStringLiteral("张采购|0"), QStringLiteral("王仓管|0")}));
    auto *memo = qobject_cast<QWidget *>(com(*w, "mem_text"));
    auto *memoText = memo ? memo->findChild<QPlainTextEdit *>() : nullptr;
    ASSERT_TRUE(memoText);
    // The apostrophes in the text must come through to the stored row unchanged, as the last
    // comparison below checks.
    const QString said = QStringLiteral("明天到货，'急'");
    const QString stored = QStringLiteral("select send_employee_number, receipt_employee_number, order_type_number, f_receipt, message from me_message");

    // Nobody ticked, then no text: the window says what is missing and stores nothing.
    QTest::mouseClick(memoText->viewport(), Qt::LeftButton);
    typeText(memoText, said);
    ASSERT_TRUE(clickToolButton(*w, "btn_send"));
    EXPECT_EQ(lastMessage(), QStringLiteral("请勾选接收消息的同事"));
    kt::widgets::Grid *recipients = grid(*w, "grid_recipients");
    ASSERT_TRUE(recipients);
    // The tick cell is data row 0 in column col_f_selected; clicking the centre of its visual rect
    // toggles it from 0 to 1.
    const QModelIndex tick = recipients->model()->indexOfDataRow(0, recipients->columnIndex(recipients->columnByName(QStringLiteral("col_f_selected"))));
    QTest::mouseClick(recipients->view()->viewport(), Qt::LeftButton, {}, recipients->view()->visualRect(tick).center());
    EXPECT_EQ(listRows(*w, {"employee_name", "f_selected"}, "recipients"), (QStringList{QStringLiteral("张采购|1"), QStringLiteral("王仓管|0")}));
    QTest::mouseClick(memoText->viewport(), Qt::LeftButton);
    memoText->selectAll();
    QTest::keyClick(memoText, Qt::Key_Delete);
    ASSERT_TRUE(clickToolButton(*w, "btn_send"));
    // With a recipient ticked but the text deleted, the window asks for text, and the query below
    // shows nothing was stored after either refusal.
    EXPECT_EQ(lastMessage(), QStringLiteral("请输入消息内容"));
    EXPECT_TRUE(rows(stored).isEmpty());

    QTest::mouseClick(memoText->viewport(), Qt::LeftButton);
    typeText(memoText, said);
    // Cleared so that messages() holds only the confirmation of this send.
    presenter.messages.clear();
    ASSERT_TRUE(clickToolButton(*w, "btn_send"));
    EXPECT_EQ(messages(), QStringLiteral("发送消息|消息已发送"));
    // One row for the one ticked colleague: sender 1, recipient 2, type 269, not yet received, and
    // the text as typed.
    EXPECT_EQ(rows(stored), QStringList{QStringLiteral("1|2|269|0|") + said});
    EXPECT_TRUE(other->waitUntilHeard(QStringLiteral("Message|1|269|"))) << other->heard.join(QLatin1Char('\n')).toStdString();
    // After a send the memo is emptied for the next message.
    EXPECT_TRUE(w->controlPropertyByName(QStringLiteral("mem_text"), QStringLiteral("text"), 0).toString().isEmpty());
}

// Each round stores a message from employee 2 and tells employee 1's client. The conversation
// (type 269) is opened once, behind the current tab, and reloads on the next message.
TEST_P(Messaging, AColleaguesMessageOpensHisConversationBehindTheCurrentTabWhichReloadsAndFlashesOnTheNext)
{
    auto *menu = new kt::shell::TMain_List(main.get());
    menu->initData();
    const int tabs = main->mainPage()->count();
    const int current = main->mainPage()->currentIndex();
    ASSERT_GE(current, 0);
    auto conversation = [&] {
        for (int i = 0; i < main->mainPage()->count(); ++i)
            if (main->pageHint(i) == QStringLiteral("talking2") && main->pageHelpKeyword(i) == QStringLiteral("269"))
                return i;
        return -1;
    };
    auto shownRows = [&](int index) {
        auto *w = qobject_cast<TKTOrder *>(main->hostedWindow(main->pageTag(index)));
        return w ? listRows(*w, {"message"}) : QStringList{QStringLiteral("no window")};
    };
    const char *sent[] = {"第一条", "第二条"};
    QStringList expected;
    for (const char *text : sent) {
        SCOPED_TRACE(text);
        // The seconds value is expected.size() + 10, so 10, then 11. The second message is later,
        // and expected.prepend() lists it first, newest on top.
        sql(QStringLiteral("insert into me_message (order_type_number, send_employee_number, receipt_employee_number, f_receipt, message, send_datetime) "
                           "values (269, 2, 1, 0, '%1', '2026-01-01 10:00:%2')")
                .arg(QString::fromUtf8(text))
                .arg(expected.size() + 10));
        // A message of someone else is not part of the conversation.
        sql(QStringLiteral("insert into me_message (order_type_number, send_employee_number, receipt_employee_number, f_receipt, message) "
                           "values (269, 5, 1, 0, 'other')"));
        expected.prepend(QString::fromUtf8(text));
        // A talk of type 269 with no text only tells the client to reload; the rows shown come
        // from me_message.
        ASSERT_NO_THROW(other->talk(QStringLiteral("2"), QStringLiteral("(1)"), QStringLiteral("269"), QString()));
        EXPECT_TRUE(eventually([&] { return conversation() >= 0 && shownRows(conversation()).size() == expected.size(); }));
        const int page = conversation();
        ASSERT_GE(page, 0);
        EXPECT_EQ(shownRows(page), expected);
        // Still one extra tab in the second round: the existing conversation is reloaded, not
        // opened again.
        EXPECT_EQ(main->mainPage()->count(), tabs + 1);
        // The current tab is not changed by an arriving message; the conversation only flashes.
        EXPECT_EQ(main->mainPage()->currentIndex(), current);
        EXPECT_TRUE(main->pageFlashing(page));
        // Looking at it stops the flashing.
        main->mainPage()->setCurrentIndex(page);
        main->mainPage()->setCurrentIndex(current);
        EXPECT_FALSE(main->pageFlashing(page));
    }
    EXPECT_TRUE(presenter.messages.isEmpty()) << messages().toStdString();
}

TEST_P(Messaging, AVerificationReachesTheOperatorsOwnClientWithinTwoSeconds)
{
    // The administrator's verifications notify the order's operator; here
    // the purchaser's role is also told of new orders.
    sql(QStringLiteral("update pv_order_verify set f_verify_message=1 where order_type_number=201 and role_number=1;"
                       "insert into pv_order_verify (order_type_number, role_number, verify_class_number, f_verify_message) values (201, 2, 1, 1)"));
    // Dropping the fixture's second client lets the peer process sign in as employee 2. The wait
    // makes sure the server has removed the old session first.
    other.reset(); // employee 2 signs in with a client of his own; the server forgets his old session
    ASSERT_TRUE(eventually([&] { return rows(QStringLiteral("select count(*) from me_active_employee where employee_number=2")) == QStringList{QStringLiteral("0")}; }));
    QProcess peer;
    QStringList said;
    QObject::connect(&peer, &QProcess::readyReadStandardOutput, [&] {
        while (peer.canReadLine())
            said << QString::fromUtf8(peer.readLine()).trimmed();
    });
    peer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The peer binary is found under KT_BINARY_DIR and gets the connection.ini, user and password.
    // Each line it prints is collected, trimmed, in said.
    peer.start(qEnvironmentVariable("KT_BINARY_DIR") + QStringLiteral("/tests/client_peer"),
               {dir.filePath(QStringLiteral("connection.ini")), QStringLiteral("张采购"), QStringLiteral("1234")});
    ASSERT_TRUE(peer.waitForStarted());
    EXPECT_TRUE(eventually([&] { return said.contains(QStringLiteral("ready")); })) << said.join(QLatin1Char('\n')).toStdString();
    // The conversation tab of employee 2's client: "flashing|rows" of its last report.
    auto conversationTab = [&]() -> QString {
        for (auto it = said.crbegin(); it != said.crend(); ++it)
            if (it->startsWith(QStringLiteral("tab|")) && it->section(QLatin1Char('|'), 2, 2) == QStringLiteral("talking1"))
                return it->section(QLatin1Char('|'), 3);
        return {};
    };
    // Waits up to 5 s for the exact report but passes only if it came within 2000 ms, so a slow
    // delivery fails with its report still in said.
    auto within2s = [&](const QString &state) {
        QElapsedTimer clock;
        clock.start();
        const bool seen = QTest::qWaitFor([&] { return said.contains(QStringLiteral("tab|消息记录|talking1|") + state); }, 5000);
        return seen && clock.elapsed() <= 2000;
    };

    // The order is entered and saved; it counts as employee 2's, who entered it at his workstation.
    TKTOrder *order = openNew(201);
    ASSERT_TRUE(order) << messages().toStdString();
    pickVendor(*order, QStringLiteral("宏达"));
    enterLine(*order, 0, QStringLiteral("M001"), QStringLiteral("100"), QStringLiteral("0.35"));
    save(*order);
    // "1|1": the conversation tab flashes and holds one row, the notice of the new order.
    EXPECT_TRUE(within2s(QStringLiteral("1|1"))) << "the new order: " << said.join(QLatin1Char('\n')).toStdString();
    const int orderNumber = number(table(*order, "head"), "order_number");
    order->close();
    // Making employee 2 the order's operator routes the verification notices to his client; the
    // order is reopened to load that change.
    sql(QStringLiteral("update im_order_head set operator_number=2 where order_number=%1").arg(orderNumber));
    order = openExisting(201, orderNumber);
    ASSERT_TRUE(order) << messages().toStdString();

    const struct {
        const char *step, *state;
    } verifications[] = {{"first level", "1|2"}, {"second level", "1|3"}};
    for (const auto &v : verifications) {
        SCOPED_TRACE(v.step);
        ASSERT_TRUE(clickToolButton(*order, "btn_verify"));
        EXPECT_TRUE(within2s(QString::fromUtf8(v.state))) << said.join(QLatin1Char('\n')).toStdString();
    }
    // The peer looks at each flashing tab it reports, so its last report settles at not flashing
    // with 3 rows.
    EXPECT_TRUE(eventually([&] { return conversationTab() == QStringLiteral("0|3"); })) << "looked at: " << conversationTab().toStdString();
    EXPECT_EQ(rows(QStringLiteral("select verify_class_number, f_verify from im_order_head where order_number=%1").arg(orderNumber)),
              QStringList{QStringLiteral("2|1")});
    // The peer prints "message|" for every message box it answers; none may appear.
    EXPECT_FALSE(said.join(QLatin1Char('\n')).contains(QStringLiteral("message|"))) << said.join(QLatin1Char('\n')).toStdString();
    peer.terminate();
    peer.waitForFinished(5000);
}

TEST_P(Messaging, AfterTheServerRestartsTheClientSignsInAgainWithANewId)
{
    // The menu page, whose label says whether messages can be sent.
    auto *page = new kt::shell::TMain_List(main.get());
    page->initData();
    auto *label = page->findChild<QLabel *>(QStringLiteral("lb_message"));
    ASSERT_TRUE(label);
    // This label text means messages can be sent; the test checks it flips while the server is
    // away.
    EXPECT_EQ(label->text(), QStringLiteral("发 送 消 息"));

    const QString first = endpoint()->sMessage_Guid;
    ASSERT_FALSE(first.isEmpty());
    ::kill(pid_t(agent->pid()), SIGTERM); // ShutdownServer to everyone, then the server ends
    // The connection flag drops first, then the label changes, and once the server has ended no
    // presence row is left.
    EXPECT_TRUE(eventually([&] { return !main->bMessageConnected; }));
    EXPECT_EQ(label->text(), QStringLiteral("未连接到消息服务器"));
    EXPECT_TRUE(eventually([&] { return !agent->running(); }));
    EXPECT_TRUE(presence().isEmpty());

    // After the restart the client must connect again by itself, under an id that differs from the
    // first one, and write a new presence row for that id.
    ASSERT_TRUE(agent->restart()) << agent->failure().toStdString();
    EXPECT_TRUE(eventually([&] { return main->bMessageConnected; }));
    EXPECT_EQ(label->text(), QStringLiteral("发 送 消 息"));
    const QString second = endpoint()->sMessage_Guid;
    EXPECT_FALSE(second.isEmpty());
    EXPECT_NE(second, first);
    EXPECT_EQ(presence(), QStringList{second + QStringLiteral("|pc-admin|127.0.0.1")});
    EXPECT_TRUE(presenter.messages.isEmpty()) << messages().toStdString();
}

TEST_P(Messaging, AServerThatIsNotThereAtSignInIsFoundOnceItStarts)
{
    // Closes the fixture's window and stops the server, so the next sign-in (loadSession) finds no
    // server.
    main.reset();
    ASSERT_EQ(agent->terminate(), 0);
    loadSession();
    EXPECT_FALSE(main->bMessageConnected);
    ASSERT_TRUE(endpoint());
    // With no server the endpoint exists but has no id yet, and no presence row is written.
    EXPECT_TRUE(endpoint()->sMessage_Guid.isEmpty());
    EXPECT_TRUE(presence().isEmpty());

    ASSERT_TRUE(agent->restart()) << agent->failure().toStdString();
    EXPECT_TRUE(eventually([&] { return main->bMessageConnected; }));
    EXPECT_EQ(presence(), QStringList{endpoint()->sMessage_Guid + QStringLiteral("|pc-admin|127.0.0.1")});
    EXPECT_TRUE(presenter.messages.isEmpty()) << messages().toStdString();
}

// The same close runs twice, first with the server up, then after kill9 removes it without notice.
// Either way closing must sign out and clear the presence row.
TEST_P(Messaging, ClosingTheMainWindowSignsOutAlsoWhenTheServerIsGone)
{
    const struct {
        const char *why;
        bool serverGone;
    } cases[] = {{"the server there", false}, {"the server gone", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        if (c.serverGone)
            agent->kill9();
        ASSERT_TRUE(main->bMessageConnected);
        const QString uid = endpoint()->sMessage_Guid;
        presenter.messages.clear();
        main->show();
        EXPECT_TRUE(main->close());
        // Closing asks for confirmation with the window title as caption; the presenter answers
        // OK, so close() returns true.
        EXPECT_EQ(presenter.messages, QStringList{main->windowTitle() + QStringLiteral("|确定要退出系统吗？")});
        EXPECT_FALSE(main->bMessageConnected);
        EXPECT_TRUE(presence().isEmpty());
        if (!c.serverGone) {
            // Only a running server can pass the sign-out on to the other client.
            EXPECT_TRUE(other->waitUntilHeard(QStringLiteral("UserLogout|1"))) << other->heard.join(QLatin1Char('\n')).toStdString();
        }
        // The next round with a new main window signed in again.
        if (!c.serverGone) {
            // A new signed-in main window for the second round, which the ASSERT on
            // bMessageConnected at its start depends on.
            main.reset();
            loadSession();
        }
    }
}

// Tag rules traced by the cases: id 7 alone gives "7", server A adds "[A]" in front, web mode adds
// the enterprise "(3)" in front of that, so both give "(3)[A]7".
TEST(SenderTag, NamesTheEnterpriseInWebModeAndTheServerOfTheMainDatabase)
{
    const struct {
        bool web;
        int enterprise;
        const char *server, *tag;
    } cases[] = {
        {false, 3, "", "7"},
        {false, 3, "A", "[A]7"},
        {true, 3, "", "(3)7"},
        {true, 3, "A", "(3)[A]7"},
    };
    for (const auto &c : cases) {
        // Session is a global, so each case starts from a fresh TSession, and it is reset again
        // after the loop for later tests.
        kt::foundation::Session = kt::foundation::TSession();
        kt::foundation::Session.xb_web = c.web;
        kt::foundation::Session.enterprise_number = c.enterprise;
        auto da = std::make_shared<kt::data::TDA_FireBird>();
        da->sServerName = QString::fromUtf8(c.server);
        // The server name is read from da[0], the connection of the main database.
        kt::foundation::Session.da[0] = da;
        EXPECT_EQ(kt::messaging::senderTag(QStringLiteral("7")), QString::fromUtf8(c.tag)) << c.tag;
    }
    kt::foundation::Session = kt::foundation::TSession();
}

// Each instance is named after its engine via engineName, so results show which database failed.
INSTANTIATE_TEST_SUITE_P(Databases, Messaging, ::testing::Values(kt::db::Engine::Firebird, kt::db::Engine::PostgreSql),
                         [](const ::testing::TestParamInfo<kt::db::Engine> &info) { return kt::db::engineName(info.param).toStdString(); });
