// Compile and run-time errors: each carries line, column and the token it
// is near, and none escapes to the host.

#include "scriptrunner.h"

#include <gtest/gtest.h>

namespace {

// One expected failure. atCompile says whether compile() or run() must fail, and column 0 skips
// the column check. A null source makes the loop build a generated script, and a null near skips
// the token check.
struct ErrorCase {
    const char *name;
    const char *source;
    bool atCompile;
    int line, column;
    const char *messagePart;
    const char *near;
};

} // namespace

TEST(Errors, CarryPositionMessageAndToken)
{
    const ErrorCase cases[] = {
        {"missing then", "var x: Integer;\nbegin\n  if x = 1 WriteLn(x);\nend.", true, 3, 12, "'then' expected", "WriteLn"},
        {"missing semicolon", "begin\n  WriteLn(1)\n  WriteLn(2)\nend.", true, 3, 3, "';' expected", "WriteLn"},
        {"unterminated string", "begin\n  WriteLn('abc);\nend.", true, 2, 11, "Unterminated string", "'"},
        {"unterminated comment", "begin { never closed\nend.", true, 1, 7, "Unterminated comment", "{"},
        {"illegal character", "x := 1 ? 2;", true, 1, 8, "Illegal character", "?"},
        {"undeclared identifier", "begin\n  y := 5;\nend.", true, 2, 3, "Undeclared identifier: 'y'", "y"},
        {"type mismatch", "var i: Integer;\nbegin\n  i := 'text';\nend.", true, 3, 3, "Incompatible types: 'Integer' and 'String'", "i"},
        {"real into integer", "var i: Integer; begin i := 2.5 end.", true, 1, 23, "Incompatible types: 'Integer' and 'Double'", "i"},
        {"operator on wrong types", "var b: Boolean; begin b := True + 1 end.", true, 1, 33, "Operator not applicable", "+"},
        {"unregistered function", "result := XNoSuchThing('a', 1);", true, 1, 11, "Undeclared identifier: 'XNoSuchThing'", "XNoSuchThing"},
        {"break outside a loop", "begin break end.", true, 1, 7, "BREAK or CONTINUE outside of loop", "break"},
        {"too many arguments", "function F(a: Integer): Integer; begin Result := a end; begin result := F(1, 2) end.", true, 1, 73, "Too many actual parameters", "F"},
        {"nested routine outside its routine", "procedure P;\n  procedure Inner; begin end;\nbegin Inner end;\nbegin\n  Inner;\nend.", true, 5, 3, "Undeclared identifier: 'Inner'", "Inner"},
        {"nested routine before its declaration", "procedure P;\n  procedure A; begin B end;\n  procedure B; begin end;\nbegin A end;\nbegin P end.", true, 2, 22, "Undeclared identifier: 'B'", "B"},
        {"nested forward without a body", "procedure P;\n  procedure A; forward;\nbegin end;\nbegin P end.", true, 2, 13, "Unsatisfied forward or external declaration: 'A'", "A"},
        {"outer local as loop counter", "function F: Integer;\nvar i: Integer;\n  procedure P; begin for i := 1 to 2 do end;\nbegin P; Result := i end;\nbegin F end.", true, 3, 26, "Illegal counter variable", "i"},
        {"nesting too deep", nullptr, true, 1, 0, "Nesting too deep", nullptr},
        {"expression too long", nullptr, true, 1, 0, "Expression too complex", nullptr},
        {"string too long", "var s: string; begin SetLength(s, 1000000000000) end.", false, 1, 22, "Out of memory", "SetLength"},
        {"integer division by zero", "var a, b: Integer;\nbegin\n  b := 0;\n  a := 10 div b;\nend.", false, 4, 11, "Division by zero", "div"},
        {"real division by zero", "var d: Double; begin d := 0; d := 1 / d end.", false, 1, 37, "Division by zero", "/"},
        {"constant division by zero", "const Z = 1 div 0; begin end.", true, 1, 13, "Division by zero", "div"},
        {"raised exception", "begin\n  raise Exception.Create('custom failure');\nend.", false, 2, 3, "custom failure", "raise"},
        {"index out of range", "var a: array[1..3] of Integer; begin a[4] := 1 end.", false, 1, 40, "Index out of range (4)", "4"},
        {"variant conversion of Null", "var v: Variant; i: Integer;\nbegin\n  v := Null;\n  i := v;\nend.", false, 4, 3, "Could not convert variant of type (Null) into type (Int64)", "i"},
        {"bad StrToInt", "var i: Integer; begin\ni := StrToInt('12x') end.", false, 2, 6, "'12x' is not a valid integer value", "StrToInt"},
    };
    // Every case gets its own engine through runScript, so one failure cannot affect the next
    // case.
    for (const ErrorCase &c : cases) {
        QString source = QString::fromUtf8(c.source ? c.source : "");
        if (!c.source && c.messagePart[0] == 'N')
            source = QStringLiteral("x := ") + QString(300, QLatin1Char('(')) + QStringLiteral("1") + QString(300, QLatin1Char(')')) + QStringLiteral(";");
        else if (!c.source)
            source = QStringLiteral("result := 1") + QStringLiteral(" + 1").repeated(5000) + QStringLiteral(";");
        const ScriptRun r = runScript(source);
        // compiled must be the opposite of atCompile. A compile-time case must fail to compile,
        // and a run-time case must compile and then fail while running.
        EXPECT_EQ(r.compiled, !c.atCompile) << c.name << ": " << qPrintable(r.error.toString());
        EXPECT_FALSE(r.ran) << c.name;
        EXPECT_EQ(r.error.line, c.line) << c.name << ": " << qPrintable(r.error.toString());
        // A column of 0 in the table means the column is not compared.
        if (c.column) {
            EXPECT_EQ(r.error.column, c.column) << c.name << ": " << qPrintable(r.error.toString());
        }
        // Only part of the message has to match, so extra detail around the expected words does
        // not fail the case.
        EXPECT_TRUE(r.error.message.contains(QString::fromUtf8(c.messagePart))) << c.name << ": " << qPrintable(r.error.toString());
        if (c.near) {
            EXPECT_EQ(r.error.near, QString::fromUtf8(c.near)) << c.name << ": " << qPrintable(r.error.toString());
        }
        // The printed form must begin with the line number and a colon, for example '4:' for the
        // integer division case.
        EXPECT_TRUE(r.error.toString().startsWith(QStringLiteral("%1:").arg(c.line))) << c.name;
    }
}

