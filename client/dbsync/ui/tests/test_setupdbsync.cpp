/*
 * Each test builds two Firebird system databases, makes the destination one older by dropping a
 * view and a column, and releases its connection so the window opens that file itself. The
 * signed-in database becomes the session's first connection. The window is then driven only
 * through widgets found by object name, with every question answered from a scripted list. Results
 * are checked in the report text, the window's public state and queries on the databases. SetUp
 * and TearDown keep a fixed order so that each test starts with no connection still holding the
 * destination file.
 */
#include "client/dbsync/rememberedservers.h"
#include "client/dbsync/tests/testdatabases.h"
#include "client/dbsync/ui/setupdbsync.h"
#include "client/foundation/messages.h"
#include "client/foundation/session.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include "cmake/freeport.h"
#include <gtest/gtest.h>

// The synchronisation window driven as an administrator uses it: the mode
// chosen, the destination file typed in, the buttons clicked, the questions
// answered; the report read off the window and the destination checked.

using namespace kt;
using namespace kt::dbsync::testing;

namespace {

// Answers each question with the next answer given (OK when none is left).
class Answers : public foundation::MessagePresenter {
public:
    // Caption and text are joined so that a test can compare each question as one string.
    QStringList shown; // caption + "|" + text
    QList<int> answers;
    // Answers are taken in the order given. Once the list is empty every question gets OK, so a
    // test scripts only the answers that are not OK. The third argument is ignored.
    int showMessage(const QString &text, const QString &caption, int) override
    {
        shown << caption + QLatin1Char('|') + text;
        return answers.isEmpty() ? foundation::IDOK : answers.takeFirst();
    }
};

class SetupDBSync : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString why;
        m_source = systemDatabase(Engine::Firebird, QStringLiteral("signed_in"), &why);
        ASSERT_TRUE(m_source) << why.toStdString();
        m_destination = systemDatabase(Engine::Firebird, QStringLiteral("destination"), &why);
        ASSERT_TRUE(m_destination) << why.toStdString();
        // The destination is of an older version: a column and a view short.
        m_destination->runEach({QStringLiteral("drop view view_fifo"), QStringLiteral("alter table dd_material_master drop remark")});
        // The path is kept before the connection is dropped because the file is typed into the
        // window later.
        m_destinationFile = m_destination->params.database;
        // Only one holder of a file with the embedded engine: the window opens it itself.
        m_destination->da.reset();
        // Idle pooled connections to the file would still hold it, so the pool is emptied before
        // the window tries to open the file.
        db::ConnectionPool::closeIdle();
        foundation::Session.da[0] = std::shared_ptr<data::TDA>(std::move(m_source->da));
        // The presenter and the session connection are set before the window is constructed, so
        // nothing the window does can reach a real message box or a missing source.
        foundation::setMessagePresenter(&m_answers);
        m_window = new dbsync::TSetup_DBSync;
        // The path is set after construction; the third test shows that a window made this way has
        // already read the current folder.
        m_window->rememberedServersPath = m_source->dir.filePath(QStringLiteral("toolupdatelog.ini"));
        m_window->show();
    }
    void TearDown() override
    {
        // The window goes first so its destination connection closes before the session is cleared
        // and the pool is emptied for the next test.
        delete m_window;
        foundation::setMessagePresenter(nullptr);
        foundation::Session.da[0].reset();
        db::ConnectionPool::closeIdle();
    }

    template <class W> W *widget(const char *name) const
    {
        // The failure message names the widget, so a renamed object name shows up as its name.
        W *w = m_window->findChild<W *>(QString::fromLatin1(name));
        EXPECT_TRUE(w) << name;
        return w;
    }
    // Radio buttons and check boxes answer on their box and text, at the left.
    void click(const char *name) const
    {
        QAbstractButton *b = widget<QAbstractButton>(name);
        const bool push = qobject_cast<QPushButton *>(b) != nullptr;
        // Push buttons are hit at their centre; radio buttons and check boxes are hit at x 8, half
        // way down, where their indicator is.
        QTest::mouseClick(b, Qt::LeftButton, {}, push ? b->rect().center() : QPoint(8, b->height() / 2));
    }
    QString memo() const { return widget<QPlainTextEdit>("Memo1")->toPlainText(); }
    // The tests rely on page 2 for the server, 3 for the file, 4 for the steps, 5 for the table
    // list and 6 for the update file.
    int page() const { return widget<QTabWidget>("pages")->currentIndex(); }

    // From the first page to the destination file, connected.
    void connectToFile()
    {
        click("rb3");
        click("btn_next_mode");
        ASSERT_EQ(page(), 3);
        QTest::keyClicks(widget<QLineEdit>("edt3_db"), m_destinationFile);
        click("btn_next_file");
        ASSERT_EQ(page(), 4);
        click("btn_sync");
        // When connecting fails, the messages shown are printed to explain why.
        ASSERT_TRUE(m_window->destination()) << m_answers.shown.join('\n').toStdString();
    }

    // This reads through the window's own destination connection, which is the only holder of the
    // file.
    QString destinationValue(const QString &sql) const { return m_window->destination()->XGetString(sql); }

    std::unique_ptr<Database> m_source, m_destination;
    QString m_destinationFile;
    Answers m_answers;
    dbsync::TSetup_DBSync *m_window = nullptr;
};

