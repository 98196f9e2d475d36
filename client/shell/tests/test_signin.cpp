/*
 * Drives the direct-connection sign-in dialog TFrmLogIn the way a user would, then checks what it
 * leaves behind: the Session fields, the messages sent to the fixture's presenter, and the ini
 * files in the fixture directory. The SignIn fixture writes users straight into the database, and
 * attempt() types a name and password, clicks the login button and returns iLogIn (1 signed in, -1
 * refused, 0 when the attempt ends without either). The tests cover the three-refusal termination
 * request, role and font lookup, rewriting remote settings, remembered names with their use
 * counters, the self-update path, and the operating-system code table.
 */
#include "shellfixture.h"

#include "client/shell/appearance.h"
#include "client/shell/loginform.h"
#include "client/shell/rememberednames.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace kt::shell;
using namespace kt::shell::testing;

namespace {

// Fixture for the direct sign-in tests; its helpers write users into the database and press the
// dialog's buttons.
class SignIn : public ClientFixture {
protected:
    // Inserts an employee and a matching ss_user row in one sql() call, with employee name '员工'
    // plus the number, e.g. 员工5 for employee 5. An empty role is written as SQL null, not '', and
    // single quotes in the name are doubled so a name like O'Brien stays one literal. The password
    // goes through encrypted(), as stored passwords are kept.
    void addUser(const QString &name, const QString &password, int employee, const QString &role = QStringLiteral("1"),
                 int fontSizeNumber = 1)
    {
        sql(QStringLiteral("insert into dd_employee (employee_number, employee_name, dept_number, role_number) values (%1, '员工%1', 1, %2);"
                           "insert into ss_user (user_name, user_passwd, employee_number, font_size_number) values ('%3', '%4', %1, %5)")
                .arg(employee)
                .arg(role.isEmpty() ? QStringLiteral("null") : role)
                .arg(QString(name).replace(QLatin1Char('\''), QLatin1String("''")), encrypted(password))
                .arg(fontSizeNumber));
    }

    // Types into the dialog and presses 确定, as a user does.
    int attempt(TFrmLogIn &dialog, const QString &name, const QString &password)
    {
        dialog.edt_name->setEditText(name);
        dialog.edt_passwd->setText(password);
        QTest::mouseClick(dialog.btn_login, Qt::LeftButton);
        // iLogIn is read straight after the click, because the click runs the whole sign-in before
        // returning; callers compare it with 1, -1 or 0.
        return dialog.iLogIn;
    }
};

} // namespace

TEST_F(SignIn, TheAdministratorSignsInAndTheSessionIsFilled)
{
    TFrmLogIn dialog;
    EXPECT_TRUE(dialog.btn_setup->isHidden()) << "a direct connection is not changed here";
    EXPECT_EQ(dialog.height(), TFrmLogIn::kCollapsedHeight);
    // Blanks around the name are trimmed before lookup: '  admin ' signs in, and user_name is
    // stored as plain 'admin'.
    EXPECT_EQ(attempt(dialog, QStringLiteral("  admin "), QStringLiteral("admin")), 1);
    EXPECT_EQ(Session().employee_number, 1);
    EXPECT_EQ(Session().role_number, QStringLiteral("1"));
    EXPECT_EQ(Session().user_name, QStringLiteral("admin"));
    EXPECT_EQ(Session().employee_name, QStringLiteral("系统管理员"));
    EXPECT_EQ(Session().font_size, 9);
    // Direct mode is connect type 3; the remote-server test expects 2.
    EXPECT_EQ(Session().connect_type, 3);
    EXPECT_EQ(Session().file_server_type_number, 2);
    EXPECT_EQ(Session().file_path, QStringLiteral("files"));
    EXPECT_TRUE(presenter.messages.isEmpty()) << presenter.messages.join(QLatin1Char('\n')).toStdString();
    // A successful sign-in records the name in log.ini but leaves the direct connection.ini as the
    // fixture wrote it.
    EXPECT_TRUE(readFile(QStringLiteral("log.ini")).contains(QStringLiteral("name=admin")));
    EXPECT_FALSE(readFile(QStringLiteral("connection.ini")).contains(QStringLiteral("ConnectType=2")))
        << "a direct connection.ini is never rewritten";
}

