// The client's message endpoint end to end: signing in writes the presence
// row and announces the client, chat events reach the windows that listen to
// them, scripts and saves send through it, it finds a restarted server again
// and signs out when the main window closes.

#include "messagingfixture.h"

#include "client/shell/mainlist.h"

#include <QLabel>
#include <csignal>

using namespace kt::messaging::testing;
using kt::document::TKTOrder;

namespace {

class Messaging : public MessagingFixture {
protected:
    // The purchase order list (301) runs this when told; each run leaves a row in ss_error.
    void listen(int receiptMessage, int receiptLoginout)
    {
        ASSERT_TRUE(dm.kt_order_type.locate(QStringLiteral("order_type_number"), 301));
        set(dm.kt_order_type, {{QStringLiteral("f_receipt_message"), receiptMessage},
                               {QStringLiteral("f_receipt_message_loginout"), receiptLoginout},
                               {QStringLiteral("formula_receipt_message"),
                                QStringLiteral("XRunSql('insert into ss_error (error_message) values (''heard by the list'')'); result := 1;")}});
    }
    int heardByTheList() { return errorLogLines(QStringLiteral("heard by the list")); }

    // The tabs whose window talks with employee 2 about the list.
    int pagesTalkingWith2() const
    {
        int n = 0;
        for (int i = 0; i < main->mainPage()->count(); ++i)
            n += main->pageHint(i) == QStringLiteral("talking2") && main->pageHelpKeyword(i) == QStringLiteral("301") ? 1 : 0;
        return n;
    }
};

} // namespace

TEST_F(Messaging, SigningInWritesThePresenceRowAndAnnouncesTheClient)
{
    ASSERT_TRUE(endpoint());
    ASSERT_TRUE(main->bMessageConnected);
    const QString uid = endpoint()->sMessage_Guid;
    ASSERT_FALSE(uid.isEmpty());
    EXPECT_EQ(presence(), QStringList{uid + QStringLiteral("|pc-admin|127.0.0.1")});
    EXPECT_EQ(rows(QStringLiteral("select count(*) from ss_user where user_name='admin' and last_login_datetime is not null")),
              QStringList{QStringLiteral("1")});
    EXPECT_TRUE(other->waitUntilHeard(QStringLiteral("Message|1|-1|"))) << other->heard.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(presenter.messages.isEmpty()) << messages().toStdString();
}

TEST_F(Messaging, AChatMessageOpensOneWindowForItsTypeAndTheNextOnlyRunsItsReceiptFormula)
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
        EXPECT_TRUE(eventually([&] { return heardByTheList() >= round.heard; }));
        EXPECT_EQ(heardByTheList(), round.heard);
        EXPECT_EQ(pagesTalkingWith2(), 1);
        EXPECT_EQ(main->mainPage()->count(), tabs + 1);
    }
    EXPECT_TRUE(presenter.messages.isEmpty()) << messages().toStdString();
}

TEST_F(Messaging, AWindowThatCannotBeOpenedForAMessageIsJournalledAndNotShown)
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
        EXPECT_TRUE(eventually([&] { return errorLogLines(QString::fromUtf8(c.journalled)) > 0; }))
            << rows(QStringLiteral("select error_message from ss_error")).join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(main->mainPage()->count(), tabs);
        EXPECT_TRUE(presenter.messages.isEmpty()) << messages().toStdString();
        EXPECT_TRUE(main->bMessageConnected);
    }
}

TEST_F(Messaging, SignInsAndOutsReachTheWindowsThatListenToThem)
{
    ASSERT_NO_FATAL_FAILURE(listen(0, 1));
    TKTOrder *list = openQuery(301);
    ASSERT_TRUE(list) << messages().toStdString();
    ASSERT_TRUE(main->pageHint(main->mainPage()->count() - 1).contains(QStringLiteral("loginout")));
    // The client's own announcement has gone round before counting starts.
    ASSERT_TRUE(other->waitUntilHeard(QStringLiteral("Message|1|-1|")));
    QTest::qWait(500);
    const int before = heardByTheList();

    ASSERT_NO_THROW(other->logout(QStringLiteral("2")));
    EXPECT_TRUE(eventually([&] { return heardByTheList() >= before + 1; })) << "UserLogout";
    EXPECT_EQ(heardByTheList(), before + 1);

    OtherClient again(agent->port());
    ASSERT_NO_THROW(again.login(QStringLiteral("2")));
    ASSERT_NO_THROW(again.talk(QStringLiteral("2"), QString(), QStringLiteral("-1"), QString()));
    EXPECT_TRUE(eventually([&] { return heardByTheList() >= before + 2; })) << "an announcement";
    EXPECT_EQ(heardByTheList(), before + 2);
}

TEST_F(Messaging, TheMenuPageIsRebuiltWhenAskedTo)
{
    auto *page = new kt::shell::TMain_List(main.get());
    page->initData();
    // An entry of the menu becomes a favourite of employee 1 behind the page's
    // back; the page shows it (a second time) once rebuilt.
    const QStringList entry = rows(QStringLiteral("select first 1 main_number, main_caption from ss_main where type_number=3 and f_invisible=0 order by main_number"));
    ASSERT_EQ(entry.size(), 1);
    const QString caption = entry.first().section(QLatin1Char('|'), 1);
    auto shown = [&] {
        int n = 0;
        for (QLabel *label : page->findChildren<QLabel *>())
            n += label->text().trimmed() == caption ? 1 : 0;
        return n;
    };
    const int before = shown();
    sql(QStringLiteral("insert into ss_main_custom (employee_number, main_number, item_index) values (1, %1, 1)").arg(entry.first().section(QLatin1Char('|'), 0, 0)));
    ASSERT_EQ(shown(), before);

    ASSERT_NO_THROW(other->talk(QStringLiteral("2"), QString(), QStringLiteral("-2"), QString()));
    EXPECT_TRUE(eventually([&] { return shown() == before + 1; })) << caption.toStdString();
    EXPECT_TRUE(presenter.messages.isEmpty()) << messages().toStdString();
}

