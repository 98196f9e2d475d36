// The query a search builds from the typed text: ranked exact, word and
// other-column matches, the component's own condition, group search, and
// typed quotes kept inside their literals.

#include "client/model/searchquery.h"
#include "database/tests/printqstring.h"

#include <gtest/gtest.h>

using namespace kt::model;

namespace {

// The selected columns are the key, then the value column, then result columns not already named:
// here "material_number,material_name,material_id", with material_name listed once.
SearchRequest materials(const QString &text)
{
    SearchRequest r;
    r.tableName = QStringLiteral("dd_material_master");
    r.keyColumn = QStringLiteral("material_number");
    r.valueColumn = QStringLiteral("material_name");
    r.resultColumns = {QStringLiteral("material_id"), QStringLiteral("material_name")};
    r.text = text;
    return r;
}

} // namespace

TEST(SearchQuery, RanksExactThenWordsThenOtherColumns)
{
    struct Case {
        const char *name;
        SearchRequest request;
        QString query;
    };
    // Rank 1 needs every space-separated word to appear somewhere in the value ('%螺%' and '%M8%'),
    // in any order, and leaves out the exact match rank 0 already returns.
    SearchRequest words = materials(QStringLiteral("螺 M8"));
    SearchRequest otherColumns = materials(QStringLiteral("M8"));
    // The entry with no alias is the value column itself; only material_id becomes rank 2. Rank 2
    // leaves out rows of ranks 0 and 1, and the null and empty alternatives keep rows whose name
    // is null, since in SQL "not (null like ...)" is not true.
    otherColumns.searchedColumns = {{QString(), QStringLiteral("material_name")}, {QStringLiteral("a"), QStringLiteral("material_id")}};
    SearchRequest conditioned = materials(QStringLiteral("ab"));
    // [key_string] becomes the typed text ('ab'), and the condition goes into each rank's where
    // clause ahead of that rank's match.
    conditioned.condition = QStringLiteral(" and a.f_stop=0 and a.material_id<>'[key_string]'");
    SearchRequest noValue = materials(QStringLiteral("x"));
    // Without a value column there is nothing to rank: only rank 0 is built, with no match
    // condition, and the columns are the key followed by the result columns in their own order.
    noValue.valueColumn.clear();
    SearchRequest fromSql = materials(QStringLiteral("ab"));
    // [search_condition] marks where each rank's match goes; each rank wraps this select with top
    // 10 and its rank number.
    fromSql.selectSql = QStringLiteral("select a.material_number, a.material_name from dd_material_master as a where a.f_delete=0 [search_condition]");

    // %1 is the rank number carried in ktorder_search_px: 0 exact, 1 words, 2 other columns. Ranks
    // 0 and 1 are joined by "union all", rank 2 by "union".
    const QString base = QStringLiteral(" select top 10 %1 as ktorder_search_px,material_number,material_name,material_id from dd_material_master as a where 1=1 ");
    const Case cases[] = {
        {"words in any order", words,
         base.arg(0) + QStringLiteral("  and  a.material_name = '螺 M8' union all ") + base.arg(1)
             + QStringLiteral("  and  a.material_name like '%螺%' and  a.material_name like '%M8%' and not  a.material_name = '螺 M8'")},
        {"other searchable columns come last", otherColumns,
         base.arg(0) + QStringLiteral("  and  a.material_name = 'M8' union all ") + base.arg(1)
             + QStringLiteral("  and  a.material_name like '%M8%' and not  a.material_name = 'M8' union ") + base.arg(2)
             + QStringLiteral("  and ( a.material_id like '%M8%') and (not ( a.material_name like '%M8%')  or  a.material_name is null  or  "
                              "a.material_name='') and (not ( a.material_name = 'M8') or  a.material_name is null)")},
        {"the component's condition stays before the rank", conditioned,
         base.arg(0) + QStringLiteral(" and a.f_stop=0 and a.material_id<>'ab'  and  a.material_name = 'ab' union all ") + base.arg(1)
             + QStringLiteral(" and a.f_stop=0 and a.material_id<>'ab'  and  a.material_name like '%ab%' and not  a.material_name = 'ab'")},
        {"no value column: only the first query", noValue, QStringLiteral(" select top 10 0 as ktorder_search_px,material_number,material_id,material_name from dd_material_master as a where 1=1  ")},
        {"a search table's own query", fromSql,
         QStringLiteral(" select * from (select top 10 0 as ktorder_search_px, a.material_number, a.material_name from dd_material_master as a "
                        "where a.f_delete=0   and  a.material_name = 'ab') as a union all  select * from (select top 10 1 as ktorder_search_px, "
                        "a.material_number, a.material_name from dd_material_master as a where a.f_delete=0   and  a.material_name like '%ab%' "
                        "and not  a.material_name = 'ab') as a")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(buildSearchQuery(c.request), c.query) << c.name;
}

// The typed words and the other editor's words for the same key (material_id, "M8 不锈") are
// combined in a single rank-1 query, one like per word on its own column; no exact rank 0 is
// built.
TEST(SearchQuery, GroupSearchCombinesTheWordsOfEveryEditorOfTheKey)
{
    SearchRequest r = materials(QStringLiteral("螺栓"));
    r.group = true;
    r.groupWords = {{QStringLiteral("material_id"), QString(), QStringLiteral("M8 不锈")}};
    EXPECT_EQ(buildSearchQuery(r),
              QStringLiteral(" select top 10 1 as ktorder_search_px,material_number,material_name,material_id from dd_material_master as a where 1=1   and  "
                             "a.material_name like '%螺栓%' and  a.material_id like '%M8%' and  a.material_id like '%不锈%'"));
}

TEST(SearchQuery, TypedQuotesStayInsideTheirLiterals)
{
    // Every typed quote is doubled, so the whole text, comment marker included, stays a single
    // literal.
    const QString query = buildSearchQuery(materials(QStringLiteral("O'Brien' or 1=1 --")));
    EXPECT_TRUE(query.contains(QStringLiteral("a.material_name = 'O''Brien'' or 1=1 --'")));
    EXPECT_FALSE(query.contains(QStringLiteral("'O'Brien'")));
}
