// ktsync driven as an administrator drives it: a real process on real
// database files, the destination also behind a real application server.

#include "client/data/tda_firebird.h"
#include "platform/db/connectionpool.h"
#include "server/tests/ktserverprocess.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kt;
using server::testing::ServerProcess;

namespace {

struct Outcome {
    int status = -1;
    QStringList lines;
    QString err;
};

Outcome ktsync(const QStringList &args)
{
    QProcess p;
    p.start(server::testing::program("ktsync"), args);
    p.waitForFinished(120000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
            QString::fromUtf8(p.readAllStandardError())};
}

// A database some versions old: a table and a column missing.
const QStringList kOlderMake = {QStringLiteral("DROP TABLE zx_zz"), QStringLiteral("ALTER TABLE dd_unit DROP unit_name")};

QString copyOfTemplate(const QTemporaryDir &dir, const QString &name)
{
    const QString file = dir.filePath(name);
    QFile::copy(server::testing::templateDatabase(), file);
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return file;
}

// Dry run, run, dry run again: what the administrator sees.
void expectSynchronised(const QString &source, const QString &destination)
{
    const Outcome dry = ktsync({source, destination, QStringLiteral("--dry-run")});
    ASSERT_EQ(dry.status, 0) << dry.err.toStdString();
    EXPECT_TRUE(dry.lines.contains(QStringLiteral("创建表 zx_zz"))) << dry.lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(dry.lines.contains(QStringLiteral("增加字段 dd_unit.unit_name")));
    EXPECT_EQ(ktsync({source, destination, QStringLiteral("--dry-run")}).lines, dry.lines) << "the dry run changed nothing";

    const Outcome run = ktsync({source, destination});
    EXPECT_EQ(run.status, 0) << run.err.toStdString() << run.lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(run.lines.contains(QStringLiteral("创建表 zx_zz")));
    EXPECT_EQ(run.lines.value(run.lines.size() - 1), QStringLiteral("同步表结构完成"));

    const Outcome again = ktsync({source, destination, QStringLiteral("--dry-run")});
    EXPECT_EQ(again.lines, QStringList{QStringLiteral("表结构相同，无需同步")}) << again.lines.join(QLatin1Char('\n')).toStdString();
}

TEST(Ktsync, BringsADatabaseFileToTheSource)
{
    QTemporaryDir dir;
    const QString source = copyOfTemplate(dir, QStringLiteral("source.fdb"));
    const QString destination = copyOfTemplate(dir, QStringLiteral("older.fdb"));
    {
        data::TDA_FireBird da;
        da.sDBName = destination;
        for (const QString &statement : kOlderMake)
            ASSERT_EQ(da.XRunSql(statement), 1) << statement.toStdString();
    }
    db::ConnectionPool::closeIdle(); // the embedded engine lets one process at a time have the file
    expectSynchronised(source, destination);
}

TEST(Ktsync, BringsTheDatabaseBehindAnApplicationServerToTheSource)
{
    QTemporaryDir dir;
    const QString source = copyOfTemplate(dir, QStringLiteral("source.fdb"));
    ServerProcess server;
    ASSERT_TRUE(server.start()) << server.failure().toStdString();
    {
        std::unique_ptr<data::TDA_Rem> da = server.client();
        for (const QString &statement : kOlderMake)
            ASSERT_EQ(da->XRunSql(statement), 1) << statement.toStdString();
    }
    expectSynchronised(source, QStringLiteral("127.0.0.1:%1").arg(server.port()));
}

TEST(Ktsync, RefusesWhatItCannotOpen)
{
    QTemporaryDir dir;
    const QString source = copyOfTemplate(dir, QStringLiteral("source.fdb"));
    const struct {
        QStringList args;
        int status;
    } cases[] = {
        {{source}, 2},
        {{source, source, QStringLiteral("--force")}, 2},
        {{source, dir.filePath(QStringLiteral("missing.fdb"))}, 1},
        {{source, QStringLiteral("mysql://u@h/db")}, 1},
    };
    for (const auto &c : cases) {
        const Outcome o = ktsync(c.args);
        EXPECT_EQ(o.status, c.status) << c.args.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(o.lines.isEmpty()) << c.args.join(QLatin1Char(' ')).toStdString();
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("missing.fdb"))));
    }
}

} // namespace
