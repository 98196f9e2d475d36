/*
 * Checks table copying and metadata synchronisation against real databases. One Firebird source
 * holding a generated 200000-row material table is shared by every test, and each test gets a new
 * destination of the engine it is instantiated for. TableCopy is driven through its onProgress and
 * stopRequested hooks and a report callback, and the Lines helper collects the report lines for
 * later checks. MetadataSync reads fm_table_sync in the source to decide which tables to carry
 * over. Several tests also change source rows, so what the source holds can depend on which tests
 * ran before.
 */
#include "client/dbsync/metadatasync.h"
#include "client/dbsync/tablecopy.h"
#include "client/dbsync/tests/testdatabases.h"

#include <gtest/gtest.h>

// The data half of the synchronisation between real databases: whole tables
// copied in batches (also when a batch is refused or the run is stopped, and
// then again), and the metadata of a new document type carried over.

using namespace kt;
using namespace kt::dbsync::testing;
using dbsync::CopyProgress;
using dbsync::MetadataSync;
using dbsync::TableCopy;

namespace {

// Row count of the generated table. The tests expect batches of 2000 rows from a TableCopy built
// without a size, so 200000 gives exactly 100 full batches.
constexpr int kRows = 200000;
const QString kTable = QStringLiteral("dd_material_master");
// Key the digests order the material rows by; it holds the generated numbers 1..kRows.
const QString kKey = QStringLiteral("material_number");

// Rows of every kind of value, some NULL, numbered 1..rows.
QString fillMaterials(int rows)
{
    // Builds the insert as one set-based statement. row_number over a three-way cross join of
    // rdb$types, cut by Firebird's rows clause, gives n = 1..rows, and each column is computed
    // from n. For n = 14 the remark is null (14 is a multiple of 7), the price is 3.5 and the
    // class is 1. This way NULLs, decimals, timestamps and non-ASCII text all pass through the
    // copy.
    return QStringLiteral("insert into dd_material_master (material_number, material_id, material_name, unit_price, "
                          "operate_datetime, remark, material_class_number) "
                          "select n, 'M' || n, '物料 ' || n, n * 0.25, dateadd(n second to timestamp '2024-01-01 00:00:00'), "
                          "case when mod(n, 7) = 0 then null else '备注' || n end, mod(n, 13) "
                          "from (select row_number() over () as n from rdb$types a cross join rdb$types b cross join rdb$types c "
                          "rows %1)")
        .arg(rows);
}

// Collects every line a copy or sync reports, so a test can search them afterwards and print them
// on failure.
struct Lines {
    QStringList lines;
    TableCopy::Report report()
    {
        // The callback keeps a pointer to this Lines object, so the object must outlive the run
        // that calls it. Lines().report() works only because the temporary lives until the end of
        // the full expression that contains the run call.
        return [this](const QString &line) { lines << line; };
    }
    bool has(const QString &start) const
    {
        // Matches by prefix, so a report line may carry extra text, such as an error message,
        // after the expected start.
        return std::any_of(lines.begin(), lines.end(), [&](const QString &l) { return l.startsWith(start); });
    }
};

// One Firebird source with the large table, made once for every test.
class DataSync : public ::testing::TestWithParam<Engine> {
public:
    // Runs once before all tests of the suite, and the source it makes serves both destination
    // engines. A failed assertion here leaves s_source null, and SetUp then turns that into a
    // failure of every test.
    static void SetUpTestSuite()
    {
        QString why;
        // release() hands ownership to the raw static pointer, which is freed only in
        // TearDownTestSuite.
        s_source = systemDatabase(Engine::Firebird, QStringLiteral("copy_source"), &why).release();
        ASSERT_TRUE(s_source) << why.toStdString();
        // Emptying first keeps the table at exactly kRows rows whatever the database held before,
        // so the row counts and batch numbers below are predictable.
        ASSERT_TRUE(s_source->run(QStringLiteral("delete from dd_material_master")));
        ASSERT_TRUE(s_source->run(fillMaterials(kRows)));
    }
    static void TearDownTestSuite()
    {
        delete s_source;
        s_source = nullptr;
    }

protected:
    void SetUp() override
    {
        ASSERT_TRUE(s_source);
        QString why;
        // Opens a new destination for each test. When its engine cannot be reached, the test is
        // skipped rather than failed, with the reason systemDatabase gave.
        m_destination = systemDatabase(GetParam(), QStringLiteral("copy_dest"), &why);
        if (!m_destination)
            GTEST_SKIP() << why.toStdString();
    }

