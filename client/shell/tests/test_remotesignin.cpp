// Signing in through the application server works as with the local file:
// a real KTServer on a loopback port, the dialog in remote mode.

#include "shellfixture.h"

#include "client/sessiondata/ktdm.h"
#include "client/shell/loginform.h"
#include "client/sessiondata/maindata.h"
#include "client/sessiondata/metadatacache.h"
#include "client/sessiondata/startupload.h"
#include "server/tests/ktserverprocess.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace kt;
using namespace kt::shell;
using namespace kt::shell::testing;

TEST_F(ClientFixture, SignInThroughTheApplicationServer)
{
    // The server must be running before connection.ini is written, because the file carries its
    // port(). ConnectType=2 in that file is the value the later Session().connect_type check
    // expects.
    kt::server::testing::ServerProcess server;
    ASSERT_TRUE(server.start()) << server.failure().toStdString();
    writeFile(QStringLiteral("connection.ini"),
              QStringLiteral("[Connection1]\r\nConnectType=2\r\nHost=127.0.0.1\r\nServerPort=%1\r\nAgentPort=1229\r\n").arg(server.port()));

    TFrmLogIn dialog;
    EXPECT_FALSE(dialog.btn_setup->isHidden()) << "remote settings can be changed in the dialog";
    EXPECT_EQ(dialog.edt2_server->text(), QStringLiteral("127.0.0.1"));
    dialog.edt_name->setEditText(QStringLiteral("admin"));
    dialog.edt_passwd->setText(QStringLiteral("wrong"));
    QTest::mouseClick(dialog.btn_login, Qt::LeftButton);
    // A refused attempt leaves iLogIn at -1 and reports through the fixture's presenter, whose
    // messages are 'title|text' strings.
    EXPECT_EQ(dialog.iLogIn, -1);
    EXPECT_EQ(presenter.messages.last(), QStringLiteral("系统登录|错误的用户名或密码"));

    dialog.edt_passwd->setText(QStringLiteral("admin"));
    QTest::mouseClick(dialog.btn_login, Qt::LeftButton);
    // On failure, the whole message log is printed, since it is the only record of why the remote
    // sign-in was refused.
    ASSERT_EQ(dialog.iLogIn, 1) << presenter.messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Session().connect_type, 2);
    EXPECT_EQ(Session().host, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(Session().employee_name, QStringLiteral("系统管理员"));
    EXPECT_EQ(Session().role_number, QStringLiteral("1"));

    // Behind the server the metadata cache is in use, unlike with the local file.
    sessiondata::MainData main;
    sessiondata::TKTDM dm;
    // loadStartupData needs the signed-in Session. It fills company_name and writes each
    // MetadataCache file under tmp/fm in the fixture directory; the progress callback is ignored.
    sessiondata::loadStartupData(main, dm, [](int) {});
    EXPECT_EQ(Session().company_name, QStringLiteral("青禾示范公司"));
    for (const QString &name : sessiondata::MetadataCache::fileNames())
        EXPECT_TRUE(QDir(dir.filePath(QStringLiteral("tmp/fm"))).exists(name)) << name.toStdString();
    // terminate() returning 0 means the server exited normally after serving both sign-ins and the
    // startup load.
    EXPECT_EQ(server.terminate(), 0);
}
