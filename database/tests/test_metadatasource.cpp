/*
 * Tests the reader of metadata source text. parseMetadataSource turns a source into SourceRows
 * checked against Schema::system(), and loadMetadataRows writes those rows through a transaction.
 * The cases cover defaults, block and quoted values, nulls, errors that name their file and line,
 * and file references resolved through a MetadataFileReader. One test makes a round trip into a
 * newly created database. The last tests parse every embedded source and cross-check them: starter
 * counters must lie above the shipped keys, and each number a shipped row names must point at a
 * shipped row.
 */
#include "database/metadatasource.h"
#include "database/starter.h"
#include "database/systemdatabase.h"
#include "database/tests/printqstring.h"
#include "platform/db/connection.h"
#include "platform/db/connectionpool.h"
#include "platform/db/transaction.h"

#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kt::schema;

namespace {

// defaults adds order_type_number and company_number to each following table that has those
// columns. The | block keeps its inner blank line, the quoted select_sql keeps its trailing space,
// and ~ gives NULL.
const char *kSource = R"(# a document type with one table and a formula
defaults:
  order_type_number: 901
  company_number: 1

fm_order_type:
  order_type_name: 测试单据
  master_field_name: order_number
  formula_after_load_data: |
    XSetValue('head', 'memo', 'a');

    result := 1;
  f_stock: 0

fm_order_table:
  table_number: 1
  table_name: im_order_head
  select_sql: "select * from im_order_head as a where 1=1 [search_condition] "
  save_sql: ~
)";

