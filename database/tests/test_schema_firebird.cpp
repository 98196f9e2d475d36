// Builds a fresh Firebird database file from the generated DDL and the starter
// script with isql-fb (embedded engine), then reads the catalogue and the rows
// back and compares them with the description.

#include "database/schema.h"
#include "database/starter.h"

#include "database/tests/printqstring.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

using namespace kt::schema;

namespace {

// The result of one isql-fb run. The default exitCode of -1 also stands for a script file that
// could not be written and for a process that did not end normally.
struct IsqlResult {
    int exitCode = -1;
    QString output;
    QString errors;
};

// SetUpTestSuite builds the database once for the whole suite and shares it through the static
// members. Each test only queries it, and tests that change rows roll back, so later tests see the
// starter rows unchanged.
class FirebirdSchemaTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        ASSERT_TRUE(s_dir->isValid());
        s_database = s_dir->filePath(u"system.fdb"_qs);

        // The script creates the database file itself, then runs the schema DDL and commits. Only
        // after that commit do the starter inserts run, followed by a second commit, because
        // Firebird needs new tables committed before rows can go into them.
        QString script = u"SET NAMES UTF8;\nCREATE DATABASE '%1' USER 'SYSDBA' PASSWORD 'masterkey' "
                         "DEFAULT CHARACTER SET UTF8;\n"_qs.arg(s_database);
        script += createScript(Schema::system().createStatements(Dialect::Firebird), Dialect::Firebird);
        script += u"COMMIT;\n"_qs;
        for (const QString &statement : starterStatements())
            script += statement + u";\n"_qs;
        script += u"COMMIT;\n"_qs;

        // No connection arguments are needed here, because the script's CREATE DATABASE names the
        // file.
        const IsqlResult built = runIsql({}, script);
        ASSERT_EQ(built.exitCode, 0) << built.errors.toStdString() << built.output.toStdString();
        // Set only once isql has succeeded. A failing ASSERT returns early from the static setup,
        // which leaves s_built false.
        s_built = true;
    }

    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }

    void SetUp() override
    {
        // Without this check every test would fail on its queries with less telling messages. A
        // fatal failure in SetUp also keeps gtest from running the test body.
        if (!s_built)
            GTEST_FAIL() << "the database could not be built";
    }

    // Overwrites one fixed script file in the suite's folder, then runs isql-fb quietly with -b,
    // so it stops with a nonzero exit at the first error. A crash or a kill maps to -1.
    static IsqlResult runIsql(const QStringList &arguments, const QString &script)
    {
        const QString scriptPath = s_dir->filePath(u"script.sql"_qs);
        QFile file(scriptPath);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return {};
        file.write(script.toUtf8());
        file.close();

        QProcess isql;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"FIREBIRD_LOCK"_qs, s_dir->path()); // a writable lock folder for non-root runs
        isql.setProcessEnvironment(env);
        isql.start(u"isql-fb"_qs, QStringList{u"-q"_qs, u"-b"_qs} + arguments + QStringList{u"-i"_qs, scriptPath});
        if (!isql.waitForStarted())
            return {-1, {}, u"isql-fb did not start (package firebird3.0-utils)"_qs};
        // Building the whole schema can take a while, so the wait is two minutes rather than Qt's
        // default of 30 seconds.
        isql.waitForFinished(120000);
        return {isql.exitStatus() == QProcess::NormalExit ? isql.exitCode() : -1,
                QString::fromUtf8(isql.readAllStandardOutput()), QString::fromUtf8(isql.readAllStandardError())};
    }

    // Runs queries against the built database. Every query selects one text
    // column "TAG|…"; the rows come back grouped by tag, "TAG|" removed.
    static QMap<QString, QStringList> query(const QString &statements)
    {
        // Connects with UTF8 as the connection character set, so Chinese text comes back intact.
        // SET HEADING OFF keeps column headers out of the output, leaving only tagged rows and
        // blank lines.
        const IsqlResult r = runIsql({u"-u"_qs, u"SYSDBA"_qs, u"-p"_qs, u"masterkey"_qs, u"-ch"_qs, u"UTF8"_qs, s_database},
                                     u"SET HEADING OFF;\n"_qs + statements);
        EXPECT_EQ(r.exitCode, 0) << r.errors.toStdString();
        QMap<QString, QStringList> rows;
        // Tags are upper-case letters only, so every other output line is dropped. trimmed()
        // strips the padding that isql adds to the column.
        static const QRegularExpression tagged(QStringLiteral("^([A-Z]+)\\|(.*)$"));
        for (const QString &line : r.output.split(u'\n')) {
            const QRegularExpressionMatch m = tagged.match(line.trimmed());
            if (m.hasMatch())
                rows[m.captured(1)] << m.captured(2);
        }
        return rows;
    }

    // The suite owns this folder: SetUpTestSuite creates it and TearDownTestSuite deletes it.
    static QTemporaryDir *s_dir;
    static QString s_database;
    static bool s_built;
};