TEST_F(SignIn, WrongPasswordsCountAndTheThirdEndsTheProgram)
{
    // The apostrophe exercises the quote doubling in addUser and the dialog's own literal lookup.
    addUser(QStringLiteral("O'Brien"), QStringLiteral("pw"), 5);
    TFrmLogIn dialog;
    // Each refusal raises i_try_times, whether the name is unknown or the password is wrong.
    EXPECT_EQ(attempt(dialog, QStringLiteral("nobody"), QStringLiteral("x")), -1);
    EXPECT_EQ(dialog.i_try_times, 1) << "an unknown name counts as a wrong password";
    EXPECT_EQ(attempt(dialog, QStringLiteral("admin"), QStringLiteral("ADMIN")), -1) << "passwords are case-sensitive";
    EXPECT_FALSE(kt::foundation::terminateRequested());
    EXPECT_EQ(attempt(dialog, QStringLiteral("O'Brien"), QStringLiteral("wrong")), -1);
    // The third refusal on the same dialog requests program termination, even though the three
    // attempts used different names.
    EXPECT_TRUE(kt::foundation::terminateRequested());
    EXPECT_EQ(presenter.messages.count(QStringLiteral("系统登录|错误的用户名或密码")), 3);

    // The terminate flag is global, so it is cleared first, and a fresh dialog makes the
    // successful attempt.
    kt::foundation::clearTerminateRequest();
    TFrmLogIn again;
    EXPECT_EQ(attempt(again, QStringLiteral("O'Brien"), QStringLiteral("pw")), 1) << "a quote in the name is looked up literally";
    EXPECT_EQ(Session().employee_number, 5);
}

TEST_F(SignIn, EmptyFieldsRolesFontsAndUnreadablePasswords)
{
    // norole has a null role; nosize has font size number 99, which has no font size row.
    addUser(QStringLiteral("norole"), QStringLiteral("pw"), 6, QString());
    addUser(QStringLiteral("big"), QStringLiteral("pw"), 7, QStringLiteral("1"), 3);
    addUser(QStringLiteral("nosize"), QStringLiteral("pw"), 8, QStringLiteral("1"), 99);
    TFrmLogIn dialog;
    // A password made only of blanks counts as empty: the result is 0, and the message carries the
    // dialog's own title.
    EXPECT_EQ(attempt(dialog, QStringLiteral("admin"), QStringLiteral("  ")), 0);
    EXPECT_EQ(presenter.messages.last(), dialog.windowTitle() + QStringLiteral("|请输入用户名和密码"));
    // A user without a role is refused with -1 and a role message, which is distinct from the
    // wrong-password message.
    EXPECT_EQ(attempt(dialog, QStringLiteral("norole"), QStringLiteral("pw")), -1);
    EXPECT_EQ(presenter.messages.last(), QStringLiteral("系统登录|员工未设定系统操作角色"));
    EXPECT_EQ(attempt(dialog, QStringLiteral("big"), QStringLiteral("pw")), 1);
    // Font size number 3 gives 12 points.
    EXPECT_EQ(Session().font_size, 12);
    TFrmLogIn other;
    EXPECT_EQ(attempt(other, QStringLiteral("nosize"), QStringLiteral("pw")), 1);
    EXPECT_EQ(Session().font_size, 9) << "a missing font size row gives the small size";

    // With the stored password emptied, decrypting it fails. The dialog reports that the data
    // cannot be read and also requests termination, which is harsher than a wrong password.
    sql(QStringLiteral("update ss_user set user_passwd = '' where user_name = 'big'"));
    TFrmLogIn broken;
    EXPECT_EQ(attempt(broken, QStringLiteral("big"), QStringLiteral("pw")), -1);
    EXPECT_EQ(presenter.messages.last(), QStringLiteral("系统登录|无法读取数据!"));
    EXPECT_TRUE(kt::foundation::terminateRequested());
}

