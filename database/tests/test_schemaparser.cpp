/*
 * Tests Schema::parse, which turns schema text into tables, columns, keys, indexes and views, or
 * throws a SchemaError whose message starts with "file:line:". Each test wraps its text through
 * parseOne. It then checks either the parsed Schema or the caught message. The kGood sample covers
 * comments attached before a table or view, a trailing column comment, key and index clauses, and
 * a view with one text per dialect. Other cases check that lookups ignore case and that a name may
 * not repeat across tables, views or files.
 */
#include "database/schema.h"

#include "database/tests/printqstring.h"

#include <gtest/gtest.h>

using namespace kt::schema;

namespace {

// The default file name is the one that the expected error messages below begin with, as
// "demo.schema:2:".
Schema parseOne(const QString &text, const QString &fileName = QStringLiteral("schema/demo.schema"))
{
    return Schema::parse({SourceText{fileName, text}});
}

// Comment lines directly above a table or view become its comment, joined with a space. The header
// is cut off by a blank line, and the comment inside demo_line attaches to nothing. The firebird
// text loses its common four-space indent but keeps the extra two spaces on its second line.
const char *kGood = R"(# File header, not attached to anything.

# Orders: one row
# per order.
table demo_order
  order_number   INT            # the key
  order_name     nvarchar( 40 )
  amount         FLOAT
  created        DATETIME not null
  picture        IMAGE
  notes          TEXT
  primary key (order_number)
  index (order_name, amount)
  index ix_demo_created (created)

table demo_line
  # a comment inside a table does not describe the next line
  line_number    INT

# Totals per order.
view demo_total
firebird
    select order_number,
      sum(amount) as total
    from demo_order group by order_number
sqlserver
  select order_number, sum(amount) as total from dbo.demo_order group by order_number
end
)";

} // namespace

TEST(SchemaParser, ReadsTablesColumnsKeysIndexesAndViews)
{
    const Schema s = parseOne(QString::fromUtf8(kGood));
    ASSERT_EQ(s.tables().size(), 2);
    const Table &t = s.tables().at(0);
    EXPECT_EQ(t.name, u"demo_order");
    EXPECT_EQ(t.area, u"demo");
    EXPECT_EQ(t.comment, u"Orders: one row per order.");
    ASSERT_EQ(t.columns.size(), 6);

    struct Expected {
        const char16_t *name;
        ColumnType type;
        int length;
        bool notNull;
    };
    // order_number carries no "not null" in the text, and created does. Length stays 0 for every
    // type except NVARCHAR, whose "( 40 )" may contain inner spaces.
    const Expected expected[] = {
        {u"order_number", ColumnType::Int, 0, true}, // key columns become NOT NULL
        {u"order_name", ColumnType::NVarChar, 40, false},
        {u"amount", ColumnType::Float, 0, false},
        {u"created", ColumnType::DateTime, 0, true},
        {u"picture", ColumnType::Image, 0, false},
        {u"notes", ColumnType::Text, 0, false},
    };
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(t.columns[i].name, QStringView(expected[i].name));
        EXPECT_EQ(t.columns[i].type, expected[i].type);
        EXPECT_EQ(t.columns[i].length, expected[i].length);
        EXPECT_EQ(t.columns[i].notNull, expected[i].notNull);
    }
    EXPECT_EQ(t.columns[0].comment, u"the key");
    EXPECT_EQ(t.primaryKey, QStringList{u"order_number"_qs});
    // The key name is derived as "PK_" followed by the table name.
    EXPECT_EQ(t.primaryKeyName(), u"PK_demo_order");
    ASSERT_EQ(t.indexes.size(), 2);
    // An unnamed index is named "IX_" followed by the table name. A named index keeps its name
    // exactly as written, case included.
    EXPECT_EQ(t.indexes[0].name, u"IX_demo_order");
    EXPECT_EQ(t.indexes[0].columns, (QStringList{u"order_name"_qs, u"amount"_qs}));
    EXPECT_EQ(t.indexes[1].name, u"ix_demo_created");

    EXPECT_TRUE(s.tables().at(1).comment.isEmpty());

    ASSERT_EQ(s.views().size(), 1);
    const View &v = s.views().at(0);
    EXPECT_EQ(v.comment, u"Totals per order.");
    // Common indentation is removed while relative indent is kept. select() picks the text for the
    // given dialect.
    EXPECT_EQ(v.firebirdSelect, u"select order_number,\n  sum(amount) as total\nfrom demo_order group by order_number");
    EXPECT_EQ(v.select(Dialect::SqlServer),
              u"select order_number, sum(amount) as total from dbo.demo_order group by order_number");
}

