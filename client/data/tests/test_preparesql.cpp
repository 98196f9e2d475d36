#include "client/data/preparesql.h"
#include "client/foundation/session.h"

#include <gtest/gtest.h>

using namespace kt::data;
using kt::foundation::Session;

namespace {
struct SessionScope {
    SessionScope()
    {
        Session.company_number = 3;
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
    EXPECT_EQ(PrepareSql(1, QStringLiteral("select * from ss_main where role_number=[role_number]"), false),
              QStringLiteral("select * from ss_main where role_number=5\r"));
    EXPECT_EQ(PrepareSql(2, QStringLiteral("[company_number],[employee_number],[role_number] a||b"), false),
              QStringLiteral("3,12,5 a+b\r"));
}

TEST(PrepareSql, FirebirdRewrites)
{
    SessionScope scope;
    FirebirdCaptionAliases = firebirdCaptions();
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
    EXPECT_EQ(PrepareSql(1, QStringLiteral("select * from ss_main_custom as a"), false),
              QStringLiteral("select * from fn_ss_main_custom(12) as a\r"));
    EXPECT_EQ(PrepareSql(1, QStringLiteral("select * from SS_MAIN_CUSTOM"), false),
              QStringLiteral("select * from fn_ss_main_custom(12)\r")) << "at the end of the text, any case";
    EXPECT_EQ(PrepareSql(1, QStringLiteral("select * from dbo.ss_main_custom a, ss_main_custom, x"), false),
              QStringLiteral("select * from dbo.ss_main_custom a, ss_main_custom, x\r"));
    EXPECT_EQ(PrepareSql(1, QStringLiteral("delete from ss_main_custom where a=1"), true),
              QStringLiteral("delete from ss_main_custom where a=1\r")) << "statements keep their table names";
}