TEST_F(SignIn, RemoteSettingsAreRewrittenOnlyWhenChanged)
{
    writeFile(QStringLiteral("connection.ini"),
              QStringLiteral("[Connection1]\r\nConnectType=2\r\nHost=10.1.1.1\r\nServerPort=1228\r\nAgentPort=1229\r\nServerName=A\r\n"
                             "[Connection2]\r\nConnectType=3\r\n"));
    // server2 has no ServerDesc and is left out of the drop-down, so the count is 2. server3's
    // RemotePasswd is stored encrypted and appears decrypted in the dialog.
    writeFile(QStringLiteral("serverlist.ini"),
              QStringLiteral("[server1]\r\nServerDesc=总部\r\nHost=hq.example\r\nServerPort=2228\r\n[server2]\r\nHost=skipped\r\n"
                             "[server3]\r\nServerDesc=分厂\r\nHost=plant\r\nRemotePasswd=%1\r\nRemoteName=acct\r\n")
                  .arg(encrypted(QStringLiteral("s3"))));
    TFrmLogIn dialog;
    EXPECT_FALSE(dialog.btn_setup->isHidden());
    EXPECT_EQ(dialog.edt_server_desc->count(), 2);
    EXPECT_EQ(dialog.edt2_server->text(), QStringLiteral("10.1.1.1"));
    // Choosing a description fills the host and remote password from that list entry. The port
    // stays at connection.ini's 1228 because that entry sets none.
    dialog.edt_server_desc->setEditText(QStringLiteral("分厂"));
    EXPECT_EQ(dialog.edt2_server->text(), QStringLiteral("plant"));
    EXPECT_EQ(dialog.edt2_port->text(), QStringLiteral("1228"));
    EXPECT_EQ(dialog.edt2_remote_password->text(), QStringLiteral("s3"));
    dialog.edt_server_desc->setEditText(QStringLiteral("总部"));
    dialog.edt2_server_name->setText(QStringLiteral("B"));
    // The setup button expands the dialog to kExpandedHeight, which shows the remote fields.
    QTest::mouseClick(dialog.btn_setup, Qt::LeftButton);
    EXPECT_EQ(dialog.height(), TFrmLogIn::kExpandedHeight);

    // '12x' is not a number, so this attempt writes nothing, and Connection2 is still in the file.
    dialog.edt2_port->setText(QStringLiteral("12x"));
    attempt(dialog, QStringLiteral("admin"), QStringLiteral("admin"));
    EXPECT_TRUE(readFile(QStringLiteral("connection.ini")).contains(QStringLiteral("Connection2"))) << "a bad port writes nothing";

    dialog.edt2_port->setText(QStringLiteral("2228"));
    attempt(dialog, QStringLiteral("admin"), QStringLiteral("admin"));
    // After a valid save, connection.ini is written whole: only Connection1 remains, with the
    // chosen entry's host and description, the typed ServerName, and no RemotePasswd.
    const kt::ini::IniFile ini(dir.filePath(QStringLiteral("connection.ini")));
    EXPECT_EQ(ini.sections(), QStringList{QStringLiteral("Connection1")});
    EXPECT_EQ(ini.readString(QStringLiteral("Connection1"), QStringLiteral("Host")), QStringLiteral("hq.example"));
    EXPECT_EQ(ini.readString(QStringLiteral("Connection1"), QStringLiteral("ServerName")), QStringLiteral("B"));
    EXPECT_EQ(ini.readString(QStringLiteral("Connection1"), QStringLiteral("ServerDesc")), QStringLiteral("总部"));
    EXPECT_FALSE(ini.valueExists(QStringLiteral("Connection1"), QStringLiteral("RemotePasswd")));
}

TEST_F(SignIn, WithoutConnectionIniTheDialogOpensExpanded)
{
    // Without connection.ini the dialog opens expanded, with default ports 1228 and 1229, and
    // hides the server choice.
    QFile::remove(dir.filePath(QStringLiteral("connection.ini")));
    TFrmLogIn dialog;
    EXPECT_EQ(dialog.height(), TFrmLogIn::kExpandedHeight);
    EXPECT_EQ(dialog.edt2_port->text(), QStringLiteral("1228"));
    EXPECT_EQ(dialog.edt2_port_message->text(), QStringLiteral("1229"));
    EXPECT_TRUE(dialog.edt_server_desc->isHidden()) << "no server list";
    // Signing in then stops with a prompt to set the server and port, under the dialog's own
    // title.
    attempt(dialog, QStringLiteral("admin"), QStringLiteral("admin"));
    EXPECT_EQ(presenter.messages.last(), dialog.windowTitle() + QStringLiteral("|请确定服务器和端口号"));
}

