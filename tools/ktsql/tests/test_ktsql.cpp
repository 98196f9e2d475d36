// ktdb and ktsql driven as an administrator drives them: real processes on a
// real database file.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct Outcome {
    int status = -1;
    QString out;
    QString err;
};

QString program(const char *name)
{
    return QDir(qEnvironmentVariable("KT_BINARY_DIR")).filePath(QStringLiteral("bin/") + QLatin1String(name));
}

Outcome run(const char *name, const QStringList &args, const QString &workDir = {})
{
    QProcess p;
    if (!workDir.isEmpty())
        p.setWorkingDirectory(workDir);
    p.start(program(name), args);
    p.waitForFinished(60000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

class Database : public ::testing::Test {
protected:
    void SetUp() override
    {
        file = dir.filePath(QStringLiteral("erp.fdb"));
        const Outcome created = run("ktdb", QStringList{QStringLiteral("create"), file} + createOptions());
        ASSERT_EQ(created.status, 0) << created.err.toStdString();
        const Outcome key = run("ktsql", {QStringLiteral("--encrypt"), QStringLiteral("masterkey")});
        ini = dir.filePath(QStringLiteral("connection.ini"));
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("[Connection1]\r\nConnectType=3\r\nDBName=erp.fdb\r\nUserName=SYSDBA\r\nUserPasswd=%1\r\n")
                    .arg(key.out.trimmed()).toUtf8());
    }

    virtual QStringList createOptions() const { return {}; }
    Outcome sql(QStringList args) { return run("ktsql", QStringList{QStringLiteral("--ini"), ini} + args, dir.path()); }
    QString value(const QString &query) { return sql({QStringLiteral("--string"), query}).out.trimmed(); }
    int execute(const QString &statement) { return sql({QStringLiteral("--run"), statement}).out.trimmed().toInt(); }

    QTemporaryDir dir;
    QString file;
    QString ini;
};

} // namespace

TEST_F(Database, QueriesPrintTabSeparatedRowsWithNullsMarked)
{
    const Outcome r = sql({QStringLiteral("select user_name, employee_number, null as nothing, 'a\tb' as t from ss_user where employee_number = 1")});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("USER_NAME\tEMPLOYEE_NUMBER\tNOTHING\tT\nadmin\t1\t\\N\ta\\tb\n"));

    const Outcome bad = sql({QStringLiteral("select nothing from nowhere")});
    EXPECT_EQ(bad.status, 1);
    EXPECT_TRUE(bad.out.isEmpty());
    EXPECT_TRUE(bad.err.contains(QStringLiteral("NOWHERE"))) << bad.err.toStdString();
}

TEST_F(Database, StatementsStringsTimeAndCounters)
{
    EXPECT_EQ(sql({QStringLiteral("--run"), QStringLiteral("update ss_setup set company_name = '青禾测试'")}).out, QStringLiteral("1\n"));
    const Outcome failing = sql({QStringLiteral("--run"), QStringLiteral("update ss_setup set company_name = 'x'; update nowhere set a = 1")});
    EXPECT_EQ(failing.out, QStringLiteral("-1\n"));
    EXPECT_EQ(failing.status, 1);
    EXPECT_EQ(sql({QStringLiteral("--string"), QStringLiteral("select company_name from ss_setup")}).out, QStringLiteral("青禾测试\n"))
        << "the failing script changed nothing";

    const Outcome time = sql({QStringLiteral("--time")});
    EXPECT_EQ(time.status, 0);
    EXPECT_TRUE(QDateTime::fromString(time.out.trimmed(), QStringLiteral("yyyy-MM-dd HH:mm:ss")).isValid()) << time.out.toStdString();

    const Outcome first = sql({QStringLiteral("--max-number"), QStringLiteral("dd_employee"), QStringLiteral("employee_number"), QStringLiteral("3")});
    const Outcome second = sql({QStringLiteral("--max-number"), QStringLiteral("dd_employee"), QStringLiteral("employee_number"), QStringLiteral("1")});
    EXPECT_EQ(first.out.trimmed().toInt() + 3, second.out.trimmed().toInt());
    const Outcome missing = sql({QStringLiteral("--max-number"), QStringLiteral("no_table"), QStringLiteral("x"), QStringLiteral("1")});
    EXPECT_EQ(missing.status, 1);
    EXPECT_TRUE(missing.err.contains(QStringLiteral("XGetMaxNumber<=0")));
}