TEST_F(SetupDBSync, ListsTheStatementsAndRunsNoneWhenTheUserCancels)
{
    ASSERT_NO_FATAL_FAILURE(connectToFile());
    EXPECT_TRUE(widget<QLineEdit>("Edit3")->text().startsWith(m_destinationFile));
    EXPECT_GT(widget<QTableWidget>("cds_table_list")->rowCount(), 20) << "the source's tables are listed for copying";

    // Only the confirmation after the statements are listed is answered with Cancel.
    m_answers.answers = {foundation::IDCANCEL};
    click("btn_sync_table");
    EXPECT_TRUE(memo().contains(QStringLiteral("将执行以下语句："))) << memo().toStdString();
    EXPECT_TRUE(memo().contains(QStringLiteral("ALTER TABLE dd_material_master ADD remark"), Qt::CaseInsensitive)) << memo().toStdString();
    EXPECT_TRUE(memo().contains(QStringLiteral("已取消，未执行任何语句")));
    // The column is still missing, so the count must not be 1.
    EXPECT_NE(destinationValue(QStringLiteral("select count(*) from rdb$relation_fields where rdb$relation_name = 'DD_MATERIAL_MASTER' "
                                              "and rdb$field_name = 'REMARK'")),
              QStringLiteral("1"));
    EXPECT_FALSE(m_window->bUpdate_Successed);

    // No answers are scripted, so the confirmation gets OK and the statements run.
    click("btn_sync_table");
    EXPECT_TRUE(memo().endsWith(QStringLiteral("同步表结构完成"))) << memo().toStdString();
    EXPECT_TRUE(m_window->bUpdate_Successed);
    EXPECT_EQ(destinationValue(QStringLiteral("select count(*) from rdb$relation_fields where rdb$relation_name = 'DD_MATERIAL_MASTER' "
                                              "and rdb$field_name = 'REMARK'")),
              QStringLiteral("1"));
    // The same structure step also brought back the dropped view.
    EXPECT_EQ(destinationValue(QStringLiteral("select count(*) from rdb$relations where rdb$relation_name = 'VIEW_FIFO'")),
              QStringLiteral("1"));

    // Brought up to the source, the keys and views have nothing left to do.
    const QString before = memo();
    // The keys step runs before the views step, and each one adds only its completion line.
    click("cxButton2");
    click("cxButton1");
    EXPECT_EQ(memo().mid(before.size()).trimmed(), QStringLiteral("同步主键完成\n同步视图完成"));
}