TEST_F(Messaging, AScriptsMessageReachesTheRecipient)
{
    TKTOrder *list = openQuery(301);
    ASSERT_TRUE(list) << messages().toStdString();
    EXPECT_EQ(list->model().makeFormula(QStringLiteral("result := XFunction('sendmessage', '1', '(2)', '201', '到货了', 0);"), false).toInt(), 1);
    EXPECT_TRUE(other->waitUntilHeard(QStringLiteral("Message|1|201|到货了"))) << other->heard.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(presenter.messages.isEmpty()) << messages().toStdString();
}

TEST_F(Messaging, ANewOrderThatWaitsForVerificationIsPushedToThePurchasingManager)
{
    TKTOrder *order = openNew(201);
    ASSERT_TRUE(order) << messages().toStdString();
    pickVendor(*order, QStringLiteral("宏达"));
    enterLine(*order, 0, QStringLiteral("M001"), QStringLiteral("100"), QStringLiteral("0.35"));
    save(*order);
    const QStringList stored = rows(QStringLiteral("select receipt_employee_number, message from me_message"));
    ASSERT_EQ(stored.size(), 1);
    ASSERT_TRUE(stored.first().startsWith(QStringLiteral("2|")));
    const QString text = stored.first().section(QLatin1Char('|'), 1);
    EXPECT_TRUE(other->waitUntilHeard(QStringLiteral("Message|1|201|") + text)) << other->heard.join(QLatin1Char('\n')).toStdString();
}

TEST_F(Messaging, AfterTheServerRestartsTheClientSignsInAgainWithANewId)
{
    // The menu page, whose label says whether messages can be sent.
    auto *page = new kt::shell::TMain_List(main.get());
    page->initData();
    auto *label = page->findChild<QLabel *>(QStringLiteral("lb_message"));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), QStringLiteral("发 送 消 息"));

    const QString first = endpoint()->sMessage_Guid;
    ASSERT_FALSE(first.isEmpty());
    ::kill(pid_t(agent->pid()), SIGTERM); // ShutdownServer to everyone, then the server ends
    EXPECT_TRUE(eventually([&] { return !main->bMessageConnected; }));
    EXPECT_EQ(label->text(), QStringLiteral("未连接到消息服务器"));
    EXPECT_TRUE(eventually([&] { return !agent->running(); }));
    EXPECT_TRUE(presence().isEmpty());

    ASSERT_TRUE(agent->restart()) << agent->failure().toStdString();
    EXPECT_TRUE(eventually([&] { return main->bMessageConnected; }));
    EXPECT_EQ(label->text(), QStringLiteral("发 送 消 息"));
    const QString second = endpoint()->sMessage_Guid;
    EXPECT_FALSE(second.isEmpty());
    EXPECT_NE(second, first);
    EXPECT_EQ(presence(), QStringList{second + QStringLiteral("|pc-admin|127.0.0.1")});
    EXPECT_TRUE(presenter.messages.isEmpty()) << messages().toStdString();
}

TEST_F(Messaging, AServerThatIsNotThereAtSignInIsFoundOnceItStarts)
{
    main.reset();
    ASSERT_EQ(agent->terminate(), 0);
    loadSession();
    EXPECT_FALSE(main->bMessageConnected);
    ASSERT_TRUE(endpoint());
    EXPECT_TRUE(endpoint()->sMessage_Guid.isEmpty());
    EXPECT_TRUE(presence().isEmpty());

    ASSERT_TRUE(agent->restart()) << agent->failure().toStdString();
    EXPECT_TRUE(eventually([&] { return main->bMessageConnected; }));
    EXPECT_EQ(presence(), QStringList{endpoint()->sMessage_Guid + QStringLiteral("|pc-admin|127.0.0.1")});
    EXPECT_TRUE(presenter.messages.isEmpty()) << messages().toStdString();
}

TEST_F(Messaging, ClosingTheMainWindowSignsOutAlsoWhenTheServerIsGone)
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
        EXPECT_EQ(presenter.messages, QStringList{main->windowTitle() + QStringLiteral("|确定要退出系统吗？")});
        EXPECT_FALSE(main->bMessageConnected);
        EXPECT_TRUE(presence().isEmpty());
        if (!c.serverGone)
            EXPECT_TRUE(other->waitUntilHeard(QStringLiteral("UserLogout|1"))) << other->heard.join(QLatin1Char('\n')).toStdString();
        // The next round with a new main window signed in again.
        if (!c.serverGone) {
            main.reset();
            loadSession();
        }
    }
}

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
        kt::foundation::Session = kt::foundation::TSession();
        kt::foundation::Session.xb_web = c.web;
        kt::foundation::Session.enterprise_number = c.enterprise;
        auto da = std::make_shared<kt::data::TDA_FireBird>();
        da->sServerName = QString::fromUtf8(c.server);
        kt::foundation::Session.da[0] = da;
        EXPECT_EQ(kt::messaging::senderTag(QStringLiteral("7")), QString::fromUtf8(c.tag)) << c.tag;
    }
    kt::foundation::Session = kt::foundation::TSession();
}
