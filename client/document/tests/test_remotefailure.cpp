// The application server goes away while a document is open: saving and an
// action that need it fail inside the window, the failure is shown and kept
// in the local journal, and the client goes on.

#include "documentfixture.h"

#include "client/data/errorjournal.h"
#include "platform/db/connection.h"
#include "platform/db/transaction.h"
#include "server/tests/ktserverprocess.h"

#include <QLineEdit>

using namespace kt::document::testing;
using kt::document::TKTOrder;

namespace {

class RemoteFailure : public DocumentFixture {
protected:
    // Signed in through a KTServer of its own.
    void SetUp() override
    {
        ClientFixture::SetUp();
        ASSERT_TRUE(server.start()) << server.failure().toStdString();
        writeFile(QStringLiteral("connection.ini"),
                  QStringLiteral("[Connection1]\r\nConnectType=2\r\nHost=127.0.0.1\r\nServerPort=%1\r\nAgentPort=1229\r\n").arg(server.port()));
        kt::shell::SignInContext context;
        context.connectionIni = dir.filePath(QStringLiteral("connection.ini"));
        ASSERT_EQ(kt::shell::signIn(QStringLiteral("admin"), QStringLiteral("admin"), context), 1) << messages().toStdString();
        kt::sessiondata::KTDM = &dm;
        loadSession();
    }

    void TearDown() override
    {
        if (server.running())
            server.terminate();
        DocumentFixture::TearDown();
    }