    // Shared by every test and parameter, so rows one test changes stay changed for the tests
    // after it.
    static inline Database *s_source = nullptr;
    std::unique_ptr<Database> m_destination;
};

// Copies the large table and a small one in one run. It then checks the contents by digest, the
// progress per batch and the report, and that a second run replaces the rows rather than adding to
// them.
TEST_P(DataSync, CopiesALargeTableInBatchesWithProgress)
{
    const QString expected = s_source->digest(kTable, kKey);
    // The digest begins with the row count, so this confirms the source really holds 200000 rows
    // before anything is compared.
    ASSERT_TRUE(expected.startsWith(QStringLiteral("%1 rows").arg(kRows))) << expected.toStdString();
    QList<CopyProgress> progress;
    TableCopy copy(*s_source->da, *m_destination->da);
    copy.onProgress = [&](const CopyProgress &p) { progress << p; };
    Lines report;
    // On failure the collected report is printed, showing which table or batch went wrong.
    ASSERT_TRUE(copy.run({kTable, QStringLiteral("dd_unit")}, report.report())) << report.lines.join('\n').toStdString();

    EXPECT_EQ(m_destination->digest(kTable, kKey), expected);
    EXPECT_EQ(m_destination->digest(QStringLiteral("dd_unit"), QStringLiteral("unit_number")),
              s_source->digest(QStringLiteral("dd_unit"), QStringLiteral("unit_number")));
    // 200000 / 2000 = 100 progress calls for the material table, plus one for dd_unit, which
    // arrives in a single call: 101 in all.
    ASSERT_EQ(progress.size(), kRows / 2000 + 1) << "a line per batch, then the small table at once";
    for (int i = 0; i + 1 < progress.size(); ++i) {
        // Each call reports a running count. For example, the third call (i = 2) reports 6000 of
        // 200000.
        EXPECT_EQ(progress[i].done, qint64(i + 1) * 2000);
        EXPECT_EQ(progress[i].total, kRows);
    }
    EXPECT_TRUE(report.has(QStringLiteral("复制表：dd_material_master完成")));
    EXPECT_TRUE(report.has(QStringLiteral("复制表：dd_unit完成")));

    // Once more: the destination's rows are replaced, never doubled.
    ASSERT_TRUE(copy.run({kTable}, Lines().report()));
    // The digest is the same after the second run, so the earlier rows do not survive beside the
    // new ones; doubling would give 400000 rows and a different digest.
    EXPECT_EQ(m_destination->digest(kTable, kKey), expected);
}

// Copies fm_order_com, whose key has two columns and so gives no integer to page after. It uses
// pages of 7 rows counted by position.
TEST_P(DataSync, PagesATableWithoutAnIntegerKeyInKeyOrder)
{
    // fm_order_com's key has two columns: its pages are counted off.
    const QString order = QStringLiteral("order_type_number, component_number");
    // Removes some destination rows first, so the copy has real differences to make up.
    ASSERT_TRUE(m_destination->run(QStringLiteral("delete from fm_order_com where component_number > 3")));
    // The third argument sets the batch size to 7 rows in place of the default.
    TableCopy copy(*s_source->da, *m_destination->da, 7);
    Lines report;
    ASSERT_TRUE(copy.run({QStringLiteral("fm_order_com")}, report.report())) << report.lines.join('\n').toStdString();
    EXPECT_EQ(m_destination->digest(QStringLiteral("fm_order_com"), order), s_source->digest(QStringLiteral("fm_order_com"), order));
    // After two pages of 7 the report shows 14 copied. The text after the slash is the total,
    // which depends on the source's rows, so only the prefix is matched.
    EXPECT_TRUE(report.has(QStringLiteral("复制表：fm_order_com 已复制 14/")));
}

// A copy cut short by a refused batch or a stop request keeps the batches
// before it, leaves the destination working, and a second run completes it.
TEST_P(DataSync, ACopyCutShortLeavesTheDestinationUsableAndASecondRunCompletes)
{
    // One entry per way a run can be cut short.
    struct Case {
        const char *name;
        bool refuse;      // the destination refuses the rows from 150 000 on
        int stopAfter;    // batches before a stop request; 0: none
        int savedBatches; // whole batches in the destination afterwards
        // Start of the report line expected for the case.
        const char *line;
    };
    // Refused: the check rejects material_number 150000, which lies in batch 75 (rows 148001 to
    // 150000), so 74 batches, 148000 rows, remain. Stopped: stopRequested turns true once three
    // progress calls have arrived, so 3 batches, 6000 rows, remain.
    const Case cases[] = {
        {"refused", true, 0, 74, "无法复制表：dd_material_master（第 75 批，第 148001 行起）："},
        {"stopped", false, 3, 3, "已中止：表 dd_material_master 已复制 6000/200000 行"},
    };
    const QString expected = s_source->digest(kTable, kKey);
    // Both cases share one destination. The refused case ends with a complete table, so the
    // stopped case's count of 6000 also shows that a new run does not keep the rows already there.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The constraint is added in the destination only, so the source still offers every row.
        if (c.refuse) {
            ASSERT_TRUE(m_destination->run(
                QStringLiteral("alter table dd_material_master add constraint ck_refuse check (material_number < 150000)")));
        }
        int batches = 0;
        TableCopy copy(*s_source->da, *m_destination->da);
        // onProgress counts finished batches and stopRequested reads that count, so the stop comes
        // after the third batch has been saved.
        copy.onProgress = [&](const CopyProgress &) { ++batches; };
        copy.stopRequested = [&] { return c.stopAfter > 0 && batches >= c.stopAfter; };
        Lines report;
        // Both cases must report failure, even though the stop is a requested one.
        EXPECT_FALSE(copy.run({kTable, QStringLiteral("dd_unit")}, report.report()));
        EXPECT_TRUE(report.has(QString::fromUtf8(c.line))) << report.lines.join('\n').toStdString();
        // dd_unit is listed after the material table, and no line about it may appear: the run
        // gives up the remaining tables once one fails.
        EXPECT_FALSE(report.has(QStringLiteral("复制表：dd_unit"))) << "the run ends with the table that failed";
        // Count and maximum key must both equal savedBatches * 2000, so the saved rows are exactly
        // the first whole batches with no partial one; for the refused case that is 74 * 2000 =
        // 148000.
        EXPECT_EQ(m_destination->value(QStringLiteral("select count(*) from dd_material_master")), QString::number(c.savedBatches * 2000));
        EXPECT_EQ(m_destination->value(QStringLiteral("select max(material_number) from dd_material_master")),
                  QString::number(c.savedBatches * 2000));
        // Usable: it takes and gives back rows as before.
        EXPECT_TRUE(m_destination->run(QStringLiteral("update dd_unit set unit_name = unit_name")));
        // Dropping the constraint lets the second run store rows 150000 and above.
        if (c.refuse) {
            ASSERT_TRUE(m_destination->run(QStringLiteral("alter table dd_material_master drop constraint ck_refuse")));
        }

        // A new TableCopy without hooks, so nothing stops it, must bring the table to the source's
        // digest.
        TableCopy again(*s_source->da, *m_destination->da);
        ASSERT_TRUE(again.run({kTable}, Lines().report()));
        EXPECT_EQ(m_destination->digest(kTable, kKey), expected);
    }
}

