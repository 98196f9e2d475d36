/*
 * Pins PrepareSql's output for each dialect: bracketed macros filled from the session, the SQL
 * Server path, the Firebird rewrites and caption aliases, the PostgreSQL rewrites of SQL Server
 * idioms, and the web-mode swap of tables for enterprise table functions. SessionScope sets fixed
 * session values and clears the aliases, then restores a default session afterwards, so expected
 * outputs can spell company 3, role 5 and employee 12 literally. Each table-driven test reports
 * the input text of a failing case.
 */
#include "client/data/preparesql.h"
#include "client/foundation/session.h"
#include "common/contracts/viduvazir.h"

#include <gtest/gtest.h>

using namespace kt::data;
using kt::foundation::Session;

namespace {
struct SessionScope {
    SessionScope()
    {
        Session.company_number = 3;
        // A string, which is inserted into the SQL as it stands.
        Session.role_number = QStringLiteral("5");
        Session.employee_number = 12;
        Session.xb_web = false;
        Session.web_functions.clear();
        FirebirdCaptionAliases.clear();
    }
    ~SessionScope()
    {
        Session = kt::foundation::TSession();
        FirebirdCaptionAliases.clear();
    }
};
} // namespace

TEST(PrepareSql, MacrosAndTheSqlServerPath)
{
    SessionScope scope;
    // Dialects 1 and 2 take the SQL Server path: macros are filled, || becomes +, and the text
    // gains a trailing carriage return.
    EXPECT_EQ(PrepareSql(1, QStringLiteral("select * from ss_main where role_number=[role_number]"), false),
              QStringLiteral("select * from ss_main where role_number=5\r"));
    EXPECT_EQ(PrepareSql(2, QStringLiteral("[company_number],[employee_number],[role_number] a||b"), false),
              QStringLiteral("3,12,5 a+b\r"));
}

