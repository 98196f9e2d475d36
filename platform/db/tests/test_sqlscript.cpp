#include "platform/db/sqlscript.h"

#include <gtest/gtest.h>

using kt::db::splitSqlScript;

TEST(SqlScript, SplitsAtTerminatorsOutsideQuotesAndComments)
{
    const struct {
        const char *script;
        QStringList statements;
    } cases[] = {
        {"", {}},
        {" ; ;\n ", {}},
        {"select 1", {"select 1"}},
        {"a;b;", {"a", "b"}},
        {"insert into t values ('x;y'); b", {"insert into t values ('x;y')", "b"}},
        {"insert into t values ('it''s;'); b", {"insert into t values ('it''s;')", "b"}},
        {"select \"a;b\" from t; c", {"select \"a;b\" from t", "c"}},
        {"a -- comment; not a split\n; b", {"a -- comment; not a split", "b"}},
        {"a /* x; y */ ; b", {"a /* x; y */", "b"}},
        {"-- only a comment\n;", {}},
        {"-- what follows\n/* and why */ insert into t values (1);\n-- next\nb", {"insert into t values (1)", "b"}},
        {"SET TERM ^ ;\ncreate procedure p as begin x; y; end^\nSET TERM ; ^\nselect 1;",
         {"create procedure p as begin x; y; end", "select 1"}},
        {"update t set a='unterminated", {"update t set a='unterminated"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(splitSqlScript(QString::fromUtf8(c.script)), c.statements) << c.script;
}
