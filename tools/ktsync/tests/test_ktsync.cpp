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

Outcome run(const char *program, const QStringList &args)
{
    QProcess p;
    p.start(server::testing::program(program), args);
    p.waitForFinished(120000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
            QString::fromUtf8(p.readAllStandardError())};
}

Outcome ktsync(const QStringList &args)
{
    return run("ktsync", args);
}

Outcome ktdb(const QStringList &args)
{
    return run("ktdb", args);
}

// Runs statements on a database file, then lets go of it for the next
// process (the embedded engine lets one process at a time have it).
void runOn(const QString &file, const QStringList &statements)
{
    {
        data::TDA_FireBird da;
        da.sDBName = file;
        for (const QString &statement : statements)
            ASSERT_EQ(da.XRunSql(statement), 1) << statement.toStdString();
    }
    db::ConnectionPool::closeIdle();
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
    runOn(destination, kOlderMake);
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

TEST(Ktsync, CarriesANewDocumentTypeAndTheMenuOver)
{
    QTemporaryDir dir;
    const QString source = copyOfTemplate(dir, QStringLiteral("source.fdb"));
    const QString destination = copyOfTemplate(dir, QStringLiteral("dest.fdb"));
    runOn(source,
          {QStringLiteral("insert into fm_table_sync (table_name, key_field1, block) values ('fm_order_type', 'order_type_number', 0)"),
           QStringLiteral("insert into fm_order_type (order_type_number, order_type_name) values (9001, '新单据')"),
           QStringLiteral("insert into ss_main (main_number, main_caption) values (99001, '新菜单')")});
    const Outcome run = ktsync({source, destination, QStringLiteral("--metadata")});
    EXPECT_EQ(run.status, 0) << run.err.toStdString() << run.lines.join(QLatin1Char('\n')).toStdString();
    for (const char *line : {"fm_order_type", "更新表：fm_order_type完成", "ok", "同步ss_main完成", "ss_exe"})
        EXPECT_TRUE(run.lines.contains(QString::fromUtf8(line))) << line;
    EXPECT_FALSE(run.lines.contains(QStringLiteral("同步表结构完成"))) << "the structure only when asked for";
    data::TDA_FireBird da;
    da.sDBName = destination;
    EXPECT_EQ(da.XGetString(QStringLiteral("select order_type_name from fm_order_type where order_type_number = 9001")),
              QStringLiteral("新单据"));
    EXPECT_EQ(da.XGetString(QStringLiteral("select main_caption from ss_main where main_number = 99001")), QStringLiteral("新菜单"));
}

// The application server behind the destination dies in the middle of a
// copy: the report names the table and the batch, the destination keeps
// whole batches, and the copy run again completes without a row twice.
TEST(Ktsync, ACopyCutByTheServerStoppingCompletesWhenRunAgain)
{
    constexpr int kRows = 60000;
    QTemporaryDir dir;
    const QString source = copyOfTemplate(dir, QStringLiteral("source.fdb"));
    runOn(source, {QStringLiteral("delete from dd_material_master"),
                   QStringLiteral("insert into dd_material_master (material_number, material_name, unit_price) "
                                  "select n, '物料' || n, n * 0.5 from (select row_number() over () as n "
                                  "from rdb$types a cross join rdb$types b cross join rdb$types c rows %1)")
                       .arg(kRows)});
    const QString sum = QStringLiteral("select count(*) || '/' || sum(material_number) || '/' || sum(unit_price) from dd_material_master");
    QString expected;
    {
        data::TDA_FireBird da;
        da.sDBName = source;
        expected = da.XGetString(sum);
    }
    db::ConnectionPool::closeIdle();

    ServerProcess server;
    ASSERT_TRUE(server.start()) << server.failure().toStdString();
    const QString destination = QStringLiteral("127.0.0.1:%1").arg(server.port());
    const QStringList args = {source, destination, QStringLiteral("--copy"), QStringLiteral("dd_material_master,dd_unit")};

    QProcess p;
    p.start(server::testing::program("ktsync"), args);
    QString out;
    while (!out.contains(QStringLiteral("已复制 10000/")) && p.waitForReadyRead(60000))
        out += QString::fromUtf8(p.readAllStandardOutput());
    ASSERT_TRUE(out.contains(QStringLiteral("已复制 10000/"))) << out.toStdString();
    server.kill9();
    ASSERT_TRUE(p.waitForFinished(120000));
    out += QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 1) << out.toStdString() << p.readAllStandardError().toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("无法复制表：dd_material_master（第 "))) << out.toStdString();
    EXPECT_FALSE(out.contains(QStringLiteral("复制表：dd_unit"))) << out.toStdString();

    ASSERT_TRUE(server.restart()) << server.failure().toStdString();
    {
        std::unique_ptr<data::TDA_Rem> da = server.client();
        const int kept = da->XGetString(QStringLiteral("select count(*) from dd_material_master")).toInt();
        EXPECT_EQ(kept % 2000, 0) << "whole batches only";
        EXPECT_EQ(da->XGetString(QStringLiteral("select max(material_number) from dd_material_master")).toInt(), kept);
    }
    const Outcome again = ktsync(args);
    EXPECT_EQ(again.status, 0) << again.lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(again.lines.contains(QStringLiteral("复制表：dd_material_master完成（%1 行）").arg(kRows)));
    EXPECT_EQ(server.client()->XGetString(sum), expected);
}