TEST_F(Database, PacketsSqlPreviewAndFiles)
{
    const QString packet = dir.filePath(QStringLiteral("employees.dat"));
    EXPECT_EQ(sql({QStringLiteral("--save-packet"), packet, QStringLiteral("select employee_number, employee_name from dd_employee where employee_number = 1")}).status, 0);
    EXPECT_EQ(run("ktsql", {QStringLiteral("--show-packet"), packet}).out,
              QStringLiteral("EMPLOYEE_NUMBER\tEMPLOYEE_NAME\n1\t系统管理员\n"));

    EXPECT_EQ(sql({QStringLiteral("--show-sql"), QStringLiteral("select top 3 rtrim(a)+'x' as 创建时间 from t")}).out,
              QStringLiteral("select first 3 trim(a)||'x' as FF8 from t\n"));

    // Stored files go through the shared folder of ss_setup ("files", beside the working folder here).
    const QString local = dir.filePath(QStringLiteral("report.txt"));
    {
        QFile f(local);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("季度报表");
    }
    EXPECT_EQ(sql({QStringLiteral("--upload"), local, QStringLiteral("2024\\q1\\report.txt")}).out, QStringLiteral("1\n"));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("files/2024/q1/report.txt"))));
    const QString back = dir.filePath(QStringLiteral("back.txt"));
    EXPECT_EQ(sql({QStringLiteral("--download"), QStringLiteral("2024\\q1\\report.txt"), back}).out, QStringLiteral("1\n"));
    QFile f(back);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("季度报表"));
}

TEST_F(Database, TheDatabaseToolNeverOverwrites)
{
    const QFileInfo before(file);
    const Outcome again = run("ktdb", {QStringLiteral("create"), file});
    EXPECT_EQ(again.status, 1);
    EXPECT_EQ(QFileInfo(file).size(), before.size());
    EXPECT_EQ(sql({QStringLiteral("--string"), QStringLiteral("select user_name from ss_user")}).out, QStringLiteral("admin\n"));

    const QString nowhere = dir.filePath(QStringLiteral("no/folder/x.fdb"));
    EXPECT_EQ(run("ktdb", {QStringLiteral("create"), nowhere}).status, 1);
    EXPECT_FALSE(QFile::exists(nowhere));
    EXPECT_EQ(run("ktdb", {QStringLiteral("create"), dir.filePath(QStringLiteral("y.fdb")), QStringLiteral("--admin-password"),
                           QStringLiteral("密码")}).status, 2);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("y.fdb"))));
}

// A database that serves several enterprises, made from the command line.
class WebDatabase : public Database {
protected:
    QStringList createOptions() const override { return {QStringLiteral("--web")}; }
};

TEST_F(WebDatabase, TheFirstCompanyIsEnterpriseOneWithTableFunctionsAndKeysPerEnterprise)
{
    EXPECT_GT(value(QStringLiteral("select count(*) from rdb$procedures where rdb$procedure_name starting with 'FN_'")).toInt(), 30);
    EXPECT_EQ(value(QStringLiteral("select wb_enterprise_number || ':' || wb_enterprise_name from wb_enterprise")), QStringLiteral("1:青禾示范公司"));
    EXPECT_EQ(value(QStringLiteral("select max_number from ss_number where table_name='wb_enterprise'")), QStringLiteral("2"));
    EXPECT_EQ(value(QStringLiteral("select max_number from ss_number_enterprise where enterprise_number=1 and table_name='im_order_head'")),
              value(QStringLiteral("select max_number from ss_number where table_name='im_order_head'")));
    const int units = value(QStringLiteral("select count(*) from dd_unit")).toInt();
    EXPECT_GT(units, 0);
    EXPECT_EQ(value(QStringLiteral("select count(*) from dd_unit where enterprise_number=1")).toInt(), units);
    EXPECT_EQ(value(QStringLiteral("select count(*) from fn_dd_unit(1)")).toInt(), units);
    EXPECT_EQ(value(QStringLiteral("select count(*) from fn_dd_unit(2)")), QStringLiteral("0"));

    // Keys are unique per enterprise; every row names its enterprise; a sign-in name is unique.
    EXPECT_EQ(execute(QStringLiteral("insert into dd_unit (enterprise_number, unit_number, unit_name) values (2, 1, 'x')")), 1);
    EXPECT_EQ(execute(QStringLiteral("insert into dd_unit (enterprise_number, unit_number, unit_name) values (1, 1, 'x')")), -1);
    EXPECT_EQ(execute(QStringLiteral("insert into dd_unit (unit_number, unit_name) values (99, 'x')")), -1);
    EXPECT_EQ(execute(QStringLiteral("insert into ss_user (user_name, enterprise_number, employee_number) values ('admin', 2, 2)")), -1);
    EXPECT_EQ(value(QStringLiteral("select count(*) from fn_dd_unit(2)")), QStringLiteral("1"));
}

