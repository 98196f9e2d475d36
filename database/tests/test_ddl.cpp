/*
 * Checks how a parsed schema text becomes DDL for Firebird, SQL Server and PostgreSQL. demo()
 * parses one inline source holding a keyed table, an indexed table and a view. The tests compare
 * literal expected strings with createStatements, the per-dialect view text, the parser's error
 * messages, createScript's statement endings and typeName. Each test builds its Schema afresh from
 * a SourceText, so no state passes between tests.
 */
#include "database/schema.h"

#include "database/tests/printqstring.h"

#include <gtest/gtest.h>

using namespace kt::schema;

namespace {

// demo_head holds all six column types and a primary key, so NOT NULL and a PK_ constraint appear.
// demo_line has an unnamed index. The view gives only firebird and sqlserver texts, so PostgreSQL
// has to fall back to the firebird one.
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
    // The expected order is each table with its constraint, then the indexes, then the views. Only
    // the primary key column gets NOT NULL, and the index takes the name IX_ plus its table's
    // name.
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
    // SQL Server spells out NULL on nullable columns, while the Firebird and PostgreSQL lists
    // leave them bare. The view keeps its dbo.-qualified sqlserver text.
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
    // demo_view has no postgresql block, so its text here is the firebird select.
    const QStringList postgreSql = {
        u"CREATE TABLE demo_head (\n"
        "  head_number integer NOT NULL,\n"
        "  head_name varchar(40),\n"
        "  amount double precision,\n"
        "  made timestamp,\n"
        "  picture bytea,\n"
        "  notes text,\n"
        "  CONSTRAINT PK_demo_head PRIMARY KEY (head_number)\n"
        ")"_qs,
        u"CREATE TABLE demo_line (\n  head_number integer,\n  line_number integer\n)"_qs,
        u"CREATE INDEX IX_demo_line ON demo_line (head_number, line_number)"_qs,
        u"CREATE VIEW demo_view AS\nselect head_number from demo_head"_qs,
    };
    EXPECT_EQ(s.createStatements(Dialect::Firebird), firebird);
    EXPECT_EQ(s.createStatements(Dialect::SqlServer), sqlServer);
    EXPECT_EQ(s.createStatements(Dialect::PostgreSql), postgreSql);
}

TEST(Ddl, AViewTakesItsPostgreSqlTextOrElseTheFirebirdOne)
{
    // In the first case there is no postgresql block, so PostgreSQL gets the firebird text. The
    // third case shows that the blocks may come in any order.
    const struct {
        const char *blocks; // the texts of view v, between "view v" and "end"
        const char *firebird;
        const char *sqlServer;
        const char *postgreSql;
    } cases[] = {
        {"firebird\n  select 1 from a\nsqlserver\n  select 1 from dbo.a\n", "select 1 from a", "select 1 from dbo.a",
         "select 1 from a"},
        {"firebird\n  select 1 from a\nsqlserver\n  select 1 from dbo.a\npostgresql\n  select 1 from public.a\n",
         "select 1 from a", "select 1 from dbo.a", "select 1 from public.a"},
        {"postgresql\n  select 3\nfirebird\n  select 1\nsqlserver\n  select 2\n", "select 1", "select 2", "select 3"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.blocks);
        // Each case's blocks are wrapped in the view header and a closing end, so every case
        // parses as exactly one view.
        const Schema s = Schema::parse({SourceText{u"v.schema"_qs, u"view v\n"_qs + QString::fromUtf8(c.blocks) + u"end\n"_qs}});
        ASSERT_EQ(s.views().size(), 1);
        EXPECT_EQ(s.views().at(0).select(Dialect::Firebird), QString::fromUtf8(c.firebird));
        EXPECT_EQ(s.views().at(0).select(Dialect::SqlServer), QString::fromUtf8(c.sqlServer));
        EXPECT_EQ(s.views().at(0).select(Dialect::PostgreSql), QString::fromUtf8(c.postgreSql));
    }
}

TEST(Ddl, RefusesAPostgreSqlTextGivenTwiceOrAlone)
{
    const struct {
        const char *text;
        const char *error;
    } cases[] = {
        {"view v\nfirebird\n  select 1\nsqlserver\n  select 1\npostgresql\n  select 1\npostgresql\n  select 2\nend\n",
         "v.schema:8: view v gives its postgresql text twice"},
        {"view v\npostgresql\n  select 1\nend\n", "v.schema:1: view v needs both a firebird and a sqlserver text"},
        {"view v\npostgresql select 1\nend\n", "v.schema:2: expected 'firebird' or 'sqlserver'"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        try {
            Schema::parse({SourceText{u"v.schema"_qs, QString::fromUtf8(c.text)}});
            ADD_FAILURE() << "no error";
        } catch (const SchemaError &e) {
            // Only a substring match is needed, so the message may carry more text around the
            // expected part.
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
        }
    }
}

TEST(Ddl, ScriptEndsEachStatementAsTheEnginesToolExpects)
{
    const QStringList statements = {u"CREATE TABLE a (\n  x int\n)"_qs, u"CREATE VIEW v AS\nselect x from a"_qs};
    // Firebird and PostgreSQL end each statement with a semicolon and a blank line. SQL Server
    // puts GO on a line of its own instead.
    const std::pair<Dialect, const char16_t *> scripts[] = {
        {Dialect::Firebird, u"CREATE TABLE a (\n  x int\n);\n\nCREATE VIEW v AS\nselect x from a;\n\n"},
        {Dialect::PostgreSql, u"CREATE TABLE a (\n  x int\n);\n\nCREATE VIEW v AS\nselect x from a;\n\n"},
        {Dialect::SqlServer, u"CREATE TABLE a (\n  x int\n)\nGO\n\nCREATE VIEW v AS\nselect x from a\nGO\n\n"},
    };
    for (const auto &[dialect, script] : scripts)
        EXPECT_EQ(createScript(statements, dialect), QStringView(script)) << int(dialect);
    // An empty statement list yields an empty script, not a lone GO.
    EXPECT_EQ(createScript({}, Dialect::SqlServer), QString());
}

TEST(Ddl, NamesTheSixTypesAsTheSynchronisationToolReadsThem)
{
    // The names are the upper-case spellings that the schema text itself uses, such as NVARCHAR
    // and IMAGE.
    const std::pair<ColumnType, const char16_t *> names[] = {
        {ColumnType::Int, u"INT"},           {ColumnType::Float, u"FLOAT"}, {ColumnType::NVarChar, u"NVARCHAR"},
        {ColumnType::DateTime, u"DATETIME"}, {ColumnType::Image, u"IMAGE"}, {ColumnType::Text, u"TEXT"},
    };
    for (const auto &[type, name] : names)
        EXPECT_EQ(typeName(type), QStringView(name));
}