    QString localJournal() const
    {
        QFile file(kt::data::localErrorJournalPath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    kt::server::testing::ServerProcess server;
};

} // namespace

TEST_F(RemoteFailure, ASaveAndAnActionWithoutTheServerFailInsideTheWindow)
{
    // The append-row button also asks the server something.
    ASSERT_TRUE(dm.kt_component.locate(QStringLiteral("order_type_number;component_number"), QVariantList{201, 2}));
    set(dm.kt_component, {{QStringLiteral("variable_formula"), QStringLiteral("result := StrToIntDef(XGetString('select 1 from ss_setup'), -1);")}});
    QPointer<TKTOrder> w = openExisting(201, 1);
    ASSERT_TRUE(w) << messages().toStdString();

    // The user types another tax rate, then the server stops.
    ASSERT_NO_FATAL_FAILURE(typeTaxRate(*w, QStringLiteral("6")));
    ASSERT_DOUBLE_EQ(table(*w, "head").fieldByName(QStringLiteral("tax_rate"))->asFloat(), 6.0);
    ASSERT_EQ(server.terminate(), 0);
    presenter.messages.clear();

    ASSERT_TRUE(clickToolButton(*w, "btn_save"));
    ASSERT_TRUE(w) << "the window is still there";
    EXPECT_EQ(presenter.messages.size(), 1) << "said once: " << messages().toStdString();
    EXPECT_TRUE(lastMessage().startsWith(QStringLiteral("无法连接到应用服务器"))) << messages().toStdString();
    EXPECT_TRUE(localJournal().contains(QStringLiteral("saveData "))) << localJournal().toStdString();
    EXPECT_DOUBLE_EQ(table(*w, "head").fieldByName(QStringLiteral("tax_rate"))->asFloat(), 6.0) << "the edit stays for a later save";
    EXPECT_TRUE(w->model().bOrderEditValueChanged) << "the window reacts to edits again";

    // The server is back: the same window saves without signing in again; then it goes away once more.
    ASSERT_TRUE(server.restart()) << server.failure().toStdString();
    save(*w);
    EXPECT_EQ(rows(QStringLiteral("select tax_rate from im_order_head where order_number=1")), QStringList{QStringLiteral("6")});
    ASSERT_EQ(server.terminate(), 0);

    presenter.messages.clear();
    ASSERT_TRUE(clickToolButton(*w, "btn_append_row"));
    ASSERT_TRUE(w);
    EXPECT_TRUE(lastMessage().startsWith(QStringLiteral("无法连接到应用服务器"))) << messages().toStdString();
    // The button's formula failed, and the journal names it.
    EXPECT_TRUE(localJournal().contains(QStringLiteral("  2  result := StrToIntDef(XGetString("))) << localJournal().toStdString();
    EXPECT_TRUE(w->isVisible());
}

TEST_F(RemoteFailure, ScriptsReadAndWriteCaptionColumnsThroughTheServer)
{
    // A list whose query names a column by a Chinese caption, which the Firebird
    // database behind the server carries under its alias.
    ASSERT_TRUE(dm.kt_table.locate(QStringLiteral("order_type_number;table_number"), QVariantList{301, 1}));
    QString query = text(dm.kt_table, "select_sql");
    ASSERT_TRUE(query.contains(QStringLiteral("a.remark,")));
    query.replace(QStringLiteral("a.remark,"), QStringLiteral("a.remark, a.order_id as 收货单位,"));
    set(dm.kt_table, {{QStringLiteral("select_sql"), query}});
    TKTOrder *list = openQuery(301);
    ASSERT_TRUE(list) << messages().toStdString();
    const QString code = text(table(*list, "list"), "order_id");
    ASSERT_FALSE(code.isEmpty());
    EXPECT_EQ(list->model().makeFormula(QStringLiteral("result := XFieldAsVar('list', '收货单位');"), false).toString(), code);
    list->model().makeFormula(QStringLiteral("XSetValue('list', '收货单位', '已改'); result := 1;"), false);
    EXPECT_EQ(list->model().makeFormula(QStringLiteral("result := XFieldAsVar('list', '收货单位');"), false).toString(), QStringLiteral("已改"));
    EXPECT_TRUE(presenter.messages.isEmpty()) << messages().toStdString();
}

TEST_F(RemoteFailure, AConnectionCutUnderTheSingleWorkstationIsReportedOnceAndTheNextSaveAttachesAgain)
{
    // This test's client works on the database file itself.
    ASSERT_EQ(server.terminate(), 0);
    writeDirectIni();
    kt::shell::SignInContext context;
    context.connectionIni = dir.filePath(QStringLiteral("connection.ini"));
    main.reset();
    ASSERT_EQ(kt::shell::signIn(QStringLiteral("admin"), QStringLiteral("admin"), context), 1) << messages().toStdString();
    loadSession();
    QPointer<TKTOrder> w = openExisting(201, 1);
    ASSERT_TRUE(w) << messages().toStdString();
    ASSERT_NO_FATAL_FAILURE(typeTaxRate(*w, QStringLiteral("6")));
    // The administrator ends every other attachment to the file, the client's among them.
    {
        auto admin = kt::db::Connection::open(database);
        auto t = admin->begin();
        t->execute(QStringLiteral("delete from mon$attachments where mon$attachment_id <> current_connection"), {});
        t->commit();
    }
    presenter.messages.clear();

    ASSERT_TRUE(clickToolButton(*w, "btn_save"));
    ASSERT_TRUE(w) << "the window is still there";
    ASSERT_EQ(presenter.messages.size(), 1) << messages().toStdString();
    EXPECT_TRUE(lastMessage().startsWith(QStringLiteral("与数据库的连接已中断，请稍后再试（"))) << messages().toStdString();
    EXPECT_GT(lastMessage().size(), QStringLiteral("与数据库的连接已中断，请稍后再试（）").size()) << "the engine's words as the detail";
    EXPECT_DOUBLE_EQ(table(*w, "head").fieldByName(QStringLiteral("tax_rate"))->asFloat(), 6.0) << "the edit stays for a later save";

    // The next save attaches again through the same settings, without signing in again.
    save(*w);
    EXPECT_EQ(rows(QStringLiteral("select tax_rate from im_order_head where order_number=1")), QStringList{QStringLiteral("6")});
}