TEST(Ktsql, CipherAndCommandLineErrors)
{
    const Outcome enc = run("ktsql", {QStringLiteral("--encrypt"), QStringLiteral("s3cret"), QStringLiteral("--key"), QStringLiteral("k")});
    EXPECT_EQ(enc.out.trimmed().size(), 14);
    EXPECT_EQ(run("ktsql", {QStringLiteral("--decrypt"), enc.out.trimmed(), QStringLiteral("--key"), QStringLiteral("k")}).out,
              QStringLiteral("s3cret\n"));
    const Outcome bad = run("ktsql", {QStringLiteral("--decrypt"), QStringLiteral("XYZ")});
    EXPECT_EQ(bad.status, 1);
    EXPECT_TRUE(bad.out.isEmpty());

    for (const QStringList &args : {QStringList{}, QStringList{QStringLiteral("--bogus")}, QStringList{QStringLiteral("--server"), QStringLiteral("9"), QStringLiteral("select 1")},
                                    QStringList{QStringLiteral("--max-number"), QStringLiteral("t")}})
        EXPECT_EQ(run("ktsql", args).status, 2) << args.join(QLatin1Char(' ')).toStdString();

    QTemporaryDir dir;
    const Outcome noIni = run("ktsql", {QStringLiteral("--ini"), dir.filePath(QStringLiteral("none.ini")), QStringLiteral("select 1 from rdb$database")});
    EXPECT_EQ(noIni.status, 1);
    EXPECT_TRUE(noIni.err.contains(QStringLiteral("未设置连接模式"))) << noIni.err.toStdString();
}

// Receipts of 10 (day 1) and 5 (day 2) of material 7 and an issue of 12
// (day 3); material 8 issues 4 with only 3 received; material 9 has a match
// left over from lines that are gone.
TEST_F(Database, FifoMatchesAreRebuiltCheckedAndShortfallsListed)
{
    const QString lines = QStringLiteral(
        "insert into im_order_item (order_number, item_number, order_date, in_party_number, out_party_number, material_number, quantity, f_delete) "
        "values (%1, %2, '%3', %4, %5, %6, %7, 0);");
    QString statements;
    for (const QString &line : {lines.arg(1).arg(1).arg(QStringLiteral("2026-03-01")).arg(1).arg(0).arg(7).arg(10),
                                lines.arg(2).arg(1).arg(QStringLiteral("2026-03-02")).arg(1).arg(0).arg(7).arg(5),
                                lines.arg(3).arg(1).arg(QStringLiteral("2026-03-03")).arg(0).arg(1).arg(7).arg(12),
                                lines.arg(2).arg(2).arg(QStringLiteral("2026-03-02")).arg(1).arg(0).arg(8).arg(3),
                                lines.arg(3).arg(2).arg(QStringLiteral("2026-03-03")).arg(0).arg(1).arg(8).arg(4)})
        statements += line;
    statements += QStringLiteral("insert into im_fifo (issue_date, issue_order_number, issue_item_number, receipt_date, receipt_order_number, "
                                 "receipt_item_number, material_number, quantity) values ('2026-03-01', 8, 1, '2026-02-01', 7, 1, 9, 1);");
    const Outcome inserted = sql({QStringLiteral("--run"), statements});
    ASSERT_EQ(inserted.out, QStringLiteral("1\n")) << inserted.status << inserted.err.toStdString();

    const Outcome before = sql({QStringLiteral("--check-fifo")});
    EXPECT_EQ(before.status, 0) << before.err.toStdString();
    EXPECT_TRUE(before.out.startsWith(QStringLiteral("differences\t")) && !before.out.startsWith(QStringLiteral("differences\t0")))
        << before.out.toStdString();

    const Outcome rebuilt = sql({QStringLiteral("--rebuild-fifo")});
    EXPECT_EQ(rebuilt.status, 0) << rebuilt.err.toStdString();
    EXPECT_EQ(rebuilt.out, QStringLiteral("rebuilt\nshortfall\t8\t1\n"));
    EXPECT_EQ(sql({QStringLiteral("select material_number, receipt_order_number, issue_order_number, quantity from im_fifo "
                                  "order by material_number, receipt_order_number")}).out,
              QStringLiteral("MATERIAL_NUMBER\tRECEIPT_ORDER_NUMBER\tISSUE_ORDER_NUMBER\tQUANTITY\n7\t1\t3\t10\n7\t2\t3\t2\n8\t2\t3\t3\n"));
    EXPECT_EQ(sql({QStringLiteral("--check-fifo")}).out, QStringLiteral("differences\t0\nshortfall\t8\t1\n"));

    // A wrong stored match is found; rebuilding one material puts it right.
    ASSERT_EQ(sql({QStringLiteral("--run"), QStringLiteral("update im_fifo set quantity=9 where material_number=7 and receipt_order_number=1")}).out,
              QStringLiteral("1\n"));
    EXPECT_TRUE(sql({QStringLiteral("--check-fifo")}).out.startsWith(QStringLiteral("differences\t1\n")));
    EXPECT_EQ(sql({QStringLiteral("--rebuild-fifo"), QStringLiteral("7")}).status, 0);
    EXPECT_TRUE(sql({QStringLiteral("--check-fifo")}).out.startsWith(QStringLiteral("differences\t0\n")));

    const Outcome injected = sql({QStringLiteral("--rebuild-fifo"), QStringLiteral("7 or 1=1")});
    EXPECT_EQ(injected.status, 2);
    EXPECT_EQ(sql({QStringLiteral("--string"), QStringLiteral("select count(*) from im_fifo")}).out, QStringLiteral("3\n"));
}