TEST(PrepareSql, FirebirdRewrites)
{
    SessionScope scope;
    // SessionScope leaves the aliases empty, so the Firebird ones must be loaded for the alias
    // case, where the first caption becomes FF8.
    FirebirdCaptionAliases = firebirdCaptions();
    // Firebird rewrites: top n becomes first n, + becomes ||, rtrim and ltrim become trim, len
    // becomes CHAR_LENGTH, and getdate() becomes CURRENT_TIMESTAMP. int and nvarchar casts become
    // INTEGER and varchar(100), dbo. is dropped, and substring(a,b,c) becomes substring(a FROM b
    // FOR c) with the original spaces kept. A substring without two following commas stops every
    // later substring rewrite, which is why substring(b) stays. Quoted literals, even ones holding
    // dbo. or doubled quotes, are untouched, and no carriage return is added.
    const struct {
        const char *in;
        const char *out;
    } cases[] = {
        {"select top 10 rtrim(a)+'x' from t", "select first 10 trim(a)||'x' from t"},
        {"select substring(x,2,3) from t", "select substring(x FROM 2 FOR 3) from t"},
        {"select substring( name , 1, 4 ),substring(b,5,6) from t", "select substring( name  FROM  1 FOR  4 ),substring(b FROM 5 FOR 6) from t"},
        {"select len(a), ltrim(b), cast(c as int), cast(d as nvarchar) from t",
         "select CHAR_LENGTH(a), trim(b), cast(c AS INTEGER), cast(d as varchar(100)) from t"},
        {"insert into x values (getdate(), 'a'+b)", "insert into x values (CURRENT_TIMESTAMP, 'a'||b)"},
        {"select operate_datetime as 创建时间, name as 收货单位 from t", "select operate_datetime as FF8, name as FF14 from t"},
        {"where role_number=[role_number]", "where role_number=5"},
        // no two commas after "substring": left alone, and the rewriting ends
        {"select substring(x) from t", "select substring(x) from t"},
        {"substring, only one comma", "substring, only one comma"},
        {"substring(a,1,2) then substring(b)", "substring(a FROM 1 FOR 2) then substring(b)"},
        // Firebird has no schemas; a value typed by the user is left as typed
        {"select * from dbo.ss_user as a where rtrim(a.user_name)='waltrimble@dbo.example.com'",
         "select * from ss_user as a where trim(a.user_name)='waltrimble@dbo.example.com'"},
        {"where x='it''s len( top rtrim' and rtrim(y)='a'+b", "where x='it''s len( top rtrim' and trim(y)='a'||b"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PrepareSql(3, QString::fromUtf8(c.in), false), QString::fromUtf8(c.out)) << c.in;
}

TEST(PrepareSql, WebModeTableFunctions)
{
    SessionScope scope;
    Session.xb_web = true;
    Session.enterprise_number = 12;
    Session.web_functions = {QStringLiteral("fn_ss_main_custom")};
    // In web mode, a table with a listed fn_ function becomes that function called with the
    // enterprise number: ss_main_custom gives fn_ss_main_custom(12).
    EXPECT_EQ(PrepareSql(1, QStringLiteral("select * from ss_main_custom as a"), false),
              QStringLiteral("select * from fn_ss_main_custom(12) as a\r"));
    EXPECT_EQ(PrepareSql(1, QStringLiteral("select * from SS_MAIN_CUSTOM"), false),
              QStringLiteral("select * from fn_ss_main_custom(12)\r")) << "at the end of the text, any case";
    // On this path, a dbo.-qualified name and a table listed after a comma are both left alone.
    EXPECT_EQ(PrepareSql(1, QStringLiteral("select * from dbo.ss_main_custom a, ss_main_custom, x"), false),
              QStringLiteral("select * from dbo.ss_main_custom a, ss_main_custom, x\r"));
    EXPECT_EQ(PrepareSql(1, QStringLiteral("delete from ss_main_custom where a=1"), true),
              QStringLiteral("delete from ss_main_custom where a=1\r")) << "statements keep their table names";
    // Firebird: the function takes the table's place; a table named with "dbo." is the table itself.
    EXPECT_EQ(PrepareSql(3, QStringLiteral("select * from ss_main_custom as a join dbo.ss_main_custom as b on 1=1"), false),
              QStringLiteral("select * from fn_ss_main_custom(12) as a join ss_main_custom as b on 1=1"));
}

TEST(PrepareSql, PostgreSqlRewritesTheSqlServerIdioms)
{
    SessionScope scope;
    const int postgreSql = int(kt::contracts::SqlDialect::PostgreSql);
    // top n moves to a limit n at the end of the select it belongs to. For an outer select, that
    // is after a nested subquery's closing parenthesis; for a select inside parentheses, it is
    // before that closing parenthesis; it also goes before a semicolon. Two top selects joined by
    // union all are each wrapped in parentheses with their own limit. top (3) and distinct top are
    // handled, while percent and with ties stay as written.
    const struct {
        const char *in;
        const char *out;
    } cases[] = {
        // the forms the shipped metadata and the client's own queries use
        {" select top 0 * from me_message", " select * from me_message limit 0"},
        {" select top 1 a.order_number ,b.order_type_name from im_order_item as a"
         " left join fm_order_type as b on b.order_type_number=a.order_type_number where a.f_delete=0 and a.order_number=5",
         " select a.order_number ,b.order_type_name from im_order_item as a"
         " left join fm_order_type as b on b.order_type_number=a.order_type_number where a.f_delete=0 and a.order_number=5 limit 1"},
        {" select top 1 x ,b.n from t  as a where a.k=1 and a.order_type_number in ( select distinct order_type_number"
         " from fm_order_backfill as a where backfill_table_name='t')",
         " select x ,b.n from t  as a where a.k=1 and a.order_type_number in ( select distinct order_type_number"
         " from fm_order_backfill as a where backfill_table_name='t') limit 1"},
        {" select * from (select top 10 0 as search_rank, a.material_id from dd_material_master as a where 1=1 "
         " and a.material_id = 'x' order by a.material_id) as a union all select * from (select top 10 1 as search_rank,"
         " a.material_id from dd_material_master as a where 1=1 and a.material_id like '%x%') as a",
         " select * from (select 0 as search_rank, a.material_id from dd_material_master as a where 1=1 "
         " and a.material_id = 'x' order by a.material_id limit 10) as a union all select * from (select 1 as search_rank,"
         " a.material_id from dd_material_master as a where 1=1 and a.material_id like '%x%' limit 10) as a"},
        {" select top 10 0 as r,a.x from t as a where 1=1  and a.x = 'y' union all select top 10 1 as r,a.x from t as a where 1=1 ",
         " (select 0 as r,a.x from t as a where 1=1  and a.x = 'y' limit 10) union all (select 1 as r,a.x from t as a where 1=1 limit 10) "},
        {" select top 10 * from ss_main_custom as a  where employee_number=12 order by item_index",
         " select * from ss_main_custom as a  where employee_number=12 order by item_index limit 10"},
        {"select distinct top (3) a from t; select 1", "select distinct a from t limit 3; select 1"},
        // no such simple form: left for the database to refuse rather than changed in meaning
        {"select top 10 percent a from t", "select top 10 percent a from t"},
        {"select top 5 with ties a from t order by a", "select top 5 with ties a from t order by a"},
        {"select coalesce(material_id,'')+' '+material_name+' '+coalesce(material_1,'')  from dd_material_master where material_number=7",
         "select coalesce(material_id,'')||' '||material_name||' '||coalesce(material_1,'')  from dd_material_master where material_number=7"},
        {" update ss_company set cache_update_datetime=getdate()", " update ss_company set cache_update_datetime=CURRENT_TIMESTAMP"},
        {"INSERT INTO ss_error VALUES (getdate(),1,2,3,'a')", "INSERT INTO ss_error VALUES (CURRENT_TIMESTAMP,1,2,3,'a')"},
        {"where head.order_date < getdate() - 30 and x=1", "where head.order_date < CURRENT_TIMESTAMP - interval '30 day' and x=1"},
        {"values (269, 1, 3, GetDate ( ), 4, 0, 'a + b')", "values (269, 1, 3, CURRENT_TIMESTAMP, 4, 0, 'a + b')"},
        {"select getdate()+1, getdate() - 0.5, getdate() - a.days", "select CURRENT_TIMESTAMP+interval '1 day', CURRENT_TIMESTAMP - interval '0.5 day', CURRENT_TIMESTAMP - a.days"},
        {" select name from dbo.sysobjects where xtype in (N'FN', N'IF')  and left(name,3)='fn_'",
         " select name from sysobjects where xtype in ('FN', 'IF')  and left(name,3)='fn_'"},
        {"where rtrim(a.user_name)='admin'", "where rtrim(a.user_name)='admin'"},
        {"where a.receipt_employee_number = [employee_number]  ", "where a.receipt_employee_number = 12  "},
        {"where round(coalesce(s.quantity, 0) - coalesce(l.quantity, 0), 8) <> 0",
         "where round(cast(coalesce(s.quantity, 0) - coalesce(l.quantity, 0) as numeric), 8) <> 0"},
        {"select round(a, 0), round(a) from t", "select round(cast(a as numeric), 0), round(a) from t"},
        // the other idioms
        {"select isnull(a,0), ISNULL (b, ''), len(c), a is null from t", "select coalesce(a,0), coalesce (b, ''), char_length(c), a is null from t"},
        {"select [order id], a.[x]]y] from [dd vendor] as a", "select \"order id\", a.\"x]y\" from \"dd vendor\" as a"},
        {"select convert(varchar, a.order_date, 120) from t", "select to_char(a.order_date, 'YYYY-MM-DD HH24:MI:SS') from t"},
        {"select convert(varchar(10), getdate(), 120)", "select cast(to_char(CURRENT_TIMESTAMP, 'YYYY-MM-DD HH24:MI:SS') as varchar(10))"},
        {"select convert(int, '5'), convert(datetime, '2024-01-02')", "select cast('5' as int), cast('2024-01-02' as timestamp)"},
        {"select convert(varchar, d, 999)", "select convert(varchar, d, 999)"},
        {"select cast(d as nvarchar), cast(null as nvarchar(50)), cast(e as datetime) from t",
         "select cast(d as varchar), cast(null as varchar(50)), cast(e as timestamp) from t"},
        {"select substring(x,2,3), a||b from t", "select substring(x,2,3), a||b from t"},
        {"select a+b, 1 + 2 from t", "select a+b, 1 + 2 from t"},
        // literals, quoted names and comments stay as they are
        {"select 'getdate() isnull( [x] top 5' + a from t", "select 'getdate() isnull( [x] top 5' || a from t"},
        {"select 'it''s' + \"top 1\" from t -- select top 5 getdate()\nwhere 1=1",
         "select 'it''s' || \"top 1\" from t -- select top 5 getdate()\nwhere 1=1"},
        {"/* select top 1 */ select top 2 a from t -- last\n", "/* select top 1 */ select a from t limit 2 -- last\n"},
        {"select 'unterminated", "select 'unterminated"},
    };
    // + becomes || only where one side is a quoted string, so a+b and 1 + 2 stay. getdate() in any
    // case or spacing becomes CURRENT_TIMESTAMP, and a following number becomes an interval: - 30
    // gives - interval '30 day', while - a.days stays. round(x, n) casts x to numeric only when n
    // is given. isnull becomes coalesce and len becomes char_length. A bracketed name becomes
    // double-quoted, with ]] read as ]. convert with style 120 becomes to_char, other types become
    // a cast, and unknown styles stay. dbo. and N prefixes go, while rtrim, substring and || stay.
    for (const auto &c : cases)
        EXPECT_EQ(PrepareSql(postgreSql, QString::fromUtf8(c.in), false), QString::fromUtf8(c.out)) << c.in;
}

TEST(PrepareSql, PostgreSqlWebModeTableFunctions)
{
    SessionScope scope;
    Session.xb_web = true;
    Session.enterprise_number = 12;
    Session.web_functions = {QStringLiteral("fn_ss_main_custom")};
    const int postgreSql = int(kt::contracts::SqlDialect::PostgreSql);
    const struct {
        const char *in;
        bool noRewrite;
        const char *out;
    } cases[] = {
        {"select top 10 * from ss_main_custom as a", false, "select * from fn_ss_main_custom(12) as a limit 10"},
        {"select * from SS_MAIN_CUSTOM", false, "select * from fn_ss_main_custom(12)"},
        {"select * from\nss_main_custom\nwhere a=1", false, "select * from\nfn_ss_main_custom(12)\nwhere a=1"},
        {"select * from dbo.ss_main_custom a, ss_main_custom, x", false, "select * from ss_main_custom a, ss_main_custom, x"},
        {"select ' ss_main_custom ' from t", false, "select ' ss_main_custom ' from t"},
        {"delete from ss_main_custom where a=1", true, "delete from ss_main_custom where a=1"},
    };
    // Compared with the SQL Server path, the function swap here also works after a newline
    // following from. It drops dbo., so the qualified name becomes the plain table, and it
    // combines with top becoming limit. A name inside a literal is left alone, and the delete case
    // passes true as the third argument and keeps its table.
    for (const auto &c : cases)
        EXPECT_EQ(PrepareSql(postgreSql, QString::fromUtf8(c.in), c.noRewrite), QString::fromUtf8(c.out)) << c.in;
}