QTemporaryDir *FirebirdSchemaTest::s_dir = nullptr;
QString FirebirdSchemaTest::s_database;
bool FirebirdSchemaTest::s_built = false;

// Firebird stores unquoted names in upper case, so both sides are upper-cased before comparing.
// Using sets also makes the comparison ignore order.
QSet<QString> upper(const QStringList &names)
{
    QSet<QString> out;
    for (const QString &n : names)
        out.insert(n.toUpper());
    return out;
}

// The description of a column as the catalogue shows it: "TYPE[(n)][ NOT NULL]".
QString describe(const Column &c)
{
    // typeName returns the same words that the column test's CASE maps Firebird's type codes to.
    // Only NVARCHAR carries a length, giving for example NVARCHAR(40) NOT NULL for a keyed
    // 40-character column.
    QString text = typeName(c.type);
    if (c.type == ColumnType::NVarChar)
        text += u"(%1)"_qs.arg(c.length);
    return c.notNull ? text + u" NOT NULL"_qs : text;
}

} // namespace

TEST_F(FirebirdSchemaTest, EveryTableAndViewExists)
{
    // RDB$SYSTEM_FLAG = 0 leaves out Firebird's own relations. A relation with view BLR is a view,
    // and one without it is a table.
    const auto rows = query(uR"(
SELECT 'T|' || TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0 AND RDB$VIEW_BLR IS NULL;
SELECT 'V|' || TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0 AND RDB$VIEW_BLR IS NOT NULL;
)"_qs);
    QStringList tables, views;
    for (const Table &t : Schema::system().tables())
        tables << t.name;
    for (const View &v : Schema::system().views())
        views << v.name;
    EXPECT_EQ(upper(rows.value(u"T"_qs)), upper(tables));
    EXPECT_EQ(upper(rows.value(u"V"_qs)), upper(views));
}

TEST_F(FirebirdSchemaTest, EveryColumnHasTheDescribedTypeLengthAndNullability)
{
    // The same type codes the synchronisation tool reads.
    const auto rows = query(uR"(
SELECT 'C|' || TRIM(f.RDB$RELATION_NAME) || '.' || TRIM(f.RDB$FIELD_NAME) || '|' ||
  CASE WHEN t.RDB$FIELD_TYPE = 8 THEN 'INT'
       WHEN t.RDB$FIELD_TYPE = 27 THEN 'FLOAT'
       WHEN t.RDB$FIELD_TYPE = 35 THEN 'DATETIME'
       WHEN t.RDB$FIELD_TYPE = 37 THEN 'NVARCHAR(' || t.RDB$CHARACTER_LENGTH || ')'
       WHEN t.RDB$FIELD_TYPE = 261 AND t.RDB$FIELD_SUB_TYPE = 0 THEN 'IMAGE'
       WHEN t.RDB$FIELD_TYPE = 261 AND t.RDB$FIELD_SUB_TYPE = 1 THEN 'TEXT'
       ELSE 'NOT DEFINE' END ||
  CASE WHEN f.RDB$NULL_FLAG = 1 THEN ' NOT NULL' ELSE '' END
FROM RDB$RELATION_FIELDS f
JOIN RDB$FIELDS t ON t.RDB$FIELD_NAME = f.RDB$FIELD_SOURCE
JOIN RDB$RELATIONS r ON r.RDB$RELATION_NAME = f.RDB$RELATION_NAME
WHERE r.RDB$SYSTEM_FLAG = 0 AND r.RDB$VIEW_BLR IS NULL;
)"_qs);
    // Each key is RELATION.FIELD as Firebird stores it, in upper case. The value is everything
    // after the first bar.
    QMap<QString, QString> found;
    for (const QString &row : rows.value(u"C"_qs))
        found.insert(row.section(u'|', 0, 0), row.section(u'|', 1));
    QMap<QString, QString> expected;
    for (const Table &t : Schema::system().tables()) {
        for (const Column &c : t.columns)
            expected.insert((t.name + u'.' + c.name).toUpper(), describe(c));
    }
    // Comparing whole maps also catches columns in the database that the description lacks.
    EXPECT_EQ(found, expected);
}