// Returns the parser's message, or an empty string when the text is accepted. An accepted text
// therefore fails the startsWith check in the error cases.
QString errorOf(const QString &text)
{
    try {
        parseMetadataSource(Schema::system(), {QStringLiteral("t.ktm"), text});
    } catch (const SchemaError &e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

} // namespace

TEST(MetadataSource, RowsDefaultsBlocksQuotesAndNulls)
{
    const QList<SourceRow> rows = parseMetadataSource(Schema::system(), {QStringLiteral("t.ktm"), QString::fromUtf8(kSource)});
    ASSERT_EQ(rows.size(), 2);
    // Looks the column up without regard to case. A missing column yields a marker string, so it
    // can be told apart from a NULL, which is an invalid QVariant.
    auto value = [&](int row, const char *column) {
        for (const auto &v : rows[row].values)
            if (v.first.compare(QLatin1String(column), Qt::CaseInsensitive) == 0)
                return v.second;
        return QVariant(QStringLiteral("<absent>"));
    };
    EXPECT_EQ(rows[0].table, QStringLiteral("fm_order_type"));
    EXPECT_EQ(value(0, "order_type_number"), QVariant(901));
    EXPECT_EQ(value(0, "formula_after_load_data"), QVariant(QStringLiteral("XSetValue('head', 'memo', 'a');\n\nresult := 1;")));
    // fm_order_table has no company_number column, so that default is not added to its row. It
    // does have order_type_number, so 901 appears there.
    EXPECT_EQ(value(1, "company_number"), QVariant(QStringLiteral("<absent>"))) << "defaults apply only to tables with the column";
    EXPECT_EQ(value(1, "order_type_number"), QVariant(901));
    EXPECT_EQ(value(1, "select_sql"), QVariant(QStringLiteral("select * from im_order_head as a where 1=1 [search_condition] ")));
    // ~ is carried as an invalid QVariant, which is how a NULL travels in a SourceRow.
    EXPECT_FALSE(value(1, "save_sql").isValid());
}

TEST(MetadataSource, MistakesNameTheirLine)
{
    // The FORM_WIDTH case shows that a repeat is caught without regard to case, even when the
    // first value came from defaults. File references that are absolute or climb with .. get a
    // different message from a file that merely does not exist.
    const struct {
        const char *text;
        const char *error;
    } cases[] = {
        {"fm_nothing:\n  a: 1\n", "t.ktm:1: unknown table fm_nothing"},
        {"fm_order_type:\n  no_such_column: 1\n", "t.ktm:2: table fm_order_type has no column no_such_column"},
        {"fm_order_type:\n  order_type_number: x1\n", "t.ktm:2: order_type_number takes a whole number"},
        {"  order_type_number: 1\n", "t.ktm:1: a column before any table"},
        {"fm_order_type:\n  order_type_number: 1\n  order_type_number: 2\n", "t.ktm:3: column order_type_number is given twice"},
        {"defaults:\n  form_width: 600\n  FORM_WIDTH: 600\nfm_order_type:\n  order_type_number: 1\n", "t.ktm:3: column FORM_WIDTH is given twice"},
        {"fm_order_type: x\n", "t.ktm:1: a table line takes no value"},
        {"fm_icon:\n  icon_image_png: notbase64\n", "t.ktm:2: icon_image_png takes base64"},
        {"fm_order_type:\n  = 3\n", "t.ktm:2: expected"},
        {"fm_main_image:\n  main_image32: file:images/none.png\n", "t.ktm:2: main_image32 refers to images/none.png, which does not exist"},
        {"fm_main_image:\n  main_image32: file:../secret.png\n", "t.ktm:2: '../secret.png' is not a file beside the source"},
        {"fm_main_image:\n  main_image32: file:/etc/passwd\n", "t.ktm:2: '/etc/passwd' is not a file beside the source"},
    };
    // The error text is fetched a second time only inside the failure message, which gtest
    // evaluates only when the check fails.
    for (const auto &c : cases)
        EXPECT_TRUE(errorOf(QString::fromUtf8(c.text)).startsWith(QString::fromUtf8(c.error)))
            << c.text << " gave " << errorOf(QString::fromUtf8(c.text)).toStdString();
}

// The stub reader records every path it is asked for and knows only metadata/images/a.png. Paths
// are resolved against the source's folder, so file:images/a.png in metadata/05_menu.ktm becomes
// metadata/images/a.png. The ./ and .. segments are normalised away.
TEST(MetadataSource, PicturesComeFromFilesBesideTheSource)
{
    // The explicit length of 16 covers the eight-byte PNG signature and the eight-byte tail.
    const QByteArray picture("\x89PNG\r\n\x1a\n-picture", 16);
    QStringList asked;
    const MetadataFileReader files = [&](const QString &path) -> std::optional<QByteArray> {
        asked << path;
        return path == QLatin1String("metadata/images/a.png") ? std::optional<QByteArray>(picture) : std::nullopt;
    };
    const QString text = QStringLiteral("fm_main_image:\n  main_image_number: 1\n  file_ext: file:images/a.png\n"
                                        "  main_image32: file:images/a.png\n  main_image48: file:./images/../images/a.png\n");
    const QList<SourceRow> rows = parseMetadataSource(Schema::system(), {QStringLiteral("metadata/05_menu.ktm"), text}, files);
    ASSERT_EQ(rows.size(), 1);
    // file_ext is a text column, so its file: value stays as plain words and the reader is not
    // asked for it. Only the two image columns ask, which is why asked holds the same path twice.
    EXPECT_EQ(rows[0].values.at(1).second, QVariant(QStringLiteral("file:images/a.png"))) << "a text column keeps the words";
    EXPECT_EQ(rows[0].values.at(2).second, QVariant(picture));
    EXPECT_EQ(rows[0].values.at(3).second, QVariant(picture));
    EXPECT_EQ(asked, QStringList(2, QStringLiteral("metadata/images/a.png")));
}

TEST(MetadataSource, TheShippedMenuPicturesAreCompiledIn)
{
    // Both images must be compiled in, be readable through readEmbeddedMetadataFile and begin with
    // the PNG signature. A name that is not embedded gives no value.
    for (const char *name : {"metadata/images/custom-32.png", "metadata/images/file-other-72.png"}) {
        const std::optional<QByteArray> png = readEmbeddedMetadataFile(QLatin1String(name));
        ASSERT_TRUE(png) << name;
        EXPECT_TRUE(png->startsWith("\x89PNG")) << name;
    }
    EXPECT_FALSE(readEmbeddedMetadataFile(QStringLiteral("metadata/images/none.png")));
}

TEST(MetadataSource, RowsLoadIntoADatabase)
{
    // A fresh temporary folder gives a new database file each run. The sample rows are loaded in
    // one committed transaction and read back in a second one.
    QTemporaryDir dir;
    kt::db::ConnectionParams params;
    params.database = dir.filePath(QStringLiteral("m.fdb"));
    createSystemDatabase(params, QStringLiteral("admin"));
    auto c = kt::db::Connection::open(params);
    {
        auto t = c->begin();
        loadMetadataRows(*t, parseMetadataSource(Schema::system(), {QStringLiteral("t.ktm"), QString::fromUtf8(kSource)}));
        t->commit();
    }
    auto t = c->begin();
    const auto rows = t->query(QStringLiteral("select order_type_name, formula_after_load_data from fm_order_type where order_type_number = 901")).rows;
    ASSERT_EQ(rows.size(), 1u);
    // The Chinese name comes back unchanged, so non-Latin text survives the round trip through the
    // database.
    EXPECT_EQ(rows[0][0].toString(), QStringLiteral("测试单据"));
    EXPECT_TRUE(rows[0][1].toString().contains(QStringLiteral("result := 1;")));
    t->rollback();
    // The connection is released before closeIdle, so the pool holds nothing open on the file when
    // the temporary folder goes away at the end of the test.
    c.reset();
    kt::db::ConnectionPool::closeIdle();
}

namespace {

// The rows of every shipped source, each with the file it comes from.
struct ShippedRow {
    QString file;
    SourceRow row;
    // Looks the column up without regard to case. A column the row lacks gives an invalid
    // QVariant, so number() returns 0 for it.
    QVariant value(const char *column) const
    {
        for (const auto &[name, value] : row.values)
            if (name.compare(QLatin1String(column), Qt::CaseInsensitive) == 0)
                return value;
        return {};
    }
    int number(const char *column) const { return value(column).toInt(); }
    // Gives file:line, so a failure points at the source line.
    QString where() const { return QStringLiteral("%1:%2").arg(file).arg(row.line); }
};

// Parses every embedded source against the system schema. It keeps all rows when table is empty,
// or else only the rows of that table, compared without regard to case. A source that fails to
// parse throws out of the calling test.
QList<ShippedRow> shippedRows(const QString &table = QString())
{
    QList<ShippedRow> out;
    for (const SourceText &source : embeddedMetadataSources())
        for (const SourceRow &row : parseMetadataSource(Schema::system(), source))
            if (table.isEmpty() || row.table.compare(table, Qt::CaseInsensitive) == 0)
                out.append({source.fileName, row});
    return out;
}

} // namespace

TEST(MetadataSource, TheStarterCountersStartAboveTheShippedRows)
{
    // Matches only ss_number inserts written in exactly this form, capturing the table, the field
    // and the counter's value. All other starter statements are skipped.
    static const QRegularExpression counter(
        QStringLiteral("^INSERT INTO ss_number \\(table_name, field_name, max_number\\) VALUES \\('(\\w+)', '(\\w+)', (\\d+)\\)$"));
    const QList<ShippedRow> rows = shippedRows();
    int counters = 0;
    QStringList taken;
    for (const QString &statement : starterStatements()) {
        const QRegularExpressionMatch m = counter.match(statement);
        if (!m.hasMatch())
            continue;
        ++counters;
        const QString table = m.captured(1), field = m.captured(2);
        for (const ShippedRow &r : rows) {
            // A key equal to the counter also counts as taken. A row that lacks the field reads as
            // 0, so it passes whenever the counter is positive.
            if (r.row.table.compare(table, Qt::CaseInsensitive) == 0 && r.number(field.toLatin1().constData()) >= m.captured(3).toInt())
                taken << QStringLiteral("%1: %2 %3 is not below the counter").arg(r.where(), field).arg(r.number(field.toLatin1().constData()));
        }
    }
    // More than ten counters must match, so a change in statement format that made the pattern
    // miss them all cannot pass silently.
    EXPECT_GT(counters, 10);
    EXPECT_EQ(taken, QStringList{}) << "a new row would take one of these keys again";
}

// A document type names other types, its own tables and components, number
// rules and pictures by number; every shipped number leads somewhere, and
// every menu entry is granted to the administrator's role.
TEST(MetadataSource, EveryNumberTheShippedRowsNameExists)
{
    // The first pass collects the numbers that each kind of row defines. Tables and components are
    // keyed as pairs with their document type, because their numbers repeat from one type to the
    // next.
    QSet<int> types, rules, pictures, entries, granted;
    QSet<QPair<int, int>> tables, components;
    for (const ShippedRow &r : shippedRows()) {
        const QString t = r.row.table.toLower();
        if (t == u"fm_order_type")
            types << r.number("order_type_number");
        else if (t == u"ss_num")
            rules << r.number("num_rule_number");
        else if (t == u"fm_main_image")
            pictures << r.number("main_image_number");
        else if (t == u"fm_order_table")
            tables << qMakePair(r.number("order_type_number"), r.number("table_number"));
        else if (t == u"fm_order_com")
            components << qMakePair(r.number("order_type_number"), r.number("component_number"));
        else if (t == u"ss_main")
            entries << r.number("main_number");
        else if (t == u"pv_main")
            granted << r.number("main_number");
    }

    QStringList missing;
    // A reference by column: nothing when the column is empty or 0.
    const auto check = [&missing](const ShippedRow &r, const char *column, const auto &exists) {
        if (const int n = r.number(column); n > 0 && !exists(n))
            missing << QStringLiteral("%1: %2 %3").arg(r.where(), QLatin1String(column)).arg(n);
    };
    // in(set) wraps a set as a membership test. It holds the set by reference, which works because
    // every set lives until the end of the test.
    const auto in = [](const QSet<int> &set) { return [&set](int n) { return set.contains(n); }; };
    for (const ShippedRow &r : shippedRows(QStringLiteral("fm_order_type"))) {
        check(r, "num_rule_number", in(rules));
        check(r, "filter_order_type_number", in(types));
    }
    for (const ShippedRow &r : shippedRows(QStringLiteral("fm_order_com"))) {
        const int type = r.number("order_type_number");
        // Table and component numbers are looked up within this row's own document type only.
        const auto table = [&](int n) { return tables.contains(qMakePair(type, n)); };
        const auto component = [&](int n) { return components.contains(qMakePair(type, n)); };
        check(r, "search_order_type_number", in(types));
        check(r, "link_order_type_number", in(types));
        check(r, "table_number", table);
        check(r, "lookup_table_number", table);
        check(r, "parent_component_number", component);
        check(r, "search_new_component_number", component);
        check(r, "dblclick_component_number", component);
    }
    for (const ShippedRow &r : shippedRows(QStringLiteral("ss_main"))) {
        // The synchronisation tool is a window of its own: its number names no document type.
        if (r.value("function_name").toString() != u"kt_dbsync")
            check(r, "order_type_number", in(types));
        check(r, "parent_number", in(entries));
        check(r, "main_image_number", in(pictures));
        // Every menu entry must have a pv_main row. Each pv_main row must in turn name an existing
        // ss_main entry.
        check(r, "main_number", in(granted));
    }
    for (const ShippedRow &r : shippedRows(QStringLiteral("pv_main")))
        check(r, "main_number", in(entries));
    EXPECT_EQ(missing, QStringList{}) << "numbers that lead nowhere";
}