// Lists four tables in the source's fm_table_sync, with dd_unit blocked, adds document type 9001
// and renames type 201. It then checks what MetadataSync carries into the destination and what it
// leaves alone.
TEST_P(DataSync, CarriesTheMetadataOfANewDocumentTypeOver)
{
    Database &src = *s_source;
    Database &dst = *m_destination;
    const QStringList setup = {
        // What to synchronise, listed in the source only.
        QStringLiteral("delete from fm_table_sync"),
        QStringLiteral("delete from fm_order_type where order_type_number = 9001"),
        QStringLiteral("delete from fm_order_table where order_type_number = 9001"),
        QStringLiteral("delete from fm_order_com where order_type_number = 9001"),
        QStringLiteral("delete from ss_num where num_rule_number = 90"),
        QStringLiteral("insert into fm_table_sync (table_name, key_field1, block) values ('fm_order_type', 'order_type_number', 0)"),
        QStringLiteral("insert into fm_table_sync (table_name, key_field1, key_field2, block) "
                       "values ('fm_order_table', 'order_type_number', 'table_number', 0)"),
        QStringLiteral("insert into fm_table_sync (table_name, key_field1, key_field2, block) "
                       "values ('fm_order_com', 'order_type_number', 'component_number', 0)"),
        QStringLiteral("insert into fm_table_sync (table_name, key_field1, block) values ('dd_unit', 'unit_number', 1)"),
        // A new document type, a changed one.
        QStringLiteral("insert into fm_order_type (order_type_number, order_type_name, num_rule_number) values (9001, '新单据', 90)"),
        QStringLiteral("insert into fm_order_table (order_type_number, table_number, table_name, select_sql) "
                       "values (9001, 1, 'im_order_head', 'select * from im_order_head where order_number = :order_number')"),
        QStringLiteral("insert into fm_order_com (order_type_number, component_number, component_name, component_type_number, "
                       "parent_component_number) values (9001, 1, 'grid', 4, 0)"),
        QStringLiteral("insert into fm_order_com (order_type_number, component_number, component_name, component_type_number, "
                       "parent_component_number, component_width) values (9001, 2, 'col', 5, 1, 80)"),
        QStringLiteral("update fm_order_type set order_type_name = '采购订单（改）' where order_type_number = 201"),
        QStringLiteral("delete from ss_number where table_name = 'zz_new'"),
        QStringLiteral("insert into ss_number (table_name, field_name, max_number) values ('zz_new', 'zz_number', 77)"),
        QStringLiteral(
            "insert into ss_num (num_rule_number, num_rule_name, num_rule_str, max_number) values (90, '新规则', 'XD{yyyy}', 5)"),
        QStringLiteral("update ss_company set fm_update_datetime = '2030-05-06 07:08:09'"),
    };
    // Each failing statement is printed, so a missing source table shows at once.
    for (const QString &sql : setup)
        ASSERT_TRUE(src.run(sql)) << sql.toStdString();
    // The destination has a document type and a component the source lacks.
    ASSERT_TRUE(dst.run(QStringLiteral("insert into fm_order_type (order_type_number, order_type_name) values (9002, 'gone')")));
    // Rows only the destination has. After the sync they must be gone, because the listed tables
    // must end up row for row equal to the source.
    ASSERT_TRUE(dst.run(QStringLiteral("insert into fm_order_com (order_type_number, component_number, component_name) "
                                       "values (201, 999, 'gone')")));
    // dd_unit is listed with block = 1, so this change must survive the sync.
    ASSERT_TRUE(dst.run(QStringLiteral("update dd_unit set unit_name = 'not listed'")));
    // Taken after the change, so the comparison below shows the blocked table was not touched.
    const QString unitsBefore = dst.digest(QStringLiteral("dd_unit"), QStringLiteral("unit_number"));

    // The same MetadataSync object is run again below and also used for the menu and program
    // steps.
    MetadataSync sync(*src.da, *dst.da);
    Lines report;
    ASSERT_TRUE(sync.run(report.report())) << report.lines.join('\n').toStdString();

    const struct {
        const char *table;
        const char *order;
    } synced[] = {{"fm_order_type", "order_type_number"},
                  {"fm_order_table", "order_type_number, table_number"},
                  {"fm_order_com", "order_type_number, component_number"}};
    // Compares whole row sets in key order for each listed, unblocked table. This checks both the
    // additions (9001) and the removals (type 9002, component 999 of type 201).
    for (const auto &t : synced)
        EXPECT_EQ(dst.rows(QString::fromLatin1(t.table), QString::fromLatin1(t.order)),
                  src.rows(QString::fromLatin1(t.table), QString::fromLatin1(t.order)))
            << t.table;
    EXPECT_EQ(dst.digest(QStringLiteral("dd_unit"), QStringLiteral("unit_number")), unitsBefore) << "a blocked table stays as it is";
    // The source's counter for zz_new stands at 77, yet the destination's new row must hold 1.
    EXPECT_EQ(dst.value(QStringLiteral("select max_number from ss_number where table_name = 'zz_new'")), QStringLiteral("1"))
        << "a new counter starts at 1";
    EXPECT_EQ(dst.value(QStringLiteral("select num_rule_name || '|' || num_rule_str from ss_num where num_rule_number = 90")),
              src.value(QStringLiteral("select num_rule_name || '|' || num_rule_str from ss_num where num_rule_number = 90")));
    // max_number must be null in the destination, though the source holds 5.
    EXPECT_EQ(dst.value(QStringLiteral("select count(*) from ss_num where num_rule_number = 90 and max_number is null")),
              QStringLiteral("1"))
        << "only the rule's name and text are carried over";
    // The company's update timestamp is carried over as it is.
    EXPECT_EQ(dst.value(QStringLiteral("select fm_update_datetime from ss_company")),
              src.value(QStringLiteral("select fm_update_datetime from ss_company")));
    // Exact matches, not prefixes: each line must appear in full among the reported lines.
    for (const char *line : {"fm_order_type", "更新表：fm_order_type...", "更新表：fm_order_type完成", "更新表：fm_order_com完成",
                             "更新ss_number...", "更新表ss_number完成", "更新表ss_num完成", "ok"})
        EXPECT_TRUE(report.lines.contains(QString::fromUtf8(line))) << line << "\n" << report.lines.join('\n').toStdString();

    // Once equal, a second run saves no table.
    Lines second;
    // A second run over tables that are now equal.
    ASSERT_TRUE(sync.run(second.report()));
    // No line containing the update prefix may appear.
    EXPECT_FALSE(second.has(QStringLiteral("更新"))) << second.lines.join('\n').toStdString();

    // The menu is mirrored; programs of equal dates are left alone and the step succeeds.
    ASSERT_TRUE(dst.run(QStringLiteral("delete from ss_main where main_number = (select min(main_number) from ss_main)")));
    // The destination has lost its first menu row; syncMenu must make ss_main match the source row
    // for row.
    ASSERT_TRUE(sync.syncMenu(report.report()));
    EXPECT_EQ(dst.rows(QStringLiteral("ss_main"), QStringLiteral("main_number")),
              src.rows(QStringLiteral("ss_main"), QStringLiteral("main_number")));
    // Reuses the same Lines object, so the ss_main and ss_exe lines are looked up among all lines
    // reported so far in this test.
    EXPECT_TRUE(sync.syncPrograms(report.report()));
    EXPECT_TRUE(report.lines.contains(QStringLiteral("同步ss_main完成")));
    EXPECT_TRUE(report.lines.contains(QStringLiteral("ss_exe")));
}

