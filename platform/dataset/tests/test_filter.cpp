#include "fixtures.h"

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
    for (const auto &c : cases) {
        ds.setFiltered(false);
        ds.setFilter(QString::fromUtf8(c.filter));
        ds.setFiltered(true);
        EXPECT_EQ(ids(ds), c.ids) << c.filter;
        EXPECT_EQ(ds.recordCount(), int(c.ids.size())) << c.filter;
    }
    ds.setFiltered(false);
    EXPECT_EQ(ds.recordCount(), 6);
    ds.setFilter(QStringLiteral(" update_flag<>-1 and id=2"));
    EXPECT_THROW(ds.setFiltered(true), DataSetError) << "an unknown field is refused";
    EXPECT_FALSE(ds.filtered());
}

TEST(Filter, CaseInsensitiveOptionAndSyntaxErrors)
{
    TClientDataSet ds;
    makeStock(ds);
    fillStock(ds);
    ds.setFilterOptions({true, false});
    ds.setFilter(QStringLiteral("name='BOLT'"));
    ds.setFiltered(true);
    EXPECT_EQ(ids(ds), (std::vector<int>{2, 6}));
    for (const char *bad : {"id = ", "id = 'x", "(id = 1", "id == 1", "id = 1 1", "foo(id)"}) {
        try {
            ds.setFilter(QLatin1String(bad));
            ADD_FAILURE() << bad;
        } catch (const DataSetError &e) {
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
    EXPECT_EQ(ds.recordCount(), 3) << "a posted row that fails the filter is hidden";
    ds.first();
    ds.edit();
    ds.fieldByName(QStringLiteral("flag"))->setValue(false);
    ds.post();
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
        return QString::fromLatin1(open).repeated(depth) + QStringLiteral("id = 2") + QString::fromLatin1(close).repeated(depth);
    };
    // Within the limit every kind of nesting works.
    for (const QString &ok : {nested(150, "(", ")"), nested(150, "not ", ""), QStringLiteral("id = ") + QStringLiteral("- ").repeated(150) + QStringLiteral("2")}) {
        ds.setFilter(ok);
        ds.setFiltered(true);
        EXPECT_LE(ids(ds).size(), 8u);
    }
    // Far beyond it (found by fuzzing: the parser's recursion ran out of stack).
    for (const QString &deep : {nested(100000, "(", ")"), nested(100000, "not ", ""), QStringLiteral("id = ") + QStringLiteral("-").repeated(100000) + QStringLiteral("2")}) {
        try {
            ds.setFilter(deep);
            ADD_FAILURE() << "accepted " << deep.size() << " characters of nesting";
        } catch (const DataSetError &e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("nested more than 200 deep"))) << e.message().toStdString();
        }
    }
}
