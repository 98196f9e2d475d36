/*
 * Tests filter expressions on the stock rows. It covers a table of expressions with their expected
 * ids, the case and prefix options, syntax errors and their messages, and rows that enter or leave
 * the filter as they are posted. It also covers onFilterRecord combined with the filter text, the
 * nesting limit, and a cross-check of field-against-literal comparisons with values::compareLoose.
 * Each text is applied by turning filtering off, setting the text and turning filtering back on.
 */
#include "fixtures.h"
#include "platform/dataset/values.h"

using namespace kt::dataset;
using namespace kt::dataset::testing;

TEST(Filter, ExpressionTable)
{
    TClientDataSet ds;
    makeStock(ds);
    fillStock(ds);
    const struct {
        const char *filter;
        std::vector<int> ids;
    } cases[] = {
        {"id=3", {3}},
        {"ID >= 4", {4, 5, 6}},
        {"qty<>0", {1, 3, 5, 6}},                 // null qty is unknown, not "different"
        {"qty is null", {4}},
        {"qty is not null and qty > 0", {1, 3, 6}},
        {"name = ''", {5}},
        {"name <> ''", {1, 2, 3, 6}},
        {"name = 'O''Brien'", {3}},
        {"name='螺丝'", {1}},
        {"code = 'B*'", {3, 4}},                    // a trailing * matches by prefix
        {"id in (1, 4,6)", {1, 4, 6}},
        {"id not in (1,4,6)", {2, 3, 5}},
        {"name like 'b%'", {6}},
        {"upper(name) = 'BOLT'", {2, 6}},
        {"flag = true or id = 4", {1, 3, 4, 6}},
        {"not (flag = true) and id < 5", {2}},
        {"id = 1 or id = 2 and flag = true", {1}},  // and binds tighter than or
        {"(id = 1 or id = 2) and flag = false", {2}},
        {"price >= 2.25", {2, 5, 6}},
        {"qty * 2 > 10", {1, 3, 6}},
        {"1=0", {}},
        {"a.id = 2", {2}},
    };
    // 'like' here is case-sensitive, so 'b%' matches only 'bolt'. 'upper(name)' finds both 2 and
    // 6, and 'qty * 2 > 10' keeps qty above 5: rows 1, 3 and 6.
    for (const auto &c : cases) {
        // Turning filtering off before changing the text means each case starts from all six rows.
        ds.setFiltered(false);
        ds.setFilter(QString::fromUtf8(c.filter));
        ds.setFiltered(true);
        EXPECT_EQ(ids(ds), c.ids) << c.filter;
        EXPECT_EQ(ds.recordCount(), int(c.ids.size())) << c.filter;
    }
    ds.setFiltered(false);
    EXPECT_EQ(ds.recordCount(), 6);
    ds.setFilter(QStringLiteral(" update_flag<>-1 and id=2"));
    // While filtering is off, setFilter accepts the text. The unknown field is reported only when
    // filtering is switched on, and filtered stays false.
    EXPECT_THROW(ds.setFiltered(true), DataSetError) << "an unknown field is refused";
    EXPECT_FALSE(ds.filtered());
}

TEST(Filter, CaseInsensitiveOptionAndSyntaxErrors)
{
    TClientDataSet ds;
    makeStock(ds);
    fillStock(ds);
    // The first option makes comparisons ignore case, so 'BOLT' matches both Bolt and bolt.
    ds.setFilterOptions({true, false});
    ds.setFilter(QStringLiteral("name='BOLT'"));
    ds.setFiltered(true);
    EXPECT_EQ(ids(ds), (std::vector<int>{2, 6}));
    for (const char *bad : {"id = ", "id = 'x", "(id = 1", "id == 1", "id = 1 1", "foo(id)"}) {
        try {
            // With filtering on, setFilter parses at once, so each bad text throws here.
            ds.setFilter(QLatin1String(bad));
            ADD_FAILURE() << bad;
        } catch (const DataSetError &e) {
            // Syntax errors name a position; an unknown function is reported as a function.
            EXPECT_TRUE(e.message().contains(QStringLiteral("position")) || e.message().contains(QStringLiteral("function")))
                << e.message().toStdString();
        }
        EXPECT_EQ(ds.filter(), QStringLiteral("name='BOLT'")) << "a refused filter keeps the previous one";
    }
}

TEST(Filter, RowsFollowTheFilterAsTheyChange)
{
    TClientDataSet ds;
    makeStock(ds);
    fillStock(ds);
    ds.setFilter(QStringLiteral("flag = true"));
    ds.setFiltered(true);
    EXPECT_EQ(ds.recordCount(), 3);
    addRow(ds, 7, QStringLiteral("x"), QVariant(), QVariant(), QVariant(), false);
    // Row 7 has flag false, so it is stored but not shown.
    EXPECT_EQ(ds.recordCount(), 3) << "a posted row that fails the filter is hidden";
    ds.first();
    ds.edit();
    ds.fieldByName(QStringLiteral("flag"))->setValue(false);
    ds.post();
    // Row 1, now false, drops out of the view, leaving 3 and 6.
    EXPECT_EQ(ids(ds), (std::vector<int>{3, 6}));
    ds.setFiltered(false);
    EXPECT_EQ(ds.recordCount(), 7);
    EXPECT_EQ(ds.changeCount(), 7) << "seven rows inserted; editing an inserted row keeps it inserted";
}

