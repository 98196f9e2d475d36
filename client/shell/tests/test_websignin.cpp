// The multi-enterprise sign-in and the registration of a new enterprise,
// driven through their dialogs as a user drives them, on a database that
// serves several enterprises (enterprise 1 is the first company and the template).

#include "shellfixture.h"

#include "client/sessiondata/ktdm.h"
#include "client/shell/enterprisereg.h"
#include "client/shell/enterpriseregistration.h"
#include "client/shell/loginform_web.h"
#include "client/shell/mainlist.h"
#include "client/shell/mainwindow.h"
#include "database/schema.h"
#include "platform/db/connection.h"
#include "platform/db/transaction.h"
#include "server/tests/firebirdserverprocess.h"
#include "server/tests/ktserverprocess.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTabWidget>
#include <QTimer>
#include <csignal>

using namespace kt;
using namespace kt::shell;
using namespace kt::shell::testing;

namespace {

// Defaults for Form. kEmail is the sign-in name of the registered administrator, and kPassword
// fills both password fields so they match.
const QString kEnterprise = QStringLiteral("蓝天包装有限公司");
const QString kEmail = QStringLiteral("li.lan@lantian.example.com");
const QString kPassword = QStringLiteral("Lan-2026");

// Fixture on a multi-enterprise database that includes starter documents, as set by the two
// overrides.
class WebSignIn : public ClientFixture {
protected:
    schema::StarterContent starterContent() const override { return schema::StarterContent::WithDocuments; }
    schema::Tenancy tenancy() const override { return schema::Tenancy::Enterprises; }

    // Text as an input method commits it (Chinese is typed that way).
    static void commitText(QWidget *w, const QString &text)
    {
        // Focus comes first so the widget is the one that takes the commit; sendEvent delivers it
        // before returning.
        w->setFocus();
        QInputMethodEvent e;
        e.setCommitString(text);
        QApplication::sendEvent(w, &e);
    }
    // Latin text key by key.
    static void type(QLineEdit *edit, const QString &text)
    {
        edit->setFocus();
        // keyClicks appends to whatever the field already holds.
        QTest::keyClicks(edit, text);
    }

    // All fields of the registration form. The cases below use aggregate initialization, so
    // omitted trailing fields keep these defaults; for example, {kEnterprise, QString()} keeps the
    // default name and passwords.
    struct Form {
        QString enterprise = kEnterprise;
        QString email = kEmail;
        QString name = QStringLiteral("李兰");
        QString password = kPassword;
        QString password2 = kPassword;
    };

    // Fills the registration dialog and presses 注册.
    static void fillAndRegister(TEnterprise_Reg &reg, const Form &f)
    {
        commitText(reg.edt_enterprise_name, f.enterprise);
        type(reg.edt_email, f.email);
        commitText(reg.edt_name, f.name);
        type(reg.edt_passwd1, f.password);
        type(reg.edt_passwd2, f.password2);
        type(reg.edt_mobile, QStringLiteral("13800000001"));
        type(reg.edt_phone, QStringLiteral("0571-1234567"));
        // Mobile and phone are fixed values. The click runs the whole registration, including its
        // messages, before returning.
        QTest::mouseClick(reg.btn_login, Qt::LeftButton);
    }

    // Registers through a dialog of its own; the new enterprise's number or -1.
    int registerThroughDialog(const Form &f)
    {
        TEnterprise_Reg reg;
        fillAndRegister(reg, f);
        // bDirty is what marks a successful registration here; without it, -1 is returned and the
        // number is not read.
        return reg.bDirty ? reg.enterpriseNumber() : -1;
    }

    // Rows of the query, one "a|b" text per row (read as the signed-in session reads).
    QStringList rows(const QString &sql)
    {
        // Reads through data::GetData with the signed-in session. Unqualified table names
        // therefore show only the session's enterprise, while dbo.-prefixed names see every
        // enterprise, as the vendor checks below rely on.
        dataset::TClientDataSet ds;
        EXPECT_EQ(data::GetData(ds, sql), 1) << sql.toStdString();
        QStringList out;
        for (ds.first(); !ds.eof(); ds.next()) {
            QStringList values;
            for (int i = 0; i < ds.fieldCount(); ++i)
                values << ds.field(i)->asString().trimmed();
            out << values.join(QLatin1Char('|'));
        }
        return out;
    }
    // First column of the first row as a number; 0 when there are no rows, since value(0) is then
    // an empty string.
    int count(const QString &sql) { return rows(sql).value(0).toInt(); }

