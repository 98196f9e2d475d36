/*
 * Checks the SQL text PageQuery builds for each dialect number. afterKey gives the next page of an
 * integer key by filtering on key > last key; atOffset gives a page by skipping a count of rows in
 * the full order.
 */
#include "client/dbsync/pagequery.h"

#include <gtest/gtest.h>

// The page queries in each engine's words: a key page starts after the last
// key, a counted page after the rows before it.

using kt::dbsync::PageQuery;

namespace {

// Fixes the table and a page size of 500; only the dialect, the ordering and the key kind vary.
PageQuery pages(int dialect, QStringList orderBy, bool integerKey)
{
    PageQuery q;
    q.dialect = dialect;
    q.table = QStringLiteral("dd_unit");
    q.orderBy = std::move(orderBy);
    q.integerKey = integerKey;
    q.pageSize = 500;
    return q;
}

struct Case {
    int dialect;
    std::optional<qint64> after;
    qint64 skip;
    const char *byKey;
    const char *byOffset;
};

TEST(PageQuery, SpeaksEachEngine)
{
    // For a skip of 1000, the rows form counts from one inclusively, giving rows 1001 to 1500,
    // while the other forms take the offset itself. A missing key drops the where clause.
    const Case cases[] = {
        {3, std::nullopt, 0, "select first 500 * from dd_unit order by unit_number",
         "select * from dd_unit order by unit_number,unit_name rows 1 to 500"},
        {3, 41, 1000, "select first 500 * from dd_unit where unit_number > 41 order by unit_number",
         "select * from dd_unit order by unit_number,unit_name rows 1001 to 1500"},
        {4, 41, 1000, "select * from dd_unit where unit_number > 41 order by unit_number limit 500",
         "select * from dd_unit order by unit_number,unit_name limit 500 offset 1000"},
        {1, -7, 1000, "select top 500 * from dd_unit where unit_number > -7 order by unit_number",
         "select * from dd_unit order by unit_number,unit_name offset 1000 rows fetch next 500 rows only"},
        {2, std::nullopt, 0, "select top 500 * from dd_unit order by unit_number",
         "select * from dd_unit order by unit_number,unit_name offset 0 rows fetch next 500 rows only"},
    };
    for (const Case &c : cases) {
        // afterKey uses the single integer key; a negative key such as -7 is written as it is.
        EXPECT_EQ(pages(c.dialect, {QStringLiteral("unit_number")}, true).afterKey(c.after), QString::fromUtf8(c.byKey)) << c.dialect;
        EXPECT_EQ(pages(c.dialect, {QStringLiteral("unit_number"), QStringLiteral("unit_name")}, false).atOffset(c.skip),
                  QString::fromUtf8(c.byOffset))
            << c.dialect;
    }
}

} // namespace
