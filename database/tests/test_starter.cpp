/*
 * Checks the INSERT statements from starterStatements() against Schema::system(). parseInsert
 * reads each statement with a regular expression into a Row, a table name plus a column-to-literal
 * map. splitValues splits those lists at commas outside quotes. The tests require known columns,
 * literals that fit each column's type, and every key column present. They require the single
 * company, user, employee, role and department rows, and a font row, to reference each other's
 * keys. They also require that each ss_number counter names a described column, occurs once per
 * table and lies above the starter rows' highest value.
 */
#include "database/schema.h"
#include "database/starter.h"

#include "database/tests/printqstring.h"

#include <gtest/gtest.h>
#include <QMap>
#include <QRegularExpression>

using namespace kt::schema;

namespace {

// One parsed "INSERT INTO t (a, b) VALUES (1, 'x')": table and column → literal.
struct Row {
    // The value map holds each literal as written, quotes included, such as 'admin'. QMap keeps
    // keys sorted, and a repeated column keeps its last literal.
    QString table;
    QMap<QString, QString> values;
};

// A quote flips the quoted state, so commas inside literals do not split. "1, 'a,b', 'it''s'"
// gives 1, 'a,b' and 'it''s', each trimmed. Empty text yields one empty part.
QStringList splitValues(const QString &text)
{
    QStringList parts;
    QString current;
    bool quoted = false;
    for (const QChar c : text) {
        if (c == u'\'')
            quoted = !quoted; // a doubled quote toggles twice
        if (c == u',' && !quoted) {
            parts << current.trimmed();
            current.clear();
        } else {
            current += c;
        }
    }
    parts << current.trimmed();
    return parts;
}

Row parseInsert(const QString &statement)
{
    // The column list is matched lazily up to the first ')' and the values greedily up to the
    // final ')'. DotMatchesEverything lets the values span lines.
    static const QRegularExpression insert(QStringLiteral("^INSERT INTO (\\w+) \\((.*?)\\)\\s*VALUES \\((.*)\\)$"),
                                           QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = insert.match(statement);
    // A statement of any other shape is recorded as a failure. It yields an empty Row so that the
    // remaining statements are still checked.
    if (!m.hasMatch()) {
        ADD_FAILURE() << "not a plain INSERT: " << statement.toStdString();
        return {};
    }
    const QStringList columns = splitValues(m.captured(2));
    const QStringList values = splitValues(m.captured(3));
    EXPECT_EQ(columns.size(), values.size()) << statement.toStdString();
    Row row{m.captured(1), {}};
    // When the counts differ the mismatch is already reported, and entries beyond the shorter list
    // are dropped.
    for (qsizetype i = 0; i < std::min(columns.size(), values.size()); ++i)
        row.values.insert(columns[i], values[i]);
    return row;
}

QList<Row> starterRows()
{
    QList<Row> rows;
    for (const QString &statement : starterStatements())
        rows << parseInsert(statement);
    return rows;
}

QList<Row> rowsOf(const QList<Row> &rows, const QString &table)
{
    QList<Row> out;
    for (const Row &row : rows) {
        if (row.table == table)
            out << row;
    }
    return out;
}

// Whether a literal is one that both engines read as a value of the column's type.
QString literalProblem(const Column &column, const QString &literal)
{
    // Returns an empty string when the literal fits, else a short reason for the failure message.
    // Numbers allow a leading minus and a fraction, so -3.5 passes while 3. and 1e5 fail.
    static const QRegularExpression number(QStringLiteral("^-?\\d+(\\.\\d+)?$"));
    static const QRegularExpression text(QStringLiteral("^'((?:[^']|'')*)'$"));
    static const QRegularExpression timestamp(QStringLiteral("^'\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}'$"));
    switch (column.type) {
    case ColumnType::Int:
    case ColumnType::Float:
        return number.match(literal).hasMatch() ? QString() : QStringLiteral("not a number");
    case ColumnType::DateTime:
        return timestamp.match(literal).hasMatch() ? QString() : QStringLiteral("not 'yyyy-mm-dd hh:mm:ss'");
    case ColumnType::NVarChar: {
        const QRegularExpressionMatch m = text.match(literal);
        if (!m.hasMatch())
            return QStringLiteral("not a quoted text");
        // Doubled quotes count as one character, so 'it''s' has length 4 and fails a column of
        // length 3.
        return m.captured(1).replace(u"''"_qs, u"'"_qs).size() > column.length ? QStringLiteral("too long") : QString();
    }
    case ColumnType::Image:
    case ColumnType::Text:
        // Image and text columns always report a problem, so any starter literal for them fails.
        return QStringLiteral("blob columns are not written by the starter");
    }
    // Reached only for a type the switch does not list, which then counts as fitting.
    return {};
}

} // namespace

// ASSERT inside the loop stops the test at the first unknown table or column. Key columns are
// checked per row after the literals.
TEST(Starter, EveryStatementInsertsDescribedColumnsWithLiteralsOfTheirType)
{
    const Schema &schema = Schema::system();
    const QList<Row> rows = starterRows();
    ASSERT_FALSE(rows.isEmpty());
    for (const Row &row : rows) {
        const Table *table = schema.table(row.table);
        ASSERT_NE(table, nullptr) << row.table.toStdString();
        for (auto it = row.values.cbegin(); it != row.values.cend(); ++it) {
            const Column *column = table->column(it.key());
            ASSERT_NE(column, nullptr) << row.table.toStdString() << "." << it.key().toStdString();
            EXPECT_EQ(literalProblem(*column, it.value()), QString())
                << row.table.toStdString() << "." << it.key().toStdString() << " = " << it.value().toStdString();
        }
        for (const QString &key : table->primaryKey)
            EXPECT_TRUE(row.values.contains(key)) << row.table.toStdString() << " lacks key " << key.toStdString();
    }
}

// Literals are compared as the exact text, quotes included. company_numbers and user_passwd must
// be the empty quoted literal ''.
TEST(Starter, HoldsOneCompanyAndAnAdministratorWhoseChainOfKeysResolves)
{
    const QList<Row> rows = starterRows();
    const QList<Row> company = rowsOf(rows, u"ss_company"_qs);
    ASSERT_EQ(company.size(), 1);
    EXPECT_EQ(company[0].values.value(u"company_number"_qs), u"1");
    EXPECT_EQ(company[0].values.value(u"company_numbers"_qs), u"''");
    ASSERT_EQ(rowsOf(rows, u"ss_setup"_qs).size(), 1);

    const QList<Row> users = rowsOf(rows, u"ss_user"_qs);
    ASSERT_EQ(users.size(), 1);
    EXPECT_EQ(users[0].values.value(u"user_name"_qs), u"'admin'");
    EXPECT_EQ(users[0].values.value(u"user_passwd"_qs), u"''");

    // The user's employee_number must equal the only employee row's key. That row's role_number
    // and dept_number must match the only role and department rows.
    const QString employee = users[0].values.value(u"employee_number"_qs);
    const QList<Row> employees = rowsOf(rows, u"dd_employee"_qs);
    ASSERT_EQ(employees.size(), 1);
    EXPECT_EQ(employees[0].values.value(u"employee_number"_qs), employee);
    EXPECT_EQ(employees[0].values.value(u"employee_name"_qs), u"'系统管理员'");
    const QList<Row> roles = rowsOf(rows, u"ss_role"_qs);
    ASSERT_EQ(roles.size(), 1);
    EXPECT_EQ(roles[0].values.value(u"role_number"_qs), employees[0].values.value(u"role_number"_qs));
    const QList<Row> depts = rowsOf(rows, u"dd_dept"_qs);
    ASSERT_EQ(depts.size(), 1);
    EXPECT_EQ(depts[0].values.value(u"dept_number"_qs), employees[0].values.value(u"dept_number"_qs));

    bool fontFound = false;
    for (const Row &font : rowsOf(rows, u"fm_font_size"_qs))
        fontFound = fontFound || font.values.value(u"font_size_number"_qs) == users[0].values.value(u"font_size_number"_qs);
    EXPECT_TRUE(fontFound);
}

TEST(Starter, CountersNameDescribedKeysOncePerTableAndStartAboveTheStarterRows)
{
    const Schema &schema = Schema::system();
    const QList<Row> rows = starterRows();
    QStringList tables;
    for (const Row &counter : rowsOf(rows, u"ss_number"_qs)) {
        // Table and column names are quoted literals and are unquoted before lookup.
        const QString table = counter.values.value(u"table_name"_qs).remove(u'\'');
        const QString field = counter.values.value(u"field_name"_qs).remove(u'\'');
        SCOPED_TRACE(table.toStdString());
        EXPECT_FALSE(tables.contains(table)); // one counter per table: the Firebird back-end ignores the field
        tables << table;
        ASSERT_NE(schema.table(table), nullptr);
        EXPECT_NE(schema.table(table)->column(field), nullptr) << field.toStdString();

        // toInt on a missing or non-numeric literal gives 0. With keys 1 and 2 present, max_number
        // must be at least 3.
        int highest = 0;
        for (const Row &row : rowsOf(rows, table))
            highest = std::max(highest, row.values.value(field).toInt());
        EXPECT_GT(counter.values.value(u"max_number"_qs).toInt(), highest);
    }
    // Each of these tables must have a counter row.
    for (const char16_t *required : {u"im_order_head", u"dd_employee", u"ss_role", u"dd_dept", u"dd_customer",
                                     u"dd_vendor", u"dd_material_master"})
        EXPECT_TRUE(tables.contains(QString::fromUtf16(required))) << QString::fromUtf16(required).toStdString();
}