TEST_F(FirebirdSchemaTest, PrimaryKeysAndIndexesAreNamedAndOrderedAsDescribed)
{
    // One row per index segment: "relation|index|position|column".
    const auto rows = query(uR"(
SELECT 'K|' || TRIM(c.RDB$RELATION_NAME) || '|' || TRIM(c.RDB$CONSTRAINT_NAME) || '|' || s.RDB$FIELD_POSITION || '|' ||
  TRIM(s.RDB$FIELD_NAME)
FROM RDB$RELATION_CONSTRAINTS c
JOIN RDB$INDEX_SEGMENTS s ON s.RDB$INDEX_NAME = c.RDB$INDEX_NAME
WHERE c.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY';
SELECT 'I|' || TRIM(i.RDB$RELATION_NAME) || '|' || TRIM(i.RDB$INDEX_NAME) || '|' || s.RDB$FIELD_POSITION || '|' ||
  TRIM(s.RDB$FIELD_NAME)
FROM RDB$INDICES i
JOIN RDB$INDEX_SEGMENTS s ON s.RDB$INDEX_NAME = i.RDB$INDEX_NAME
WHERE i.RDB$SYSTEM_FLAG = 0 AND i.RDB$INDEX_NAME STARTING WITH 'IX_';
)"_qs);
    // "relation|index" → its columns in position order.
    const auto assemble = [](const QStringList &segments) {
        // Segments are filed under their position in a QMap, so values() returns the columns in
        // position order whatever order isql printed them in.
        QMap<QString, QMap<int, QString>> byIndex;
        for (const QString &row : segments)
            byIndex[row.section(u'|', 0, 1)].insert(row.section(u'|', 2, 2).toInt(), row.section(u'|', 3));
        QMap<QString, QString> out;
        for (auto it = byIndex.cbegin(); it != byIndex.cend(); ++it)
            out.insert(it.key(), it.value().values().join(u','));
        return out;
    };
    QMap<QString, QString> keys, indexes;
    for (const Table &t : Schema::system().tables()) {
        // A table without a primary key expects no K row.
        if (!t.primaryKey.isEmpty())
            keys.insert((t.name + u'|' + t.primaryKeyName()).toUpper(), t.primaryKey.join(u',').toUpper());
        for (const Index &i : t.indexes)
            indexes.insert((t.name + u'|' + i.name).toUpper(), i.columns.join(u',').toUpper());
    }
    // Only indexes whose names start with IX_ are read, which leaves out the ones Firebird makes
    // for constraints. Primary keys are read through their constraints, so what is compared is the
    // constraint name from primaryKeyName().
    EXPECT_EQ(assemble(rows.value(u"K"_qs)), keys);
    EXPECT_EQ(assemble(rows.value(u"I"_qs)), indexes);
}