// A listed name that is not a plain identifier never reaches a statement.
TEST_P(DataSync, RefusesAListedTableNameThatIsNotAnIdentifier)
{
    // fm_table_sync is emptied so the malformed entry is the only one listed.
    ASSERT_TRUE(s_source->run(QStringLiteral("delete from fm_table_sync")));
    // The table name carries a second statement; if it were pasted into SQL, it would empty the
    // destination's ss_main.
    ASSERT_TRUE(s_source->run(QStringLiteral(
        "insert into fm_table_sync (table_name, key_field1, block) values ('dd_unit; delete from ss_main', 'unit_number', 0)")));
    const QString menu = m_destination->digest(QStringLiteral("ss_main"), QStringLiteral("main_number"));
    Lines report;
    // The whole run must fail, not merely skip the entry.
    EXPECT_FALSE(MetadataSync(*s_source->da, *m_destination->da).run(report.report()));
    EXPECT_TRUE(report.has(QStringLiteral("fm_table_sync 中的表名或键名不合规："))) << report.lines.join('\n').toStdString();
    // An unchanged ss_main digest shows that no statement built from the name ran.
    EXPECT_EQ(m_destination->digest(QStringLiteral("ss_main"), QStringLiteral("main_number")), menu);
    // Clears the list again so later tests do not meet the malformed entry.
    ASSERT_TRUE(s_source->run(QStringLiteral("delete from fm_table_sync")));
}

// Each test runs twice, once into a Firebird destination and once into a PostgreSQL one; the
// source is always Firebird.
INSTANTIATE_TEST_SUITE_P(Destinations, DataSync, ::testing::Values(Engine::Firebird, Engine::PostgreSql));

} // namespace