TEST(Filter, OnFilterRecordAddsToTheText)
{
    TClientDataSet ds;
    makeStock(ds);
    fillStock(ds);
    // row[0] is id. A row must pass both the text and the callback, so id > 2 and even keeps 4 and
    // 6.
    ds.onFilterRecord = [](TClientDataSet &, const RowValues &row) { return row[0].toInt() % 2 == 0; };
    ds.setFilter(QStringLiteral("id > 2"));
    ds.setFiltered(true);
    EXPECT_EQ(ids(ds), (std::vector<int>{4, 6}));
}

TEST(Filter, NestingIsRefusedBeyondItsLimitInsteadOfOverflowingTheStack)
{
    TClientDataSet ds;
    makeStock(ds);
    fillStock(ds);
    const auto nested = [](int depth, const char *open, const char *close) {
        // Builds depth copies of open, then the comparison, then depth copies of close.
        return QString::fromLatin1(open).repeated(depth) + QStringLiteral("id = 2") + QString::fromLatin1(close).repeated(depth);
    };
    // Within the limit every kind of nesting works.
    for (const QString &ok : {nested(150, "(", ")"), nested(150, "not ", ""), QStringLiteral("id = ") + QStringLiteral("- ").repeated(150) + QStringLiteral("2")}) {
        // 150 levels are within the limit of 200, so parentheses, not and unary minus all parse.
        ds.setFilter(ok);
        ds.setFiltered(true);
        // Only checks that evaluation runs; for example, 150 nots or 150 minuses cancel out to 'id
        // = 2'.
        EXPECT_LE(ids(ds).size(), 8u);
    }
    // Far beyond it (found by fuzzing: the parser's recursion ran out of stack).
    for (const QString &deep : {nested(100000, "(", ")"), nested(100000, "not ", ""), QStringLiteral("id = ") + QStringLiteral("-").repeated(100000) + QStringLiteral("2")}) {
        try {
            // Each 100000-deep text must fail with the nesting-limit error rather than recurse
            // that deep.
            ds.setFilter(deep);
            ADD_FAILURE() << "accepted " << deep.size() << " characters of nesting";
        } catch (const DataSetError &e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("nested more than 200 deep"))) << e.message().toStdString();
        }
    }
}