TEST_F(SignIn, RememberedNamesAndPasswords)
{
    // log.ini sections are numbered from 0; each holds a name, a use count and, optionally, an
    // encrypted password.
    writeFile(QStringLiteral("log.ini"), QStringLiteral("[0]\r\nname=admin\r\ncount=5\r\npasswd=%1\r\n[1]\r\nname=old\r\ncount=1\r\n"
                                                        "[2]\r\nname=mid\r\ncount=3\r\n")
                                             .arg(encrypted(QStringLiteral("admin"))));
    TFrmLogIn dialog;
    // The drop-down is ordered by count, so admin with 5 comes before mid with 3 and old with 1.
    EXPECT_EQ(dialog.edt_name->count(), 3);
    EXPECT_EQ(dialog.edt_name->itemText(0), QStringLiteral("admin")) << "most used first";
    dialog.edt_name->setEditText(QStringLiteral("admin"));
    // Choosing a remembered name that has a password fills it in and ticks save-password; choosing
    // a name without one clears the field.
    EXPECT_EQ(dialog.edt_passwd->text(), QStringLiteral("admin"));
    EXPECT_TRUE(dialog.CheckBox_savePasswd->isChecked());
    dialog.edt_name->setEditText(QStringLiteral("mid"));
    EXPECT_TRUE(dialog.edt_passwd->text().isEmpty());
    dialog.edt_name->setEditText(QStringLiteral("admin"));
    QTest::mouseClick(dialog.btn_login, Qt::LeftButton);
    ASSERT_EQ(dialog.iLogIn, 1);
    const kt::ini::IniFile log(dir.filePath(QStringLiteral("log.ini")));
    EXPECT_EQ(log.readString(QStringLiteral("0"), QStringLiteral("name")), QStringLiteral("admin"));
    // Signing in sets admin's count from 5 to 20 and lowers every other name by 1: mid goes 3 to
    // 2, and old goes 1 to 0 and is dropped. The survivors are renumbered from section 0 by count.
    EXPECT_EQ(log.readInteger(QStringLiteral("0"), QStringLiteral("count")), 20);
    EXPECT_FALSE(log.readString(QStringLiteral("0"), QStringLiteral("passwd")).isEmpty()) << "the remembered password stays";
    EXPECT_EQ(log.readString(QStringLiteral("1"), QStringLiteral("name")), QStringLiteral("mid"));
    EXPECT_EQ(log.readInteger(QStringLiteral("1"), QStringLiteral("count")), 2);
    EXPECT_FALSE(log.sectionExists(QStringLiteral("2"))) << "a counter that falls to 0 is forgotten";
}

TEST(RememberedNames, TheEleventhNamePushesOutTheLeastUsed)
{
    // Each signedIn sets its name to count 20 and lowers the others by 1. user0, signed in first
    // and then lowered nine times, ends at 11.
    RememberedNames r;
    for (int i = 0; i < 10; ++i)
        r.signedIn(QStringLiteral("user%1").arg(i), QString(), false);
    // user0 has the lowest counter now (11), user9 the highest (20).
    EXPECT_EQ(r.names()[0], QStringLiteral("user0"));
    // With ten names held, the new name replaces the one with the lowest count, user0.
    r.signedIn(QStringLiteral("user10"), QStringLiteral("pw"), true);
    const QStringList names = r.dropDown();
    EXPECT_EQ(names.size(), 10);
    EXPECT_FALSE(names.contains(QStringLiteral("user0")));
    EXPECT_EQ(names.first(), QStringLiteral("user10"));
    // Only a name signed in with the save flag true keeps a password; the others give a null
    // QString.
    EXPECT_EQ(r.passwordFor(QStringLiteral("user10")), QStringLiteral("pw"));
    EXPECT_TRUE(r.passwordFor(QStringLiteral("user5")).isNull());

    r.signedIn(QStringLiteral("user1"), QString(), false); // a known name moves to the top again
    EXPECT_EQ(r.dropDown().first(), QStringLiteral("user1"));
    // names() starts at the lowest count (user0 above), so counts()[9], the last of ten, is the 20
    // a name gets on signing in. dropDown() runs the other way.
    EXPECT_EQ(r.counts()[9], 20);
}

