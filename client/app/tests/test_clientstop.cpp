// The client asked to end by the system (a kill, the end of the desktop
// session, a shutdown) while a document has unsaved changes: it ends at once
// with status 0, the change is not stored, and the database file opens again.
// The database tool asked the same stops where nothing is half-written.

#include "common/cipher/passwordcipher.h"
#include "database/systemdatabase.h"
#include "platform/db/connectionpool.h"
#include "server/tests/ktserverprocess.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <gtest/gtest.h>

namespace {

using kt::server::testing::program;

// A client process of its own on a single-workstation database file.
class ClientStop : public ::testing::Test {
protected:
    void SetUp() override
    {
        kt::db::ConnectionParams p;
        p.database = dir.filePath(QStringLiteral("erp.fdb"));
        kt::schema::createSystemDatabase(p, QStringLiteral("admin"), {}, kt::schema::StarterContent::WithDocuments);
        kt::db::ConnectionPool::closeIdle(p);
        QFile ini(dir.filePath(QStringLiteral("connection.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[Connection1]\r\nConnectType=3\r\nUserName=SYSDBA\r\nUserPasswd=%1\r\nDBName=erp.fdb\r\n")
                      .arg(kt::cipher::Encrypt(QStringLiteral("masterkey"), kt::cipher::storedPasswordKey()))
                      .toUtf8());
    }

    // What ktsql reads from the file, or its error.
    QString stored(const QString &query)
    {
        QProcess ktsql;
        ktsql.start(program("ktsql"), {QStringLiteral("--ini"), dir.filePath(QStringLiteral("connection.ini")), query});
        if (!ktsql.waitForFinished(30000) || ktsql.exitCode() != 0)
            return QStringLiteral("ktsql failed: ") + QString::fromUtf8(ktsql.readAllStandardError());
        return QString::fromUtf8(ktsql.readAllStandardOutput()).trimmed();
    }

    // Starts the client signed in as admin, order 1 open with a remark typed and not saved.
    void startClient(QProcess &client)
    {
        said.clear();
        QObject::connect(&client, &QProcess::readyReadStandardOutput, [&] {
            while (client.canReadLine())
                said << QString::fromUtf8(client.readLine()).trimmed();
        });
        client.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        client.start(qEnvironmentVariable("KT_BINARY_DIR") + QStringLiteral("/tests/client_peer"),
                     {dir.filePath(QStringLiteral("connection.ini")), QStringLiteral("admin"), QStringLiteral("admin"), QStringLiteral("--edit"),
                      QStringLiteral("201"), QStringLiteral("1"), QStringLiteral("head"), QStringLiteral("remark"), QStringLiteral("没有保存的备注")});
        ASSERT_TRUE(client.waitForStarted());
        ASSERT_TRUE(QTest::qWaitFor([&] { return said.contains(QStringLiteral("ready")) || client.state() == QProcess::NotRunning; }, 60000));
        ASSERT_TRUE(said.contains(QStringLiteral("ready"))) << said.join(QLatin1Char('\n')).toStdString();
    }

    QTemporaryDir dir;
    QStringList said;
};

TEST_F(ClientStop, EachStopSignalEndsTheClientWithinFiveSecondsAndStoresNothing)
{
    const QString remark = QStringLiteral("select remark from im_order_head where order_number=1");
    const QString before = stored(remark);
    ASSERT_FALSE(before.startsWith(QStringLiteral("ktsql failed"))) << before.toStdString();
    const struct {
        const char *name;
        int number;
    } signals_[] = {{"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}, {"SIGHUP", SIGHUP}};
    for (const auto &s : signals_) {
        SCOPED_TRACE(s.name);
        QProcess client;
        ASSERT_NO_FATAL_FAILURE(startClient(client));
        QElapsedTimer clock;
        clock.start();
        ::kill(pid_t(client.processId()), s.number);
        ASSERT_TRUE(client.waitForFinished(10000));
        EXPECT_LE(clock.elapsed(), 5000);
        EXPECT_EQ(client.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(client.exitCode(), 0);
        EXPECT_FALSE(said.join(QLatin1Char('\n')).contains(QStringLiteral("message|"))) << said.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(stored(remark), before) << "the unsaved remark is not stored";
    }
}

TEST(ToolStop, TheDatabaseToolStopsAtItsNextStepAndLeavesNoFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("new.fdb"));
    QProcess ktdb;
    ktdb.setProcessChannelMode(QProcess::MergedChannels);
    ktdb.start(program("ktdb"), {QStringLiteral("create"), file});
    ASSERT_TRUE(ktdb.waitForStarted());
    // Told to stop once the tables are made, while the first company is written.
    QByteArray said;
    while (!said.contains("已创建") && ktdb.waitForReadyRead(30000))
        said += ktdb.readAll();
    ASSERT_TRUE(said.contains("已创建")) << said.toStdString();
    ::kill(pid_t(ktdb.processId()), SIGTERM);
    ASSERT_TRUE(ktdb.waitForFinished(30000));
    said += ktdb.readAll();
    EXPECT_EQ(ktdb.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(ktdb.exitCode(), 128 + SIGTERM) << said.toStdString();
    EXPECT_TRUE(QString::fromUtf8(said).contains(QStringLiteral("已中止，未创建数据库"))) << said.toStdString();
    EXPECT_FALSE(QFile::exists(file)) << "nothing half-built stays behind";
}

} // namespace