TEST_F(FirebirdSchemaTest, StarterRowsAreThereAndTheAdministratorSignInQueryFindsThem)
{
    // Counts the starter inserts per target table from the statement text, then asks the database
    // for the row count of each of those tables.
    QMap<QString, int> perTable;
    static const QRegularExpression insert(QStringLiteral("^INSERT INTO (\\w+)"));
    for (const QString &statement : starterStatements())
        ++perTable[insert.match(statement).captured(1)];
    QString counts;
    for (auto it = perTable.cbegin(); it != perTable.cend(); ++it)
        counts += u"SELECT 'N|%1|' || COUNT(*) FROM %1;\n"_qs.arg(it.key());

    const auto rows = query(counts + uR"(
SELECT 'U|' || a.user_name || '|' || a.user_passwd || '|' || b.employee_name || '|' || b.dept_number || '|' ||
  c.role_name || '|' || c.f_all_menu || '|' || d.font_size
FROM ss_user AS a
LEFT JOIN dd_employee AS b ON b.employee_number = a.employee_number
LEFT JOIN ss_role AS c ON c.role_number = b.role_number
LEFT JOIN fm_font_size AS d ON d.font_size_number = a.font_size_number
WHERE TRIM(a.user_name) = 'admin';
SELECT 'S|' || company_name || '|' || file_server_type_number || '|' || ftp_server || '|' || ftp_passwd
FROM ss_setup;
SELECT 'Y|' || company_number || '|' || company_numbers || '|' || CAST(fm_update_datetime AS DATE) FROM ss_company;
)"_qs);
    QStringList expectedCounts, foundCounts = rows.value(u"N"_qs);
    for (auto it = perTable.cbegin(); it != perTable.cend(); ++it)
        expectedCounts << u"%1|%2"_qs.arg(it.key()).arg(it.value());
    // Both lists are sorted, so the comparison does not depend on output order.
    foundCounts.sort();
    expectedCounts.sort();
    EXPECT_EQ(foundCounts, expectedCounts);
    // An empty password sits between the bars, and the employee, role and font size are reached
    // through the joins. In Firebird, concatenating a NULL makes the whole line NULL, so an
    // unmatched join would drop the U row entirely.
    EXPECT_EQ(rows.value(u"U"_qs), QStringList{u"admin||系统管理员|1|系统管理员|1|9"_qs});
    EXPECT_EQ(rows.value(u"S"_qs), QStringList{u"青禾示范公司|2||"_qs});
    // The update time is cast to a date, so the check does not depend on a time of day.
    EXPECT_EQ(rows.value(u"Y"_qs), QStringList{u"1||2024-01-01"_qs});
}

