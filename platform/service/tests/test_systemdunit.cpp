/*
 * Checks that unitText quotes the executable, arguments and working directory the way systemd
 * reads them, and that installUnit and uninstallUnit create and remove the file in a directory
 * chosen through KT_SYSTEMD_UNIT_DIR, failing with a reason when there is nothing to remove or the
 * directory does not exist.
 */
#include "platform/service/systemdunit.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kt::service;

TEST(SystemdUnit, ArgumentsReachTheProgramUnchanged)
{
    const UnitSpec unit{QStringLiteral("VORNSERVER"), QStringLiteral("企业管理系统应用服务"), QStringLiteral("/opt/qh erp/KTServer"),
                        {QStringLiteral("--config"), QStringLiteral("/srv/a \"b\"\\c%d$e/server.ini")}, QStringLiteral("/opt/qh erp"),
                        QStringLiteral("erp")};
    const QString text = unitText(unit);
    EXPECT_TRUE(text.contains(QStringLiteral("Description=企业管理系统应用服务\n")));
    // The argument /srv/a "b"\c%d$e shows each escape at once: quotes become \", the backslash
    // becomes \\, % becomes %% and $ becomes $$, while the blank stays inside the quotes.
    EXPECT_TRUE(text.contains(
        QStringLiteral("ExecStart=\"/opt/qh erp/KTServer\" \"--config\" \"/srv/a \\\"b\\\"\\\\c%%d$$e/server.ini\"\n")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("WorkingDirectory=\"/opt/qh erp\"\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("User=erp\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("KillSignal=SIGTERM\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("WantedBy=multi-user.target\n")));
}

TEST(SystemdUnit, InstallWritesAndUninstallRemovesTheUnit)
{
    QTemporaryDir dir;
    // A temporary folder is never the system folder, so no systemctl command runs during the test.
    qputenv("KT_SYSTEMD_UNIT_DIR", dir.path().toLocal8Bit());
    const QString unit = dir.filePath(QStringLiteral("VORNSERVER.service"));
    QString error;
    EXPECT_FALSE(uninstallUnit(QStringLiteral("VORNSERVER"), &error)) << "nothing to remove yet";
    ASSERT_TRUE(installUnit({QStringLiteral("VORNSERVER"), QStringLiteral("d"), QStringLiteral("/bin/true"), {}, {}, {}}, &error))
        << error.toStdString();
    EXPECT_TRUE(QFile::exists(unit));
    ASSERT_TRUE(uninstallUnit(QStringLiteral("VORNSERVER"), &error)) << error.toStdString();
    EXPECT_FALSE(QFile::exists(unit));
    // A folder that does not exist makes QSaveFile fail to open, so installing returns false and
    // fills in the error.
    qputenv("KT_SYSTEMD_UNIT_DIR", dir.filePath(QStringLiteral("missing/folder")).toLocal8Bit());
    EXPECT_FALSE(installUnit({QStringLiteral("X"), {}, QStringLiteral("/bin/true"), {}, {}, {}}, &error));
    EXPECT_FALSE(error.isEmpty());
    qunsetenv("KT_SYSTEMD_UNIT_DIR");
}
