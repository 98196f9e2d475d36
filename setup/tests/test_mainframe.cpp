/*
 * Drives the setup window through the fixture. Each test writes server.ini, copies a database,
 * seeds the recording runner's units, opens the window and clicks its buttons. It then checks the
 * fields, the saved file, the commands the runner recorded and the texts of any message boxes.
 * Refresh cases check what the window shows on open and that opening it changes nothing. The other
 * tests cover install, installing again, a missing data file, bad ports, save, the authentication
 * check box, restart, uninstall and a failed command. One test runs the real service programs,
 * with their units written into the test folder.
 */
#include "setupfixture.h"
#include "common/cipher/passwordcipher.h"
#include "platform/ini/inifile.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace kt::setup;
using namespace kt::setup::testing;

namespace {

// Uses the same key as the settings reader, so a value written into the ini decrypts back to the
// given password.
QString encrypted(const QString &password)
{
    return kt::cipher::Encrypt(password, kt::cipher::storedPasswordKey());
}

class MainFrame : public SetupFixture {
protected:
    kt::ini::IniFile ini() const { return kt::ini::IniFile(path(QStringLiteral("server.ini"))); }

    // Installing one service: the program registers itself with the absolute server.ini path, then
    // systemctl starts its unit.
    QStringList installCommands(const QString &program, const QString &unit) const
    {
        return {QStringLiteral("%1 -install --config %2").arg(program, path(QStringLiteral("server.ini"))),
                QStringLiteral("systemctl start %1.service").arg(unit)};
    }
};

// What the window shows after it opened on a folder.
struct RefreshCase {
    const char *name;
    QString ini;              // empty: no server.ini
    bool database;            // kt.fdb is in the folder
    bool systemd;
    // The units the fake systemd knows when the window opens, by name without ".service".
    QHash<QString, QString> units;
    // expected
    QString server, port1, port2, user, password, sql, appService, messageService;
    bool windowsAuth;
};

class Refresh : public MainFrame, public ::testing::WithParamInterface<RefreshCase> {};

TEST_P(Refresh, ShowsTheFileTheDatabaseAndTheServices)
{
    const RefreshCase &c = GetParam();
    // An ini that holds %1 gets an encrypted password filled in, so each case stores real cipher
    // text.
    if (!c.ini.isEmpty())
        writeIni(c.ini.contains(u"%1"_qs) ? c.ini.arg(encrypted(u"geheim 1"_qs)) : c.ini);
    if (c.database)
        copyDatabase(QStringLiteral("kt.fdb"));
    runner.units = c.units;
    TMainFrame &w = open(c.systemd);

    EXPECT_EQ(w.windowTitle(), QStringLiteral("应用服务安装工具"));
    EXPECT_EQ(w.edt_server->text(), c.server);
    EXPECT_EQ(w.edit_port1->text(), c.port1);
    EXPECT_EQ(w.edit_port2->text(), c.port2);
    EXPECT_EQ(w.cxCheckBox1->isChecked(), c.windowsAuth);
    EXPECT_EQ(w.edt_user->isEnabled(), !c.windowsAuth);
    EXPECT_EQ(w.edt_passwd->isEnabled(), !c.windowsAuth);
    EXPECT_EQ(w.edt_user->text(), c.user);
    EXPECT_EQ(w.edt_passwd->text(), c.password);
    EXPECT_EQ(w.Edit_sql->text(), c.sql);
    EXPECT_EQ(w.Edit_DB->text(), c.database ? path(QStringLiteral("kt.fdb")) : QString());
    EXPECT_EQ(w.Edit_Server->text(), c.appService);
    EXPECT_EQ(w.Edit_Message_server->text(), c.messageService);
    // Opening the window may only query; no command other than systemctl show may be recorded.
    EXPECT_TRUE(runner.changes().isEmpty()) << runner.changes().join(u'\n').toStdString();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
}

// There is no Authentication key, so the window shows a SQL login as SYSDBA with the stored
// password, and ports 3100 and 3101 replace the defaults.
const QString kSqlLogin = QStringLiteral("[Connection]\nDBName=kt.fdb\nUserName=SYSDBA\nUserPasswd=%1\n"
                                         "[Server]\nServerPort=3100\nAgentPort=3101\n");

INSTANTIATE_TEST_SUITE_P(
    SetupWindow, Refresh,
    ::testing::Values(
        RefreshCase{"NoFile", {}, false, true, {}, {}, u"1228"_qs, u"1229"_qs, {}, {}, u"数据文件尚未附加到数据库"_qs, {}, {}, true},
        RefreshCase{"SqlLoginAndServices", kSqlLogin, true, true,
                    {{u"VORNSERVER"_qs, u"active"_qs}, {u"VORNSERVERAGENT"_qs, u"inactive"_qs}},
                    {}, u"3100"_qs, u"3101"_qs, u"SYSDBA"_qs, u"geheim 1"_qs, u"数据文件已成功附加到数据库"_qs, u"已启动"_qs, u"未启动"_qs, false},
        RefreshCase{"WindowsAuthNothingInstalled", u"[Connection]\nDBName=kt.fdb\nAuthentication=windows\nUserName=x\n"_qs, true, true, {},
                    {}, u"1228"_qs, u"1229"_qs, {}, {}, u"数据文件已成功附加到数据库"_qs, u"未安装"_qs, u"未安装"_qs, true},
        RefreshCase{"NoSystemd", kSqlLogin, true, false, {}, {}, u"3100"_qs, u"3101"_qs, u"SYSDBA"_qs, u"geheim 1"_qs,
                    u"数据文件已成功附加到数据库"_qs, u"本机没有 systemd"_qs, u"本机没有 systemd"_qs, false},
        RefreshCase{"DatabaseMissing", kSqlLogin, false, true, {{u"VORNSERVER"_qs, u"active"_qs}}, {}, u"3100"_qs, u"3101"_qs, u"SYSDBA"_qs,
                    u"geheim 1"_qs, u"数据文件尚未附加到数据库"_qs, {}, {}, false},
        RefreshCase{"SqlServerDown", u"[Connection]\nProvider=SQLServer\nHost=127.0.0.1\nPort=1\nDBName=erp\nAuthentication=windows\n"_qs,
                    false, true, {{u"VORNSERVER"_qs, u"active"_qs}}, u"127.0.0.1"_qs, u"1228"_qs, u"1229"_qs, {}, {},
                    u"无法连接到数据库"_qs, {}, {}, true}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(MainFrame, InstallWritesTheSettingsAndRegistersBothServicesUninstallRemovesThem)
{
    // The DataBase and ServerName sections are not the window's, and they must survive the
    // install.
    writeIni(u"[Connection]\nProvider=Firebird\nDBName=kt.fdb\nAuthentication=windows\n[DataBase]\nDB2=other.fdb\n"
             "[ServerName]\nServer2=branch\n"_qs);
    copyDatabase(QStringLiteral("kt.fdb"));
    // The real service programs write their units into a folder of the test.
    const QString bin = qEnvironmentVariable("KT_BINARY_DIR") + QStringLiteral("/bin/");
    for (const QString &program : {u"KTServer"_qs, u"KTServerAgent"_qs})
        ASSERT_TRUE(QFile::link(bin + program, path(program)));
    ASSERT_TRUE(QDir(folder.path()).mkdir(u"units"_qs));
    // Set before the programs run and cleared only after the uninstall below, because both install
    // and uninstall run them.
    qputenv("KT_SYSTEMD_UNIT_DIR", path(u"units"_qs).toLocal8Bit());
    runner.runPrograms = true;
    TMainFrame &w = open();

    typeInto(w.edit_port1, u"3200"_qs);
    typeInto(w.edit_port2, u"3201"_qs);
    // Clicks near the left edge, where the check box indicator is, to turn Windows authentication
    // off and enable the login fields.
    QTest::mouseClick(w.cxCheckBox1, Qt::LeftButton, {}, QPoint(6, w.cxCheckBox1->height() / 2));
    typeInto(w.edt_user, u"erp"_qs);
    typeInto(w.edt_passwd, u"s3cret"_qs);
    click(w.cxButton1);

    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
    // One service is installed and started before the next: the application server first, then the
    // message server.
    EXPECT_EQ(runner.changes(), installCommands(u"KTServer"_qs, u"VORNSERVER"_qs) + installCommands(u"KTServerAgent"_qs, u"VORNSERVERAGENT"_qs));
    for (const QString &unit : {u"VORNSERVER"_qs, u"VORNSERVERAGENT"_qs}) {
        QFile file(path(u"units/"_qs + unit + u".service"_qs));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << unit.toStdString();
        // Each unit the programs wrote carries the quoted --config path of this folder's
        // server.ini.
        EXPECT_TRUE(file.readAll().contains(("\"--config\" \"" + path(u"server.ini"_qs) + "\"").toUtf8()));
    }
    const kt::ini::IniFile settings = ini();
    EXPECT_EQ(settings.readInteger(u"Server"_qs, u"ServerPort"_qs), 3200);
    EXPECT_EQ(settings.readInteger(u"Server"_qs, u"AgentPort"_qs), 3201);
    EXPECT_EQ(settings.readString(u"Connection"_qs, u"DBName"_qs), u"kt.fdb"_qs);
    EXPECT_EQ(settings.readString(u"Connection"_qs, u"UserName"_qs), u"erp"_qs);
    // Switching to a SQL login removes the Authentication key rather than writing another value
    // into it.
    EXPECT_FALSE(settings.valueExists(u"Connection"_qs, u"Authentication"_qs));
    // The raw bytes are searched too, so the clear password appears nowhere in the file.
    EXPECT_FALSE(iniBytes().contains("s3cret"));
    EXPECT_EQ(kt::cipher::Decrypt(settings.readString(u"Connection"_qs, u"UserPasswd"_qs), kt::cipher::storedPasswordKey()), u"s3cret"_qs);
    // What the window does not show stays as it was.
    EXPECT_EQ(settings.readString(u"Connection"_qs, u"Provider"_qs), u"Firebird"_qs);
    EXPECT_EQ(settings.readString(u"DataBase"_qs, u"DB2"_qs), u"other.fdb"_qs);
    EXPECT_EQ(settings.readString(u"ServerName"_qs, u"Server2"_qs), u"branch"_qs);
    // Both boxes show the Running text, because systemctl start marked the fake units active.
    EXPECT_EQ(w.Edit_Server->text(), u"已启动"_qs);
    EXPECT_EQ(w.Edit_Message_server->text(), u"已启动"_qs);

    // And removed again by the programs themselves.
    click(w.cxButton4);
    qunsetenv("KT_SYSTEMD_UNIT_DIR");
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
    // Uninstall runs the real programs, which delete their unit files and leave the folder empty.
    EXPECT_TRUE(QDir(path(u"units"_qs)).isEmpty());
    EXPECT_EQ(w.Edit_Server->text(), u"未安装"_qs);
    EXPECT_EQ(w.Edit_Message_server->text(), u"未安装"_qs);
}

TEST_F(MainFrame, InstallingAgainRestartsTheInstalledServices)
{
    writeIni(u"[Connection]\nDBName=kt.fdb\nAuthentication=windows\n"_qs);
    copyDatabase(u"kt.fdb"_qs);
    // Both units are known, so install stops and starts each service in turn and runs neither
    // program.
    runner.units = {{u"VORNSERVER"_qs, u"active"_qs}, {u"VORNSERVERAGENT"_qs, u"inactive"_qs}};
    click(open().cxButton1);

    EXPECT_EQ(runner.changes(), (QStringList{u"systemctl stop VORNSERVER.service"_qs, u"systemctl start VORNSERVER.service"_qs,
                                             u"systemctl stop VORNSERVERAGENT.service"_qs, u"systemctl start VORNSERVERAGENT.service"_qs}));
}

TEST_F(MainFrame, InstallAsksForTheDataFileAndNamesTheOneGiven)
{
    writeIni(u"[Connection]\nDBName=missing.fdb\nAuthentication=windows\n"_qs);
    copyDatabase(u"company.fdb"_qs);
    TMainFrame &w = open();
    const QByteArray before = iniBytes();
    // Without the data file, install is refused with one message box, and neither the file nor the
    // services change.
    click(w.cxButton1);
    EXPECT_EQ(boxes, QStringList{u"请确定数据库文件位置"_qs});
    EXPECT_EQ(iniBytes(), before);
    EXPECT_TRUE(runner.changes().isEmpty());

    // Naming the copied file lets the install succeed, and only the file's name is stored as
    // DBName.
    typeInto(w.Edit_DB, path(u"company.fdb"_qs));
    click(w.cxButton1);
    EXPECT_EQ(ini().readString(u"Connection"_qs, u"DBName"_qs), u"company.fdb"_qs);
    EXPECT_EQ(w.Edit_sql->text(), u"数据文件已成功附加到数据库"_qs);

    // A file that is no database is not named.
    writeIni(u"[Connection]\nDBName=missing.fdb\nAuthentication=windows\n"_qs);
    // The earlier install changed DBName, so the file was reset above. This file is filled with
    // 'x' and holds no database.
    QFile junk(path(u"junk.fdb"_qs));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly) && junk.write(QByteArray(4096, 'x')) == 4096);
    junk.close();
    click(w.cxButton3); // any action refreshes the window from the file
    typeInto(w.Edit_DB, path(u"junk.fdb"_qs));
    click(w.cxButton1);
    // A file that is no database fails to attach, and DBName stays as it was.
    EXPECT_EQ(w.Edit_sql->text(), u"无法附加数据库"_qs);
    EXPECT_EQ(ini().readString(u"Connection"_qs, u"DBName"_qs), u"missing.fdb"_qs);
}

// A port that is not a port stops installing and saving, and server.ini stays as it was.
struct PortCase {
    const char *name;
    bool install;
    bool first; // the application server's port, else the message server's
    QString typed;
};

class BadPort : public MainFrame, public ::testing::WithParamInterface<PortCase> {};

TEST_P(BadPort, IsRefusedAndTheFileStaysAsItWas)
{
    const PortCase &c = GetParam();
    // With CRLF line ends and a comment line, the byte comparison below catches any rewrite of the
    // file.
    writeIni(u"[Connection]\r\nDBName=kt.fdb\r\nAuthentication=windows\r\n[Server]\r\nServerPort=1300\r\n; kept\r\n"_qs);
    copyDatabase(u"kt.fdb"_qs);
    const QByteArray before = iniBytes();
    TMainFrame &w = open();
    typeInto(c.first ? w.edit_port1 : w.edit_port2, c.typed);
    click(c.install ? w.cxButton1 : w.cxButton2);

    ASSERT_EQ(boxes.size(), 1);
    // The message names the text that was typed.
    EXPECT_TRUE(boxes.first().contains(c.typed)) << boxes.first().toStdString();
    // The comparison is by bytes, so even a rewrite with the same values would fail it.
    EXPECT_EQ(iniBytes(), before);
    EXPECT_TRUE(runner.changes().isEmpty());
}

// The cases cover letters, a number above 65535, a negative number and a decimal, for both buttons
// and both fields; parsePort refuses each of them.
INSTANTIATE_TEST_SUITE_P(SetupWindow, BadPort,
                         ::testing::Values(PortCase{"InstallLetters", true, true, u"12a8"_qs},
                                           PortCase{"InstallTooLarge", true, false, u"70000"_qs},
                                           PortCase{"SaveNegative", false, true, u"-5"_qs},
                                           PortCase{"SaveDecimal", false, false, u"1229.5"_qs}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(MainFrame, SaveWritesTheWindowWithoutTouchingTheServices)
{
    // Tls is a key the window does not show, and it must be kept.
    writeIni(u"[Connection]\nDBName=kt.fdb\nUserName=SYSDBA\nUserPasswd=%1\n[Server]\nTls=1\n"_qs.arg(encrypted(u"old"_qs)));
    TMainFrame &w = open();
    // Checking Windows authentication makes the save remove the login keys.
    QTest::mouseClick(w.cxCheckBox1, Qt::LeftButton, {}, QPoint(6, w.cxCheckBox1->height() / 2));
    // An emptied agent port saves as 0, which deletes AgentPort.
    typeInto(w.edit_port2, QString());
    click(w.cxButton2);

    const kt::ini::IniFile settings = ini();
    EXPECT_EQ(settings.readString(u"Connection"_qs, u"Authentication"_qs), u"windows"_qs);
    EXPECT_FALSE(settings.valueExists(u"Connection"_qs, u"UserPasswd"_qs));
    // The file had no ServerPort, so the window showed the default 1228 and saved it.
    EXPECT_EQ(settings.readInteger(u"Server"_qs, u"ServerPort"_qs), 1228);
    EXPECT_FALSE(settings.valueExists(u"Server"_qs, u"AgentPort"_qs));
    EXPECT_EQ(settings.readString(u"Server"_qs, u"Tls"_qs), u"1"_qs);
    EXPECT_TRUE(runner.changes().isEmpty());
}

TEST_F(MainFrame, CheckBoxSwitchesTheLoginFields)
{
    // There is no Authentication key, so the file means a SQL login, with user erp on a SQL Server
    // at port 1.
    writeIni(u"[Connection]\nProvider=SQLServer\nHost=127.0.0.1\nPort=1\nUserName=erp\nUserPasswd=%1\n"_qs.arg(encrypted(u"pw"_qs)));
    TMainFrame &w = open();
    ASSERT_FALSE(w.cxCheckBox1->isChecked());
    ASSERT_EQ(w.edt_user->text(), u"erp"_qs);
    const QPoint box(6, w.cxCheckBox1->height() / 2);

    QTest::mouseClick(w.cxCheckBox1, Qt::LeftButton, {}, box);
    EXPECT_TRUE(w.cxCheckBox1->isChecked());
    EXPECT_FALSE(w.edt_user->isEnabled());
    EXPECT_FALSE(w.edt_passwd->isEnabled());
    // Checking the box clears both login fields.
    EXPECT_EQ(w.edt_user->text() + w.edt_passwd->text(), QString());

    QTest::mouseClick(w.cxCheckBox1, Qt::LeftButton, {}, box);
    EXPECT_FALSE(w.cxCheckBox1->isChecked());
    EXPECT_TRUE(w.edt_user->isEnabled());
    EXPECT_TRUE(w.edt_passwd->isEnabled());
    // Unchecking fills in "sa" rather than restoring "erp", and the password stays empty.
    EXPECT_EQ(w.edt_user->text(), u"sa"_qs);
    EXPECT_EQ(w.edt_passwd->text(), QString());
}

// Restart and uninstall, as systemd is asked to do them.
struct ServiceCase {
    const char *name;
    bool restart;
    bool systemd;
    QStringList commands;
    QString box; // a part of the message box shown; empty: none
};

class ServiceButtons : public MainFrame, public ::testing::WithParamInterface<ServiceCase> {};

TEST_P(ServiceButtons, RunTheCommands)
{
    const ServiceCase &c = GetParam();
    writeIni(u"[Connection]\nDBName=kt.fdb\nAuthentication=windows\n"_qs);
    copyDatabase(u"kt.fdb"_qs);
    // Both units start out active, so each one is stopped.
    runner.units = {{u"VORNSERVER"_qs, u"active"_qs}, {u"VORNSERVERAGENT"_qs, u"active"_qs}};
    TMainFrame &w = open(c.systemd);
    click(c.restart ? w.cxButton3 : w.cxButton4);

    EXPECT_EQ(runner.changes(), c.commands);
    EXPECT_EQ(boxes.size(), c.box.isEmpty() ? 0 : 1);
    if (!c.box.isEmpty() && !boxes.isEmpty()) {
        EXPECT_TRUE(boxes.first().contains(c.box)) << boxes.first().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    SetupWindow, ServiceButtons,
    ::testing::Values(ServiceCase{"Restart", true, true,
                                  {u"systemctl stop VORNSERVER.service"_qs, u"systemctl stop VORNSERVERAGENT.service"_qs,
                                   u"systemctl start VORNSERVER.service"_qs, u"systemctl start VORNSERVERAGENT.service"_qs},
                                  {}},
                      ServiceCase{"Uninstall", false, true,
                                  {u"systemctl stop VORNSERVER.service"_qs, u"systemctl stop VORNSERVERAGENT.service"_qs,
                                   u"KTServer -uninstall"_qs, u"KTServerAgent -uninstall"_qs},
                                  {}},
                      ServiceCase{"RestartWithoutSystemd", true, false, {}, u"本机没有 systemd"_qs},
                      ServiceCase{"UninstallWithoutSystemd", false, false, {u"KTServer -uninstall"_qs, u"KTServerAgent -uninstall"_qs}, {}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(MainFrame, FailedCommandIsShown)
{
    writeIni(u"[Connection]\nDBName=kt.fdb\nAuthentication=windows\n"_qs);
    copyDatabase(u"kt.fdb"_qs);
    // The application server's install fails with exit code 1. The key holds the full server.ini
    // path, because only the program name is shortened.
    runner.failing.insert(u"KTServer -install --config %1"_qs.arg(path(u"server.ini"_qs)),
                          CommandResult{true, 1, u"KTServer: /etc/systemd/system/VORNSERVER.service: Permission denied"_qs, {}});
    TMainFrame &w = open();
    click(w.cxButton1);

    // There is one box, and its text includes the failed program's output.
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes.first().contains(u"Permission denied"_qs)) << boxes.first().toStdString();
    // The failed service shows the NotInstalled text. The message server was still installed and
    // started, so one failure does not stop the second service.
    EXPECT_EQ(w.Edit_Server->text(), u"未安装"_qs);
    EXPECT_EQ(w.Edit_Message_server->text(), u"已启动"_qs);
}

} // namespace