// Each script would loop or recurse forever; the engine must stop it with an error that has a
// message and a line, and without any output.
TEST(Errors, RunawayLoopsAndRecursionAreStopped)
{
    struct {
        const char *source;
        const char *messagePart;
    } const cases[] = {
        {"while True do ;", "step limit"},
        {"var i: Integer; begin i := 0; repeat Inc(i) until False end.", "step limit"},
        // A script cannot swallow the stop with try … except.
        {"while True do try while True do ; except WriteLn('swallowed') end;", "step limit"},
        {"procedure R; begin R end; begin R end.", "nested too deeply"},
    };
    for (const auto &c : cases) {
        // 200000 is passed in place of the default step limit for these runaway scripts.
        const ScriptRun r = runScript(QString::fromUtf8(c.source), 200000);
        EXPECT_TRUE(r.compiled) << c.source;
        EXPECT_FALSE(r.ran) << c.source;
        EXPECT_TRUE(r.error.message.contains(QString::fromUtf8(c.messagePart))) << c.source << " -> " << qPrintable(r.error.toString());
        EXPECT_GT(r.error.line, 0) << c.source;
        // Output must stay empty, which shows the WriteLn in the third case's except handler never
        // ran, so the stop cannot be caught.
        EXPECT_TRUE(r.output.isEmpty()) << c.source;
    }
}

// A host function throws either the engine's RuntimeError or a plain std::runtime_error. Both must
// turn into a failed run that keeps the thrown text and points at the call.
TEST(Errors, HostExceptionsBecomeScriptErrors)
{
    kt::script::Engine engine;
    // The throw is chosen by the first argument: 1 throws RuntimeError, and any other value throws
    // std::runtime_error.
    engine.addFunction(QStringLiteral("function Fail(kind: integer): integer"), [](const QString &, std::span<const QVariant> a) -> QVariant {
        if (a[0].toInt() == 1)
            throw kt::script::RuntimeError(QStringLiteral("host refused"));
        throw std::runtime_error("std failure");
    });
    engine.addVariable(QStringLiteral("result"));
    for (int kind : {1, 2}) {
        ASSERT_TRUE(engine.compile(QStringLiteral("begin\n  result := Fail(%1);\nend.").arg(kind)));
        EXPECT_FALSE(engine.run());
        EXPECT_EQ(engine.error().line, 2);
        EXPECT_EQ(engine.error().column, 13);
        EXPECT_EQ(engine.error().message, kind == 1 ? QStringLiteral("host refused") : QStringLiteral("std failure"));
    }
    // The error can be handled by the script like any other.
    ASSERT_TRUE(engine.compile(QStringLiteral("try result := Fail(1) except on E: Exception do result := E.Message end;")));
    ASSERT_TRUE(engine.run()) << qPrintable(engine.error().toString());
    EXPECT_EQ(engine.variable(QStringLiteral("result")).toString(), QStringLiteral("host refused"));
}