TEST_F(FirebirdSchemaTest, StockViewsSelectLiveReceiptsIssuesAndFifoValues)
{
    // Within one transaction of isql: rows are inserted, the views read, nothing committed.
    const auto rows = query(uR"(
INSERT INTO im_order_item (order_number, item_number, order_date, in_party_number, out_party_number, material_number,
  stock_mapping_number1, stock_mapping_number2, stock_mapping_number3, quantity, unit_price, unit_price_notax,
  total_value_er, currency_type_number, f_delete)
VALUES (1, 1, '2024-01-15 00:00:00', 3, 0, 7, 0, 0, 0, 10, 2.5, 2, 25, 1, 0);
INSERT INTO im_order_item (order_number, item_number, order_date, in_party_number, out_party_number, material_number,
  stock_mapping_number1, stock_mapping_number2, stock_mapping_number3, quantity, f_delete)
VALUES (2, 1, '2024-01-16 00:00:00', NULL, 3, 7, 0, 0, 0, 4, 0);
INSERT INTO im_order_item (order_number, item_number, order_date, in_party_number, out_party_number, material_number,
  quantity, f_delete)
VALUES (3, 1, '2024-01-17 00:00:00', 3, 0, 7, 5, 1);
INSERT INTO im_order_item (order_number, item_number, order_date, in_party_number, out_party_number, material_number,
  quantity, f_delete)
VALUES (4, 1, '2024-01-18 00:00:00', 3, 4, 7, 6, 0);
INSERT INTO im_fifo (issue_date, issue_order_number, issue_item_number, receipt_date, receipt_order_number,
  receipt_item_number, material_number, quantity)
VALUES ('2024-01-16 00:00:00', 2, 1, '2024-01-15 00:00:00', 1, 1, 7, 4);
SELECT 'R|' || CAST(receipt_date AS DATE) || '|' || receipt_order_number || '|' || receipt_item_number || '|' ||
  warehouse_number || '|' || material_number || '|' || CAST(quantity AS INTEGER) || '|' ||
  CAST(unit_price * 10 AS INTEGER) || '|' || CAST(total_value_er AS INTEGER) || '|' || currency_type_number
FROM view_receipt_order;
SELECT 'X|' || CAST(issue_date AS DATE) || '|' || issue_order_number || '|' || issue_item_number || '|' ||
  warehouse_number || '|' || material_number || '|' || CAST(quantity AS INTEGER)
FROM view_issue_order;
SELECT 'F|' || issue_order_number || '|' || issue_item_number || '|' || CAST(v AS INTEGER) || '|' ||
  CAST(v_notax AS INTEGER)
FROM view_fifo;
ROLLBACK;
)"_qs);
    // Only order 1 is a receipt here. unit_price is multiplied by 10 before the cast, so 2.5 shows
    // as 25 instead of being truncated to 2.
    EXPECT_EQ(rows.value(u"R"_qs), QStringList{u"2024-01-15|1|1|3|7|10|25|25|1"_qs});
    // Only order 2 counts as an issue; the deleted order 3 and order 4 appear in neither view.
    EXPECT_EQ(rows.value(u"X"_qs), QStringList{u"2024-01-16|2|1|3|7|4"_qs});
    // The FIFO values match the 4 units issued times the receipt's prices: 4 × 2.5 = 10, and
    // without tax 4 × 2 = 8.
    EXPECT_EQ(rows.value(u"F"_qs), QStringList{u"2|1|10|8"_qs});
}

TEST_F(FirebirdSchemaTest, StatementsTheProgramsRunAsTheyAreAreAccepted)
{
    // The error journal is written without a column list; the layout store,
    // presence and menu history name their columns.
    const auto rows = query(uR"(
INSERT INTO ss_error VALUES (CURRENT_TIMESTAMP, 1, 267, 5, 'frame1_initData  kt_order   出错');
INSERT INTO ss_frame_size (order_type_number, component_number, ss_component_width, ss_grid_index,
  ss_grid_group_Index, ss_grid_band_Index) VALUES (267, 4, 120, 100, null, null);
INSERT INTO me_active_employee (employee_number, uid, host_name, ip_address, login_time)
  VALUES (1, '{00000000-0000-0000-0000-000000000000}', 'PC-01', '10.0.0.2 ', CURRENT_TIMESTAMP);
INSERT INTO ss_main_history (employee_number, main_number, operate_datetime) VALUES (1, 10000, '2024-01-01 08:30:00');
UPDATE ss_company SET cache_update_datetime = CURRENT_TIMESTAMP;
SELECT 'E|' || employee_number || '|' || order_type_number || '|' || order_number || '|' || error_message FROM ss_error;
SELECT 'L|' || ss_component_width || '|' || ss_grid_index FROM ss_frame_size;
SELECT 'P|' || uid FROM me_active_employee;
ROLLBACK;
)"_qs);
    // Without a column list the values go in the table's column order. This confirms it: the
    // second to fourth values come back as employee, document type and order number.
    EXPECT_EQ(rows.value(u"E"_qs), QStringList{u"1|267|5|frame1_initData  kt_order   出错"_qs});
    // The mixed-case column names in the insert are accepted because Firebird folds unquoted names
    // to upper case.
    EXPECT_EQ(rows.value(u"L"_qs), QStringList{u"120|100"_qs});
    EXPECT_EQ(rows.value(u"P"_qs), QStringList{u"{00000000-0000-0000-0000-000000000000}"_qs});
}