    // Rows of the enterprise in every table that carries enterprise_number.
    int rowsOfEnterprise(int enterprise)
    {
        // Sums counts over every table the schema marks as enterprise-scoped, using dbo. names so
        // the session's filter does not apply.
        int total = 0;
        for (const schema::Table *t : schema::Schema::system().enterpriseTables())
            total += count(QStringLiteral("select count(*) from dbo.%1 where enterprise_number=%2").arg(t->name).arg(enterprise));
        return total;
    }

    // value() gives an empty string when nothing has been shown, where last() would need a
    // non-empty list.
    QString lastMessage() const { return presenter.messages.value(presenter.messages.size() - 1); }

    static int firstNumber(db::Transaction &t, const QString &sql)
    {
        const auto rows = t.query(sql).rows;
        // -1 when the query returns no row or an empty first row.
        return rows.empty() || rows.front().empty() ? -1 : rows.front().front().toInt();
    }
};

} // namespace

TEST_F(WebSignIn, ANewEnterpriseRegisteredThroughTheDialogSignsInAndSeesItsOwnStarterData)
{
    // On a direct connection, the setup button offers free registration instead of remote
    // settings.
    TFrmLogIn_Web login;
    EXPECT_EQ(login.btn_setup->text(), QStringLiteral("新企业免费注册"));
    EXPECT_TRUE(login.edt_server_desc->isHidden()) << "a direct connection has no server choice";

    // 新企业免费注册 opens the registration dialog modally; it is filled in while it is shown.
    bool driven = false;
    // The registration dialog is modal, so the click blocks. A zero-delay timer queued before the
    // click runs inside the dialog's event loop and fills the dialog there.
    QTimer::singleShot(0, [&] {
        auto *reg = qobject_cast<TEnterprise_Reg *>(QApplication::activeModalWidget());
        ASSERT_TRUE(reg);
        EXPECT_EQ(reg->windowTitle(), QStringLiteral("新企业注册"));
        driven = true;
        fillAndRegister(*reg, Form());
        if (reg->isVisible())
            reg->reject(); // a failed registration must not leave the test waiting
    });
    QTest::mouseClick(login.btn_setup, Qt::LeftButton);
    // driven shows the timer actually reached the dialog; without it, the checks below would pass
    // or fail for other reasons.
    ASSERT_TRUE(driven);
    ASSERT_EQ(lastMessage(), QStringLiteral("新企业注册|创建账户成功")) << presenter.messages.join('\n').toStdString();
    // After a successful registration, the login dialog's name box already holds the new e-mail,
    // so only the password is typed next.
    EXPECT_EQ(login.edt_name->currentText(), kEmail) << "the new e-mail is put into the e-mail box";

    // The password is kept with the cipher, never as typed.
    const QString stored = rows(QStringLiteral("select user_passwd from dbo.ss_user where user_name='%1'").arg(kEmail)).value(0);
    // The stored text differs from what was typed and decrypts back with storedPasswordKey.
    EXPECT_NE(stored, kPassword);
    EXPECT_EQ(cipher::Decrypt(stored, cipher::storedPasswordKey()), kPassword);

    type(login.edt_passwd, kPassword);
    QTest::mouseClick(login.btn_login, Qt::LeftButton);
    ASSERT_EQ(login.iLogIn, 1) << presenter.messages.join('\n').toStdString();
    // The new enterprise is number 2, after the template's 1. The session's filter, function
    // prefix and arguments are all built from it, e.g. function_args '(2)'.
    EXPECT_EQ(Session().enterprise_number, 2);
    EXPECT_EQ(Session().enterprise_filter, QStringLiteral(" and enterprise_number=2"));
    EXPECT_EQ(Session().function_prefix, QStringLiteral("fn_"));
    EXPECT_EQ(Session().function_args, QStringLiteral("(2)"));
    // The administrator becomes employee 2, with the template's role 1.
    EXPECT_EQ(Session().employee_number, 2);
    EXPECT_EQ(Session().employee_name, QStringLiteral("李兰"));
    EXPECT_EQ(Session().role_number, QStringLiteral("1")) << "the template's administrator role, in the new enterprise";
    EXPECT_TRUE(readFile(QStringLiteral("log.ini")).contains(kEmail));

    // Its own rows, through its table functions: the template's settings under
    // its name, roles and units; none of enterprise 1's vendors or orders.
    EXPECT_EQ(rows(QStringLiteral("select company_name, file_path from ss_setup")), QStringList{kEnterprise + QStringLiteral("|files")});
    EXPECT_EQ(rows(QStringLiteral("select employee_name, mobile from dd_employee")), QStringList{QStringLiteral("李兰|13800000001")});
    const QStringList units = rows(QStringLiteral("select unit_number, unit_name from dd_unit order by unit_number"));
    EXPECT_FALSE(units.isEmpty());
    // Units and roles copied from enterprise 1 must match its own lists row for row.
    EXPECT_EQ(units, rows(QStringLiteral("select unit_number, unit_name from dbo.dd_unit where enterprise_number=1 order by unit_number")));
    EXPECT_EQ(rows(QStringLiteral("select role_name from ss_role order by role_number")),
              rows(QStringLiteral("select role_name from dbo.ss_role where enterprise_number=1 order by role_number")));
    // Enterprise 1 has vendors, yet none are visible to enterprise 2, and neither are any orders.
    EXPECT_GT(count(QStringLiteral("select count(*) from dbo.dd_vendor where enterprise_number=1")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from dd_vendor")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from im_order_head")), 0);
    EXPECT_EQ(rows(QStringLiteral("select wb_enterprise_name, reg_employee_number from wb_enterprise where wb_enterprise_number=2")),
              QStringList{kEnterprise + QStringLiteral("|2")});

    // Its own counters continue after the rows it was given; tables it has no rows of start afresh.
    EXPECT_EQ(rows(QStringLiteral("select max_number from dbo.ss_number_enterprise where enterprise_number=2 and table_name='dd_employee'")),
              QStringList{QStringLiteral("3")});
    const int maxUnit = units.last().section(QLatin1Char('|'), 0, 0).toInt();
    // The unit counter is only checked when the highest copied unit number exceeds 1.
    if (maxUnit > 1)
        EXPECT_EQ(rows(QStringLiteral("select max_number from dbo.ss_number_enterprise where enterprise_number=2 and table_name='dd_unit'")),
                  QStringList{QString::number(maxUnit + 1)});
    // A table in which the enterprise has no rows gets no counter row at all.
    EXPECT_EQ(count(QStringLiteral("select count(*) from dbo.ss_number_enterprise where enterprise_number=2 and table_name='im_order_head'")), 0);

    // The main window loads for it, under its own name, with its menu page.
    presenter.messages.clear();
    sessiondata::TKTDM dm;
    // The main window reads the global KTDM, so it points at the local dm for the block and is
    // reset to null afterwards, before dm goes out of scope.
    sessiondata::KTDM = &dm;
    {
        TMainFrmOne main;
        main.initMain(dm);
        // Parented to main, so it is deleted with the window at the end of the block.
        auto *menu = new TMain_List(&main);
        menu->initData();
        EXPECT_EQ(main.mainPage()->count(), 1);
    }
    sessiondata::KTDM = nullptr;
    EXPECT_TRUE(presenter.messages.isEmpty()) << presenter.messages.join('\n').toStdString();
    // Loading the main window sets company_name to the new enterprise's name.
    EXPECT_EQ(Session().company_name, kEnterprise);
}