// A field compared with a literal is evaluated on the stored value with the
// literal converted once; it must answer as the loose comparison does for
// every pairing of field type and literal kind, the literal on either side.
TEST(Filter, FieldAgainstLiteralAnswersAsTheLooseComparison)
{
    TClientDataSet ds;
    ds.fieldDefs() = {
        {QStringLiteral("id"), FieldType::Integer},     {QStringLiteral("big"), FieldType::LargeInt},
        {QStringLiteral("real"), FieldType::Float},     {QStringLiteral("money"), FieldType::Currency},
        {QStringLiteral("flag"), FieldType::Boolean},   {QStringLiteral("text"), FieldType::String, 20},
        {QStringLiteral("day"), FieldType::Date},       {QStringLiteral("stamp"), FieldType::DateTime},
        {QStringLiteral("clock"), FieldType::Time},
    };
    ds.createDataSet();
    // A default-constructed QVariant stands for a null cell.
    const QVariant null;
    // The rows include a LargeInt beyond 32 bits, text that looks numeric or boolean, a stamp
    // given only a date, and a time with milliseconds.
    const std::vector<std::vector<QVariant>> rows = {
        {1, 2, 2.0, 2.0, true, QStringLiteral("2"), QStringLiteral("2024-01-02"), QStringLiteral("2024-01-02 10:00:00"), QStringLiteral("10:00:00")},
        {2, -5, 2.5, 2.5, false, QStringLiteral("2.5"), QStringLiteral("2023-12-31"), QStringLiteral("2024-01-02"), QStringLiteral("09:30:00")},
        {3, null, -0.5, 0.0001, null, QStringLiteral("abc"), null, null, null},
        {4, 3000000000LL, 100.0, 100.0, true, QStringLiteral("True"), QStringLiteral("2024-01-03"), QStringLiteral("2024-01-03 00:00:01"), QStringLiteral("23:59:59")},
        {5, 0, null, null, false, null, QStringLiteral("2024-01-02"), QStringLiteral("2023-01-01 12:00:00"), QStringLiteral("00:00:00")},
        {6, 7, 0.0, -3.0, true, QStringLiteral("ab*c"), QStringLiteral("2000-02-29"), QStringLiteral("2024-01-02 10:00:00"), QStringLiteral("10:00:00.500")},
    };
    for (const auto &row : rows) {
        ds.append();
        // Values are set by position, so each row vector follows the field order above.
        for (int f = 0; f < ds.fieldCount(); ++f)
            ds.field(f)->setValue(row[size_t(f)]);
        ds.post();
    }
    // Each literal as written and as the filter's parser holds it.
    const std::vector<std::pair<QString, QVariant>> literals = {
        {QStringLiteral("2"), QVariant(qlonglong(2))},       {QStringLiteral("-5"), QVariant(qlonglong(-5))},
        {QStringLiteral("2.5"), QVariant(2.5)},              {QStringLiteral("0.0001"), QVariant(0.0001)},
        {QStringLiteral("'2'"), QVariant(QStringLiteral("2"))}, {QStringLiteral("'2.50'"), QVariant(QStringLiteral("2.50"))},
        {QStringLiteral("'abc'"), QVariant(QStringLiteral("abc"))}, {QStringLiteral("''"), QVariant(QString(""))},
        {QStringLiteral("'true'"), QVariant(QStringLiteral("true"))}, {QStringLiteral("true"), QVariant(true)},
        {QStringLiteral("false"), QVariant(false)},          {QStringLiteral("null"), QVariant()},
        {QStringLiteral("'2024-01-02'"), QVariant(QStringLiteral("2024-01-02"))},
        {QStringLiteral("'2024-01-02 10:00:00'"), QVariant(QStringLiteral("2024-01-02 10:00:00"))},
        {QStringLiteral("'10:00:00'"), QVariant(QStringLiteral("10:00:00"))},
        {QStringLiteral("45293"), QVariant(qlonglong(45293))},
        {QStringLiteral("3000000000"), QVariant(qlonglong(3000000000LL))},
    };
    // flipped is the operator seen from the other side, so '2 < id' must match the same rows as
    // 'id > 2'.
    const struct { const char *text; const char *flipped; bool (*holds)(int); } ops[] = {
        {"=", "=", [](int c) { return c == 0; }},  {"<>", "<>", [](int c) { return c != 0; }},
        {"<", ">", [](int c) { return c < 0; }},   {">", "<", [](int c) { return c > 0; }},
        {"<=", ">=", [](int c) { return c <= 0; }}, {">=", "<=", [](int c) { return c >= 0; }},
    };
    int compared = 0;
    for (int f = 0; f < ds.fieldCount(); ++f) {
        TField *field = ds.field(f);
        std::vector<QVariant> stored;
        ds.setFiltered(false);
        for (ds.first(); !ds.eof(); ds.next())
            stored.push_back(field->storedValue());
        for (const auto &[text, literal] : literals) {
            for (const auto &op : ops) {
                std::vector<int> expected;
                for (size_t r = 0; r < stored.size(); ++r) {
                    // compareLoose returns no value when the answer is unknown, as with a null, so
                    // such rows match no operator, not even <>.
                    const auto c = values::compareLoose(field->dataType(), stored[r], literal, false);
                    if (c && op.holds(*c))
                        expected.push_back(int(r) + 1);
                }
                // compared sums the matched rows over all cases, to guard against a table where
                // almost nothing matches.
                compared += int(expected.size());
                const QString written = field->fieldName() + QLatin1Char(' ') + QLatin1String(op.text) + QLatin1Char(' ') + text;
                ds.setFiltered(false);
                ds.setFilter(written);
                ds.setFiltered(true);
                EXPECT_EQ(ids(ds), expected) << written.toStdString();
                // The literal moves to the left and the operator flips; both forms must give the
                // same ids.
                const QString turned = text + QLatin1Char(' ') + QLatin1String(op.flipped) + QLatin1Char(' ') + field->fieldName();
                ds.setFiltered(false);
                ds.setFilter(turned);
                ds.setFiltered(true);
                EXPECT_EQ(ids(ds), expected) << turned.toStdString();
            }
        }
    }
    EXPECT_GT(compared, 100) << "the table compares enough rows to mean something";

    // A trailing '*' matches text by prefix, only with the literal on the right.
    ds.setFiltered(false);
    ds.setFilter(QStringLiteral("text = 'ab*'"));
    ds.setFiltered(true);
    // As a prefix, 'ab*' matches 'abc' (row 3) and 'ab*c' (row 6).
    EXPECT_EQ(ids(ds), (std::vector<int>{3, 6}));
    ds.setFiltered(false);
    ds.setFilter(QStringLiteral("text <> 'AB*'"));
    // Options are set while filtering is off and apply once it is switched on.
    ds.setFilterOptions({true, false});
    ds.setFiltered(true);
    EXPECT_EQ(ids(ds), (std::vector<int>{1, 2, 4})) << "case-insensitive; a null text is unknown";
    ds.setFiltered(false);
    ds.setFilterOptions({false, true});
    // A true second option turns off prefix matching, so '*' is literal and only 'ab*c' matches.
    ds.setFilter(QStringLiteral("text = 'ab*c'"));
    ds.setFiltered(true);
    EXPECT_EQ(ids(ds), (std::vector<int>{6})) << "with partial compare off '*' is an ordinary character";
}
