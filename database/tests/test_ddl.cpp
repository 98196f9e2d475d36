#include "database/schema.h"

#include "database/tests/printqstring.h"

#include <gtest/gtest.h>

using namespace kt::schema;

namespace {

Schema demo()
{
    return Schema::parse({SourceText{u"demo.schema"_qs, uR"(
table demo_head
  head_number  INT
  head_name    NVARCHAR(40)
  amount       FLOAT
  made         DATETIME
  picture      IMAGE
  notes        TEXT
  primary key (head_number)

table demo_line
  head_number  INT
  line_number  INT
  index (head_number, line_number)

view demo_view
firebird
  select head_number from demo_head
sqlserver
  select head_number from dbo.demo_head
end
)"_qs}});
}

} // namespace

TEST(Ddl, CreatesTablesThenIndexesThenViewsInEachDialect)
{
    const Schema s = demo();
    const QStringList firebird = {
        u"CREATE TABLE demo_head (\n"
        "  head_number INTEGER NOT NULL,\n"
        "  head_name VARCHAR(40),\n"
        "  amount DOUBLE PRECISION,\n"
        "  made TIMESTAMP,\n"
        "  picture BLOB SUB_TYPE 0,\n"
        "  notes BLOB SUB_TYPE 1,\n"
        "  CONSTRAINT PK_demo_head PRIMARY KEY (head_number)\n"
        ")"_qs,
        u"CREATE TABLE demo_line (\n  head_number INTEGER,\n  line_number INTEGER\n)"_qs,
        u"CREATE INDEX IX_demo_line ON demo_line (head_number, line_number)"_qs,
        u"CREATE VIEW demo_view AS\nselect head_number from demo_head"_qs,
    };
    const QStringList sqlServer = {
        u"CREATE TABLE demo_head (\n"
        "  head_number int NOT NULL,\n"
        "  head_name nvarchar(40) NULL,\n"
        "  amount float NULL,\n"
        "  made datetime NULL,\n"
        "  picture image NULL,\n"
        "  notes ntext NULL,\n"
        "  CONSTRAINT PK_demo_head PRIMARY KEY (head_number)\n"
        ")"_qs,
        u"CREATE TABLE demo_line (\n  head_number int NULL,\n  line_number int NULL\n)"_qs,
        u"CREATE INDEX IX_demo_line ON demo_line (head_number, line_number)"_qs,
        u"CREATE VIEW demo_view AS\nselect head_number from dbo.demo_head"_qs,
    };
    EXPECT_EQ(s.createStatements(Dialect::Firebird), firebird);
    EXPECT_EQ(s.createStatements(Dialect::SqlServer), sqlServer);
}

TEST(Ddl, NamesTheSixTypesAsTheSynchronisationToolReadsThem)
{
    const std::pair<ColumnType, const char16_t *> names[] = {
        {ColumnType::Int, u"INT"},           {ColumnType::Float, u"FLOAT"}, {ColumnType::NVarChar, u"NVARCHAR"},
        {ColumnType::DateTime, u"DATETIME"}, {ColumnType::Image, u"IMAGE"}, {ColumnType::Text, u"TEXT"},
    };
    for (const auto &[type, name] : names)
        EXPECT_EQ(typeName(type), QStringView(name));
}