TEST_F(WebSignIn, RegistrationRefusesIncompleteFormsBadAddressesAndTakenEmailsAndCreatesNothing)
{
    // One successful registration first creates enterprise 2 and takes kEmail, so the taken-e-mail
    // cases have something to collide with. The next number, 3, must stay empty.
    ASSERT_EQ(registerThroughDialog(Form()), 2) << presenter.messages.join('\n').toStdString();
    const int rowsBefore = rowsOfEnterprise(3);
    ASSERT_EQ(rowsBefore, 0);

    // Each case gets one field wrong. The letter-case case shows that the taken check ignores
    // case, and the quote and blank cases are refused by the e-mail format check.
    const struct {
        const char *what;
        Form form;
        const char *message;
    } cases[] = {
        {"no enterprise name", {QStringLiteral("  "), QStringLiteral("a@b.example.com")}, "请输入企业名称"},
        {"no e-mail", {kEnterprise, QString()}, "请输入登录邮箱"},
        {"no at sign", {kEnterprise, QStringLiteral("wang.example.com")}, "登录邮箱格式不正确"},
        {"no domain", {kEnterprise, QStringLiteral("wang@")}, "登录邮箱格式不正确"},
        {"quote", {kEnterprise, QStringLiteral("o'neil@x.example.com")}, "登录邮箱格式不正确"},
        {"blank inside", {kEnterprise, QStringLiteral("wang li@x.example.com")}, "登录邮箱格式不正确"},
        {"no name", {kEnterprise, QStringLiteral("wang@x.example.com"), QString()}, "请输入姓名"},
        {"no password", {kEnterprise, QStringLiteral("wang@x.example.com"), QStringLiteral("王"), QString(), QString()}, "请输入登录密码"},
        {"passwords differ", {kEnterprise, QStringLiteral("wang@x.example.com"), QStringLiteral("王"), QStringLiteral("a1"), QStringLiteral("a2")},
         "输入的密码不相符"},
        {"e-mail taken", {QStringLiteral("另一家"), kEmail}, "已有用户注册该邮箱"},
        {"taken in other letter case", {QStringLiteral("另一家"), kEmail.toUpper()}, "已有用户注册该邮箱"},
    };
    // Each refused form must produce exactly one message under the registration title.
    for (const auto &c : cases) {
        presenter.messages.clear();
        EXPECT_EQ(registerThroughDialog(c.form), -1) << c.what;
        EXPECT_EQ(presenter.messages, QStringList{QStringLiteral("新企业注册|") + QString::fromUtf8(c.message)}) << c.what;
    }
    EXPECT_EQ(rowsOfEnterprise(3), 0);
    // After all eleven refusals there are still only two enterprises, and enterprise 3 has no
    // rows.
    EXPECT_EQ(count(QStringLiteral("select count(*) from dbo.wb_enterprise")), 2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from dbo.ss_user")), 3) << "the first company's two users and the second's administrator";
}

TEST_F(WebSignIn, ARegistrationThatFailsAtItsLastStepLeavesNothingBehind)
{
    // The engine refuses the last statement of the registration: its counters.
    sql(QStringLiteral("alter table ss_number_enterprise add constraint ck_refused check (enterprise_number <= 1)"));
    // The check constraint lets only enterprise 1 into the counters, so the registration fails at
    // its counters after the other rows are written. The counts below show none of those rows
    // remain.
    EXPECT_EQ(registerThroughDialog(Form()), -1);
    EXPECT_EQ(lastMessage(), QStringLiteral("新企业注册|创建账户失败"));
    EXPECT_EQ(rowsOfEnterprise(2), 0) << "no enterprise row, employee, login, template copy or counter is left";
    EXPECT_EQ(count(QStringLiteral("select count(*) from dbo.wb_enterprise")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from dbo.ss_user where user_name='%1'").arg(kEmail)), 0);

    // Nothing stands in the way of registering again.
    sql(QStringLiteral("alter table ss_number_enterprise drop constraint ck_refused"));
    // Once the constraint is dropped, the same e-mail registers, so the failed attempt did not
    // keep hold of it.
    const int enterprise = registerThroughDialog(Form());
    ASSERT_GT(enterprise, 1) << presenter.messages.join('\n').toStdString();
    EXPECT_GT(rowsOfEnterprise(enterprise), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from dbo.ss_user where user_name='%1'").arg(kEmail)), 1);
}

TEST_F(WebSignIn, ARegistrationKilledHalfWayLeavesNoRows)
{
    using kt::server::testing::DatabaseServer;
    using kt::server::testing::FirebirdServerProcess;
    using kt::server::testing::ServerProcess;
    // The test is skipped when no Firebird server can run here; why holds the reason.
    QString why;
    if (!FirebirdServerProcess::available(&why))
        GTEST_SKIP() << why.toStdString();
    // The database on a Firebird server, an application server on it, and a
    // client registering through that in a process of its own.
    db::ConnectionPool::closeIdle();
    // closeIdle above releases this process's connections before the Firebird process serves the
    // test's database under the alias.
    const QString alias = QStringLiteral("ktweb");
    FirebirdServerProcess firebird(alias, database.database, QStringLiteral("web-kill-4b7e"));
    ASSERT_TRUE(firebird.start()) << firebird.failure().toStdString();
    DatabaseServer onFirebird;
    onFirebird.host = firebird.host();
    onFirebird.database = alias;
    onFirebird.password = firebird.password();
    // The application server is pointed at the Firebird database instead of its own file.
    ServerProcess server(onFirebird);
    ASSERT_TRUE(server.start()) << server.failure().toStdString();

    // Another session holds the e-mail's place among the unique sign-in names
    // (uncommitted): the registration writes its first employee, then waits
    // at its login, half-way through its transaction.
    std::unique_ptr<db::Connection> holder = firebird.connect(alias);
    std::unique_ptr<db::Transaction> holding = holder->begin();
    // The e-mail is bound as a parameter, and the insert stays uncommitted until rollback below.
    holding->execute(QStringLiteral("insert into ss_user (user_name, enterprise_number, employee_number) values (?, 99, 1)"), {kEmail});

    QTemporaryDir folder;
    QFile ini(folder.filePath(QStringLiteral("connection.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // Web=1 sends the child through the application server in the multi-enterprise mode.
    ini.write(QStringLiteral("[Connection1]\r\nConnectType=2\r\nHost=127.0.0.1\r\nServerPort=%1\r\nWeb=1\r\n").arg(server.port()).toUtf8());
    ini.close();
    QProcess registration;
    // register_enterprise is looked for beside this test binary, found through /proc/self/exe. It
    // receives the folder and the form values as arguments.
    registration.start(QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).absoluteDir().filePath(QStringLiteral("register_enterprise")),
                       {folder.path(), kEnterprise, kEmail, QStringLiteral("李兰"), kPassword});
    ASSERT_TRUE(registration.waitForStarted()) << registration.errorString().toStdString();
    // One 60-second deadline covers both waits: the child's first line and the monitoring poll.
    const QDeadlineTimer deadline(60000);
    while (!registration.canReadLine() && registration.state() == QProcess::Running && !deadline.hasExpired())
        registration.waitForReadyRead(200);
    // The child prints 'writing' once it has started writing; if it does not, its stderr is shown.
    ASSERT_EQ(registration.readLine().trimmed(), QByteArray("writing")) << registration.readAllStandardError().toStdString();

    // The engine's monitoring shows the registration's login waiting; then
    // the application server that runs its transaction is killed.
    std::unique_ptr<db::Connection> watcher = firebird.connect(alias);
    bool waiting = false;
    while (!waiting && !deadline.hasExpired()) {
        auto t = watcher->begin();
        // mon$state 1 marks an active statement. An active statement from another attachment whose
        // text mentions ss_user is the registration, blocked on the held row.
        waiting = firstNumber(*t, QStringLiteral("select count(*) from mon$statements where mon$state = 1 and "
                                                 "mon$attachment_id <> current_connection and mon$sql_text containing 'ss_user'"))
                  > 0;
        // Each poll commits and begins anew, because Firebird's monitoring tables are a snapshot
        // fixed for the life of a transaction.
        t->commit();
        if (!waiting)
            QThread::msleep(50);
    }
    ASSERT_TRUE(waiting) << "the registration never reached its login";
    // The application server is killed with its transaction open, and only then is the held row
    // released. The child must end normally with exit code 1 and the failure message on stderr.
    server.kill9();
    holding->rollback();
    ASSERT_TRUE(registration.waitForFinished(60000));
    const QString told = QString::fromUtf8(registration.readAllStandardError());
    EXPECT_EQ(registration.exitStatus(), QProcess::NormalExit) << told.toStdString();
    EXPECT_EQ(registration.exitCode(), 1) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("创建账户失败"))) << told.toStdString();

    auto t = watcher->begin();
    int left = 0;
    // Counted directly on the database for every enterprise above 1, so the killed registration's
    // rows are found under whatever number it was given.
    for (const schema::Table *table : schema::Schema::system().enterpriseTables())
        left += firstNumber(*t, QStringLiteral("select count(*) from %1 where enterprise_number > 1").arg(table->name));
    EXPECT_EQ(left, 0) << "no employee, login, template copy or counter of the killed registration";
    EXPECT_EQ(firstNumber(*t, QStringLiteral("select count(*) from wb_enterprise")), 1);
    t->commit();
}

TEST_F(WebSignIn, TheSignInChecksItsFieldsAndThePassword)
{
    // Registering enterprise 2 first makes the e-mail exist for the password check.
    ASSERT_EQ(registerThroughDialog(Form()), 2);
    TFrmLogIn_Web login;
    login.edt_name->setEditText(QStringLiteral("  "));
    QTest::mouseClick(login.btn_login, Qt::LeftButton);
    // A blank name gives a prompt under the dialog's own title, not the wrong-password message.
    EXPECT_EQ(lastMessage(), login.windowTitle() + QStringLiteral("|请输入登录邮箱和密码"));

    login.edt_name->setEditText(kEmail);
    type(login.edt_passwd, QStringLiteral("wrong"));
    QTest::mouseClick(login.btn_login, Qt::LeftButton);
    EXPECT_EQ(login.iLogIn, -1);
    EXPECT_EQ(lastMessage(), QStringLiteral("系统登录|错误的用户名或密码"));
    EXPECT_EQ(login.i_try_times, 1);
    // enterprise_number stays 0 after a refusal.
    EXPECT_EQ(Session().enterprise_number, 0) << "a refused sign-in enters no enterprise";

    // Enterprise 1's administrator signs into enterprise 1.
    login.edt_name->setEditText(QStringLiteral("admin"));
    // The field is cleared first because type() appends, and it still holds 'wrong'.
    login.edt_passwd->clear();
    type(login.edt_passwd, QStringLiteral("admin"));
    QTest::mouseClick(login.btn_login, Qt::LeftButton);
    EXPECT_EQ(login.iLogIn, 1) << presenter.messages.join('\n').toStdString();
    EXPECT_EQ(Session().enterprise_number, 1);
    EXPECT_EQ(Session().function_args, QStringLiteral("(1)"));
}

TEST_F(WebSignIn, ChoosingAServerRewritesConnectionIniInThisMode)
{
    writeFile(QStringLiteral("connection.ini"), QStringLiteral("[Connection1]\r\nConnectType=2\r\nHost=a.example.com\r\nServerPort=1228\r\n"
                                                               "AgentPort=1229\r\nRemoteName=acct\r\nServerDesc=标准版\r\nWeb=1\r\n"));
    writeFile(QStringLiteral("serverlist.ini"), QStringLiteral("[server1]\r\nServerDesc=标准版\r\nHost=a.example.com\r\n"
                                                               "[server3]\r\nServerDesc=专业版\r\nHost= b.example.com \r\nServerPort=2228\r\n"
                                                               "AgentPort=2229\r\nServerName=pro\r\nRemoteName=acct\r\n"));
    TFrmLogIn_Web login;
    EXPECT_FALSE(login.edt_server_desc->isHidden());
    // The stored description in connection.ini selects the matching list entry when the dialog
    // opens.
    EXPECT_EQ(login.edt_server_desc->currentText(), QStringLiteral("标准版"));
    EXPECT_EQ(login.edt_server_desc->count(), 2);

    // Choosing the second entry rewrites connection.ini at once, before any sign-in: the host is
    // trimmed, the entry's ports and ServerName are used, Web=1 is kept, RemoteName is dropped,
    // and the new description is stored.
    login.edt_server_desc->setCurrentIndex(1);
    const QString ini = readFile(QStringLiteral("connection.ini"));
    for (const char *line : {"ConnectType=2", "Host=b.example.com", "ServerPort=2228", "AgentPort=2229", "ServerName=pro", "Web=1"})
        EXPECT_TRUE(ini.contains(QLatin1String(line))) << line << "\n" << ini.toStdString();
    EXPECT_FALSE(ini.contains(QStringLiteral("RemoteName"))) << ini.toStdString();
    EXPECT_TRUE(ini.contains(QStringLiteral("专业版")));

    // A stored choice that the list does not know is cleared.
    writeFile(QStringLiteral("connection.ini"), QStringLiteral("[Connection1]\r\nConnectType=2\r\nServerDesc=旧版\r\nWeb=1\r\n"));
    TFrmLogIn_Web again;
    // A stored description that the list does not contain leaves the choice empty.
    EXPECT_TRUE(again.edt_server_desc->currentText().isEmpty());
}

TEST_F(WebSignIn, RegistrationAndSignInWorkThroughTheApplicationServer)
{
    // The server works on a copy of this test's database (the test process leaves the file alone).
    kt::server::testing::ServerProcess server;
    // closeIdle releases this process's connections before the server's database file is replaced
    // with a copy of the test's.
    db::ConnectionPool::closeIdle();
    ASSERT_TRUE(QFile::remove(server.databaseFile()));
    ASSERT_TRUE(QFile::copy(database.database, server.databaseFile()));
    ASSERT_TRUE(server.start()) << server.failure().toStdString();
    writeFile(QStringLiteral("connection.ini"),
              QStringLiteral("[Connection1]\r\nConnectType=2\r\nHost=127.0.0.1\r\nServerPort=%1\r\nAgentPort=1229\r\nWeb=1\r\n").arg(server.port()));

    TFrmLogIn_Web login;
    // If no modal dialog is up, the timer does nothing, and the message check after the click
    // fails instead of the test hanging.
    QTimer::singleShot(0, [&] {
        if (auto *reg = qobject_cast<TEnterprise_Reg *>(QApplication::activeModalWidget())) {
            fillAndRegister(*reg, Form());
            if (reg->isVisible())
                reg->reject();
        }
    });
    QTest::mouseClick(login.btn_setup, Qt::LeftButton);
    ASSERT_EQ(lastMessage(), QStringLiteral("新企业注册|创建账户成功")) << presenter.messages.join('\n').toStdString();
    type(login.edt_passwd, kPassword);
    QTest::mouseClick(login.btn_login, Qt::LeftButton);
    ASSERT_EQ(login.iLogIn, 1) << presenter.messages.join('\n').toStdString();
    EXPECT_EQ(Session().connect_type, 2);
    EXPECT_EQ(Session().enterprise_number, 2);
    // Reads go through the application server, and the session still sees only enterprise 2's
    // rows.
    EXPECT_EQ(rows(QStringLiteral("select company_name from ss_setup")), QStringList{kEnterprise});
    EXPECT_EQ(rows(QStringLiteral("select employee_name from dd_employee")), QStringList{QStringLiteral("李兰")});
    EXPECT_EQ(server.terminate(), 0);
}

// Accepted addresses use letters, digits, dot, underscore, plus and hyphen. Refused ones lack an @
// or a dotted domain, have empty parts or leading, trailing or doubled dots, a leading plus, a
// blank, a quote, a semicolon, a second @, or a domain label that starts with a hyphen.
TEST(EmailAddresses, OnlyPlainAddressesAreTaken)
{
    for (const char *good : {"a@b.cn", "li.lan@lantian.example.com", "x_y+z@mail-1.example.org", "A1@B2.COM"})
        EXPECT_TRUE(isEmailAddress(QLatin1String(good))) << good;
    for (const char *bad : {"", "a", "a@b", "@b.cn", "a@.cn", "a@b.", ".a@b.cn", "a.@b.cn", "a..b@c.cn", "a@b..cn", "+a@b.cn",
                            "a b@c.cn", "a'b@c.cn", "a@b@c.cn", "a;drop@c.cn", "a@-b.cn"})
        EXPECT_FALSE(isEmailAddress(QLatin1String(bad))) << bad;
}