// The administrator's command line: ktdb hands sync and update to ktsync.
TEST(Ktsync, KtdbSynchronisesAndAppliesAnUpdateFile)
{
    QTemporaryDir dir;
    const QString file = copyOfTemplate(dir, QStringLiteral("update.fdb"));
    const QString installed = copyOfTemplate(dir, QStringLiteral("installed.fdb"));
    runOn(file, {QStringLiteral("update ss_company set fm_update_datetime = '2030-01-01 00:00:00', f_need_update = 0")});
    runOn(installed, kOlderMake + QStringList{QStringLiteral("update ss_company set fm_update_datetime = '2029-01-01 00:00:00', "
                                                               "f_need_update = 0")});

    const Outcome dry = ktdb({QStringLiteral("sync"), file, installed, QStringLiteral("--dry-run")});
    EXPECT_EQ(dry.status, 0) << dry.err.toStdString();
    EXPECT_TRUE(dry.lines.contains(QStringLiteral("创建表 zx_zz"))) << dry.lines.join(QLatin1Char('\n')).toStdString();

    const Outcome older = ktdb({QStringLiteral("update"), installed, file});
    EXPECT_EQ(older.status, 1);
    EXPECT_TRUE(older.err.contains(QStringLiteral("更新版本低于现有系统版本，无法更新"))) << older.err.toStdString();

    const Outcome update = ktdb({QStringLiteral("update"), file, installed});
    EXPECT_EQ(update.status, 0) << update.err.toStdString() << update.lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(update.lines.value(update.lines.size() - 1), QStringLiteral("更新成功，请退出后重新登录系统"));
    data::TDA_FireBird da;
    da.sDBName = installed;
    EXPECT_EQ(da.XGetString(QStringLiteral("select f_need_update from ss_company")), QStringLiteral("1"));
    EXPECT_EQ(da.XGetString(QStringLiteral("select count(*) from zx_zz")), QStringLiteral("0")) << "the missing table is there";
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
        {{source, source, QStringLiteral("--reverse")}, 2},
        {{source, source, QStringLiteral("--copy")}, 2},
        {{source, source, QStringLiteral("--copy"), QStringLiteral(",")}, 2},
        {{source, dir.filePath(QStringLiteral("missing.fdb"))}, 1},
        {{source, QStringLiteral("mysql://u@h/db")}, 1},
        {{QStringLiteral("--update"), source}, 2},
        {{QStringLiteral("--update"), dir.filePath(QStringLiteral("missing.fdb")), source}, 1},
    };
    for (const auto &c : cases) {
        const Outcome o = ktsync(c.args);
        EXPECT_EQ(o.status, c.status) << c.args.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(o.lines.isEmpty()) << c.args.join(QLatin1Char(' ')).toStdString();
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("missing.fdb"))));
    }
}

} // namespace