// Table, column and view lookups all ignore case. view() never finds a table, so "demo_order"
// gives nullptr there.
TEST(SchemaParser, LooksUpNamesIgnoringCase)
{
    const Schema s = parseOne(QString::fromUtf8(kGood));
    ASSERT_NE(s.table(u"DEMO_ORDER"), nullptr);
    EXPECT_EQ(s.table(u"DEMO_ORDER")->name, u"demo_order");
    ASSERT_NE(s.table(u"Demo_Order")->column(u"ORDER_NAME"), nullptr);
    EXPECT_EQ(s.table(u"demo_order")->column(u"ORDER_NAME")->length, 40);
    EXPECT_EQ(s.table(u"demo_order")->column(u"missing"), nullptr);
    EXPECT_EQ(s.table(u"missing"), nullptr);
    ASSERT_NE(s.view(u"DEMO_TOTAL"), nullptr);
    EXPECT_EQ(s.view(u"demo_order"), nullptr);
}

TEST(SchemaParser, RejectsMalformedOrInconsistentText)
{
    struct Case {
        const char *text;
        const char *error; // expected part of the message, "file:line: …"
    };
    // Errors about a whole table or view, such as a missing key column, no columns or no 'end',
    // report its header line. Errors about one entry report that entry's line. Derived names obey
    // the 31-byte limit too. The table name has 29 bytes, so "PK_" plus it makes 32.
    const Case cases[] = {
        {"table t\n  a VARCHAR(10)\n", "demo.schema:2: column a: unknown type 'VARCHAR(10)'"},
        {"table t\n  a NVARCHAR\n", "demo.schema:2: column a: unknown type 'NVARCHAR'"},
        {"table t\n  a NVARCHAR(0)\n", ":2: column a: NVARCHAR length must be 1 to 4000"},
        {"table t\n  a NVARCHAR(4001)\n", ":2: column a: NVARCHAR length must be 1 to 4000"},
        {"table t\n  a INT\n  A FLOAT\n", ":3: table t has column A twice"},
        {"table t\n  a INT\n  primary key (a, b)\n", ":1: primary key of t names missing column 'b'"},
        {"table t\n  a INT\n  primary key (a)\n  primary key (a)\n", ":4: table t has a second primary key"},
        {"table t\n  a INT\n  index (a, c)\n", ":1: index IX_t names missing column 'c'"},
        {"table t\n  a INT\n  index (a)\n  index IX_T (a)\n", ":1: table t has index IX_T twice"},
        {"table t\n\n# only a comment\n", ":1: table t has no columns"},
        {"table t\n  a INT\ntable T\n  b INT\n", ":3: T is described twice"},
        {"table t\n  a INT\nview t\n", ":3: t is described twice"},
        {"  a INT\n", ":1: expected 'table NAME' or 'view NAME', found 'a INT'"},
        {"table t u\n", ":1: expected 'table NAME'"},
        {"table t\n  just_a_name\n", ":2: expected 'NAME TYPE [not null]'"},
        {"table t-1\n  a INT\n", ":1: 't-1' is not a plain identifier"},
        {"table t\n  a_column_name_that_is_too_long_xx INT\n", ":2: 'a_column_name_that_is_too_long_xx' is longer than 31 bytes"},
        {"table a_table_name_of_exactly_29_bx\n  a INT\n  primary key (a)\n",
         ":1: primary key of a_table_name_of_exactly_29_bx: 'PK_a_table_name_of_exactly_29_bx' is longer than 31 bytes"},
        {"table a_table_name_of_exactly_29_bx\n  a INT\n  index (a)\n", ":1: index of a_table_name_of_exactly_29_bx"},
        {"view v\nselect 1\nend\n", ":2: expected 'firebird' or 'sqlserver' to start the text of view v"},
        {"view v\nfirebird\n  select 1\nend\n", ":1: view v needs both a firebird and a sqlserver text"},
        {"view v\nfirebird\n  select 1\nsqlserver\n  select 1\n", ":1: view v has no 'end'"},
        {"view v\nfirebird\n  select 1\nfirebird\n  select 2\n", ":4: view v gives its firebird text twice"},
    };
    // Only a substring of e.what() is matched. A parse that returns without throwing is recorded
    // as a failure through ADD_FAILURE.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        try {
            parseOne(QString::fromUtf8(c.text));
            ADD_FAILURE() << "no error";
        } catch (const SchemaError &e) {
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
        }
    }
}

// Names are checked across all SourceText inputs together, ignoring case. The message names the
// later file and its line, and is compared in full.
TEST(SchemaParser, ANameMayNotRepeatAcrossFiles)
{
    try {
        Schema::parse({{u"a.schema"_qs, u"table t\n  a INT\n"_qs}, {u"b.schema"_qs, u"table T\n  a INT\n"_qs}});
        ADD_FAILURE() << "no error";
    } catch (const SchemaError &e) {
        EXPECT_STREQ(e.what(), "b.schema:1: T is described twice");
    }
}