TEST_F(SetupDBSync, CopiesTheTickedTablesAfterAskingAndTheMetadataWithoutAsking)
{
    // The row exists only in the source until it is copied.
    ASSERT_EQ(foundation::Session.da[0]->XRunSql(QStringLiteral("insert into dd_unit (unit_number, unit_name) values (901, '箱子')")), 1);
    ASSERT_NO_FATAL_FAILURE(connectToFile());
    // The confirmation gets the default OK here.
    click("btn_sync_table"); // the destination first gets the missing column

    // Tick dd_unit by clicking its box.
    auto *list = widget<QTableWidget>("cds_table_list");
    const QList<QTableWidgetItem *> found = list->findItems(QStringLiteral("DD_UNIT"), Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    const int row = found.first()->row();
    // The copy page is made current so the list has a real geometry; the click lands 10 pixels
    // into the first column, on its check box.
    widget<QTabWidget>("pages")->setCurrentIndex(5);
    list->scrollToItem(list->item(row, 0));
    const QRect box = list->visualItemRect(list->item(row, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(box.left() + 10, box.center().y()));
    ASSERT_EQ(list->item(row, 0)->checkState(), Qt::Checked);

    m_answers.shown.clear();
    // Cancelling the overwrite question must leave the row absent from the destination.
    m_answers.answers = {foundation::IDCANCEL};
    click("cxButton8");
    EXPECT_EQ(m_answers.shown, QStringList{QStringLiteral("将本数据同步到目的数据库|确定要覆盖目的数据吗？")});
    EXPECT_EQ(destinationValue(QStringLiteral("select count(*) from dd_unit where unit_number = 901")), QStringLiteral("0"));
    click("cxButton8");
    EXPECT_EQ(destinationValue(QStringLiteral("select unit_name from dd_unit where unit_number = 901")), QStringLiteral("箱子"));
    EXPECT_TRUE(memo().contains(QStringLiteral("复制表：dd_unit完成"))) << memo().toStdString();

    // The other way needs no question.
    ASSERT_EQ(m_window->destination()->XRunSql(QStringLiteral("update dd_unit set unit_name = '盒' where unit_number = 901")), 1);
    m_answers.shown.clear();
    // Copying back to the source asks nothing, so the list of shown questions stays empty.
    click("cxButton11");
    EXPECT_TRUE(m_answers.shown.isEmpty()) << m_answers.shown.join('\n').toStdString();
    EXPECT_EQ(foundation::Session.da[0]->XGetString(QStringLiteral("select unit_name from dd_unit where unit_number = 901")),
              QStringLiteral("盒"));

    // Modules: every table that starts like the current row.
    click("cxButton14");
    // With DD_UNIT current, every row is checked: exactly the tables beginning with DD must be
    // ticked.
    list->setCurrentCell(row, 1);
    click("cxButton12");
    for (int r = 0; r < list->rowCount(); ++r)
        EXPECT_EQ(list->item(r, 0)->checkState() == Qt::Checked, list->item(r, 1)->text().startsWith(QStringLiteral("DD")))
            << list->item(r, 1)->text().toStdString();

    // A distinctive value in the source makes the metadata copy visible in the destination.
    ASSERT_EQ(foundation::Session.da[0]->XRunSql(QStringLiteral("update ss_company set fm_update_datetime = '2031-02-03 04:05:06'")), 1);
    click("btn_sync_fm");
    EXPECT_TRUE(memo().endsWith(QStringLiteral("ok"))) << memo().toStdString();
    EXPECT_TRUE(destinationValue(QStringLiteral("select fm_update_datetime from ss_company")).startsWith(QStringLiteral("2031-02-03")));
    click("btn_sync_main");
    click("btn_syn_exe");
    // The report must end with the menu step's completion line followed by the program step's
    // line.
    EXPECT_TRUE(memo().endsWith(QStringLiteral("同步ss_main完成\nss_exe"))) << memo().toStdString();
}

TEST_F(SetupDBSync, AnApplicationServerThatDoesNotAnswerIsNamedAndRememberedOnesAreOffered)
{
    // One server is remembered with two addresses; reading the file back gives two entries, with
    // the remembered address first.
    ASSERT_TRUE(dbsync::rememberServer(m_window->rememberedServersPath, QStringLiteral("10.1.2.3"),
                                       {QStringLiteral("erp.example.com"), QStringLiteral("10.1.2.3"), QString()}));
    delete m_window;
    m_window = new dbsync::TSetup_DBSync;
    m_window->rememberedServersPath = m_source->dir.filePath(QStringLiteral("toolupdatelog.ini"));
    // A window made before the path changed read the current folder; read again as a new one would.
    const QList<dbsync::RememberedServer> remembered = dbsync::readRememberedServers(m_window->rememberedServersPath);
    ASSERT_EQ(remembered.size(), 2);
    EXPECT_EQ(remembered.at(0).address, QStringLiteral("10.1.2.3"));
    EXPECT_EQ(remembered.at(1).address, QStringLiteral("erp.example.com"));
    EXPECT_EQ(remembered.at(0).tag, 9);

    m_window->show();
    click("rb2");
    click("btn_next_mode");
    ASSERT_EQ(page(), 2);
    auto *server = widget<QComboBox>("edt2_server");
    // The combo's text is cleared first so the typed address is not appended to a remembered one.
    server->setCurrentText(QString());
    QTest::keyClicks(server, QStringLiteral("127.0.0.1"));
    auto *port = widget<QLineEdit>("edt2_port");
    EXPECT_EQ(port->text(), QStringLiteral("1228"));
    port->clear();
    // A free loopback port guarantees that nothing answers.
    QTest::keyClicks(port, QString::number(kt::testing::freeLoopbackPort()));
    click("btn_next_server");
    click("btn_sync");
    // The failure comes as exactly one message naming the server, and no destination is kept.
    EXPECT_EQ(m_answers.shown, QStringList{QStringLiteral("启动异常|无法连接到服务器：127.0.0.1")});
    EXPECT_FALSE(m_window->destination());
    m_answers.shown.clear();
    // With no destination, a structure step only writes its refusal into the report.
    click("btn_sync_table");
    EXPECT_TRUE(memo().endsWith(QStringLiteral("请先连接目的数据库")));
}

TEST_F(SetupDBSync, AMissingFileIsRefusedAndAnUpdateFileBecomesTheSource)
{
    click("rb3");
    click("btn_next_mode");
    QTest::keyClicks(widget<QLineEdit>("edt3_db"), QStringLiteral("/no/such/file.fdb"));
    click("btn_next_file");
    click("btn_sync");
    // A file that does not exist is refused with one message naming the path.
    EXPECT_EQ(m_answers.shown, QStringList{QStringLiteral("启动异常|无法连接到/no/such/file.fdb")});

    m_answers.shown.clear();
    // The update page is opened directly; the destination file becomes the source.
    widget<QTabWidget>("pages")->setCurrentIndex(6);
    QTest::keyClicks(widget<QLineEdit>("edt_update"), m_destinationFile);
    click("btn_update_connect");
    ASSERT_TRUE(m_answers.shown.isEmpty()) << m_answers.shown.join('\n').toStdString();
    // In update mode the destination is the session's own connection, the window moves to the
    // steps page, and Edit1 describes the file.
    EXPECT_EQ(m_window->destination(), foundation::Session.da[0].get()) << "the signed-in database is brought up to the file";
    EXPECT_EQ(page(), 4);
    EXPECT_TRUE(widget<QLineEdit>("Edit1")->text().startsWith(m_destinationFile));
}

} // namespace