TEST_F(SignIn, SelfUpdateRunsOnlyWhenDueAndTrusted)
{
    // The updater is a shell script that marks its run by creating updater-ran in its working
    // directory. Its SHA-256 hex digest is the line later written to trusted_updaters.txt.
    const QByteArray updater = "#!/bin/sh\necho started > \"$PWD/updater-ran\"\n";
    const QString digest = QString::fromLatin1(QCryptographicHash::hash(updater, QCryptographicHash::Sha256).toHex());
    // A stored program with a future time does nothing yet.
    sql(QStringLiteral("insert into ss_exe (kterp, kterp_datetime, ktupdate, ktupdate_datetime) values ('new program', '2999-01-01 00:00:00', '%1', '2999-01-01 00:00:00')")
            .arg(QString::fromLatin1(updater).replace(QLatin1Char('\n'), QLatin1String("'||ascii_char(10)||'"))));
    {
        // Each dialog lives in its own block, so it is destroyed before the next case builds
        // another.
        TFrmLogIn dialog;
        EXPECT_EQ(attempt(dialog, QStringLiteral("admin"), QStringLiteral("admin")), 1);
        // While the stored time is in the future, nothing is written: there is no KTErp.tmp.
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("KTErp.tmp"))));
    }
    // Due now, but the updater is not trusted: files are written, nothing is started.
    sql(QStringLiteral("update ss_exe set kterp_datetime = '2000-01-01 00:00:00'"));
    {
        TFrmLogIn dialog;
        EXPECT_EQ(attempt(dialog, QStringLiteral("admin"), QStringLiteral("admin")), 1);
        // Once the time is due, the program text is written to KTErp.tmp and the login button is
        // hidden. With no digest listed, a message about failed verification is shown, and sign-in
        // still returns 1.
        EXPECT_TRUE(dialog.btn_login->isHidden());
        EXPECT_EQ(readFile(QStringLiteral("KTErp.tmp")), QStringLiteral("new program"));
        EXPECT_TRUE(presenter.messages.last().contains(QStringLiteral("未通过校验")));
    }
    // Trusted: the updater starts and the sign-in ends without the main window.
    writeFile(QStringLiteral("trusted_updaters.txt"), digest + QLatin1Char('\n'));
    TFrmLogIn dialog;
    // With the digest listed, the attempt returns 0 and the updater runs as a separate process.
    // The test therefore polls its marker file up to 50 times, 100 ms apart.
    EXPECT_EQ(attempt(dialog, QStringLiteral("admin"), QStringLiteral("admin")), 0);
    for (int i = 0; i < 50 && !QFile::exists(dir.filePath(QStringLiteral("updater-ran"))); ++i)
        QTest::qWait(100);
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("updater-ran"))));
    // Constructing another dialog is enough to delete a left-over KTUpdate.exe.
    TFrmLogIn next;
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("KTUpdate.exe")))) << "a left-over updater is removed at the next start";
}

TEST(Appearance, OperatingSystemCodesAndFonts)
{
    // Each row holds the two platform flags, the major and minor version, and the expected code.
    // For example, 6.1 without flags gives 7, and 6.2 and 10.0 both give 8.
    const struct {
        bool win32s, nineX;
        int major, minor, code;
    } cases[] = {{true, false, 3, 10, 0}, {false, true, 4, 0, 3}, {false, true, 4, 10, 4}, {false, true, 4, 90, 4},
                 {false, false, 3, 51, 3}, {false, false, 4, 0, 4}, {false, false, 5, 1, 5}, {false, false, 5, 2, 5},
                 {false, false, 6, 0, 6}, {false, false, 6, 1, 7}, {false, false, 6, 2, 8}, {false, false, 10, 0, 8}};
    for (const auto &c : cases)
        EXPECT_EQ(osVersionCode(c.win32s, c.nineX, c.major, c.minor), c.code) << c.major << "." << c.minor;
    // computeMachineInfo fills Session's font name, computer name and local IP; the IP is either
    // empty or ends with a blank.
    computeMachineInfo();
    EXPECT_EQ(kt::foundation::Session.font_name, QStringLiteral("微软雅黑"));
    EXPECT_FALSE(kt::foundation::Session.computer_name.isEmpty());
    EXPECT_TRUE(kt::foundation::Session.local_ip.isEmpty() || kt::foundation::Session.local_ip.endsWith(QLatin1Char(' ')));
}
