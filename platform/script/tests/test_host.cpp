// The host side: routines registered by their declaration text, variables,
// constants, the result variable, compile once / run many, clearing.

#include "platform/script/engine.h"
#include "platform/script/formatting.h"
#include "platform/script/variant.h"

#include <gtest/gtest.h>

using kt::script::Engine;

namespace {

// One recorded host call: the name handed to the callback and a copy of its arguments.
struct Call {
    QString name;
    QVariantList args;
};

// Records every call and answers with a value chosen per test.
struct Recorder {
    // calls grows by one for each invocation, in call order.
    std::vector<Call> calls;
    // answer is read at call time, so a test can change it between runs.
    QVariant answer;
    kt::script::HostFunction callback()
    {
        // The lambda captures this, so the Recorder must still be alive whenever the engine
        // invokes the callback.
        return [this](const QString &name, std::span<const QVariant> args) {
            // args is a span over the engine's values, so they are copied into a QVariantList to
            // outlive the call.
            calls.push_back({name, QVariantList(args.begin(), args.end())});
            return answer;
        };
    }
};

} // namespace

// Each declaration is registered in a new engine and called once. The arguments the host receives,
// with defaults filled in, are compared by text and by null-ness; for example, XAppend('t')
// arrives as ('t', 0).
TEST(Host, DeclarationsAreReadLeniently)
{
    struct {
        const char *declaration;
        const char *call;
        QVariantList expected;
    } const cases[] = {
        // A comma after a type separates groups as a semicolon would.
        {"procedure        XAppend(s_table:string,i_flag: integer=0)", "XAppend('t')", {QStringLiteral("t"), 0}},
        {"procedure        XAppend(s_table:string,i_flag: integer=0)", "XAppend('t', 2)", {QStringLiteral("t"), 2}},
        {"function     XFieldAsVar(s_table,s_field:string;i_flag:integer=0;b_sql_quotation_marks:boolean=false): Variant",
         "result := XFieldAsVar('a', 'b')", {QStringLiteral("a"), QStringLiteral("b"), 0, false}},
        {"function  XEncrypKey(Src:String;Key:String='pebblestorm'):string;", "result := XEncrypKey('x')",
         {QStringLiteral("x"), QStringLiteral("pebblestorm")}},
        {"function  F(a: integer = -5; b: double = 2.5; c: string = 'q''s')", "result := F", {-5, 2.5, QStringLiteral("q's")}},
        {"function  G(a: integer = KDEFAULT)", "result := G()", {77}},
        {"function  XReplacestring(const s, oldpattern, newpattern:string):string;", "result := XReplacestring('a', 'b', 'c')",
         {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}},
        {"procedure XFunction(s_function_name:string;v_1,v_2,v_3,v_4,v_5:variant):variant;", "XFunction('f', 1, 'x', Null, 2.5, True)",
         {QStringLiteral("f"), 1, QStringLiteral("x"), QVariant::fromValue(nullptr), 2.5, true}},
    };
    for (const auto &c : cases) {
        Engine engine;
        Recorder host;
        host.answer = 9;
        // kDefault is registered while the declaration says KDEFAULT, so G() receiving 77 shows
        // that constant names in defaults are matched without regard to case.
        engine.addConstant(QStringLiteral("kDefault"), 77);
        engine.addVariable(QStringLiteral("result"), 0);
        ASSERT_TRUE(engine.addFunction(QString::fromUtf8(c.declaration), host.callback())) << qPrintable(engine.error().toString());
        ASSERT_TRUE(engine.execute(QString::fromUtf8(c.call))) << c.call << ": " << qPrintable(engine.error().toString());
        ASSERT_EQ(host.calls.size(), 1u) << c.call;
        // The expected name is the last space-separated word before '(' in upper case. For
        // example, 'procedure        XAppend(...' gives 'XAPPEND', the form the host receives.
        const QString name = QString::fromUtf8(c.declaration).section(QLatin1Char('('), 0, 0).section(QLatin1Char(' '), -1).toUpper();
        EXPECT_EQ(host.calls[0].name, name);
        ASSERT_EQ(host.calls[0].args.size(), c.expected.size()) << c.call;
        for (qsizetype k = 0; k < c.expected.size(); ++k) {
            // isNull is compared as well as the text, so the Null argument is told apart from an
            // empty string.
            EXPECT_EQ(host.calls[0].args[k].toString(), c.expected[k].toString()) << c.call << " argument " << k;
            EXPECT_EQ(host.calls[0].args[k].isNull(), c.expected[k].isNull()) << c.call << " argument " << k;
        }
    }
}

// The host answers with one type and the engine converts it to the declared result. '41' from
// AsInt becomes 41, so AsInt + 1 is 42, and 7 from AsText becomes '7', giving '7!'. AsAny has no
// result type, so the QDateTime reaches FormatDateTime unchanged.
TEST(Host, ResultsAreConvertedToTheDeclaredType)
{
    Engine engine;
    Recorder host;
    engine.addVariable(QStringLiteral("result"), 0);
    engine.addFunction(QStringLiteral("function AsInt: integer"), host.callback());
    engine.addFunction(QStringLiteral("function AsText: string"), host.callback());
    engine.addFunction(QStringLiteral("function AsAny"), host.callback());   // no result type: Variant
    host.answer = QStringLiteral("41");
    ASSERT_TRUE(engine.execute(QStringLiteral("result := AsInt + 1;"))) << qPrintable(engine.error().toString());
    EXPECT_EQ(engine.variable(QStringLiteral("result")).toLongLong(), 42);
    host.answer = 7;
    ASSERT_TRUE(engine.execute(QStringLiteral("result := AsText + '!';")));
    EXPECT_EQ(engine.variable(QStringLiteral("result")).toString(), QStringLiteral("7!"));
    host.answer = QDateTime(QDate(2013, 5, 7), QTime(14, 3, 9));
    ASSERT_TRUE(engine.execute(QStringLiteral("result := FormatDateTime('yyyy-mm-dd hh:nn:ss', AsAny);")));
    EXPECT_EQ(engine.variable(QStringLiteral("result")).toString(), QStringLiteral("2013-05-07 14:03:09"));
}

// The default kLevel is resolved against each engine's own constant. Calling Level with no
// arguments therefore sends 1 in the first engine and 2 in the second.
TEST(Host, ConstantDefaultsFollowEachEnginesConstants)
{
    // The same declaration text in two engines whose constant differs.
    for (int value : {1, 2}) {
        Engine engine;
        Recorder host;
        engine.addConstant(QStringLiteral("kLevel"), value);
        ASSERT_TRUE(engine.addFunction(QStringLiteral("procedure Level(a: integer = kLevel)"), host.callback()));
        ASSERT_TRUE(engine.execute(QStringLiteral("Level;")));
        ASSERT_EQ(host.calls.size(), 1u);
        EXPECT_EQ(host.calls[0].args.at(0).toInt(), value);
    }
}

// Each declaration is wrong in one way: no name, an unknown type, an unknown constant default, a
// parameter without a default after one with a default, an unclosed list, or text that is not a
// declaration. addFunction must return false and set an error.
TEST(Host, BadDeclarationsAreRefusedWithAnError)
{
    const char *bad[] = {
        "function (a: integer)",
        "function F(a: nosuchtype)",
        "function F(a: integer = UNKNOWNCONST)",
        "function F(a: integer = 1; b: integer)",
        "function F(a: integer",
        "begin end",
    };
    for (const char *declaration : bad) {
        Engine engine;
        EXPECT_FALSE(engine.addFunction(QString::fromUtf8(declaration), Recorder().callback())) << declaration;
        EXPECT_TRUE(engine.error().isSet()) << declaration;
    }
}

// Host variables keep their values across runs of one compiled script, but script variables are
// reset. local is therefore 1 on every run, and result is 100 plus the running counter.
TEST(Host, ResultVariableCompileOnceRunMany)
{
    Engine engine;
    Recorder host;
    engine.addVariable(QStringLiteral("result"), 0);
    engine.addVariable(QStringLiteral("counter"), 10);
    engine.addFunction(QStringLiteral("function Next: integer"), host.callback());
    ASSERT_TRUE(engine.compile(QStringLiteral("var local: Integer; begin local := local + 1; counter := counter + Next; result := local * 100 + counter end.")));
    // compile() does not execute the body, so result still holds the 0 it was registered with.
    EXPECT_EQ(engine.variable(QStringLiteral("result")).toInt(), 0);   // initial value
    // counter grows by the run number each time (10+1, then 11+2, then 13+3), so after run n it is
    // 10 + n(n+1)/2. Run 3 gives result 100 + 16 = 116.
    for (int run = 1; run <= 3; ++run) {
        host.answer = run;
        ASSERT_TRUE(engine.run());
        // Script variables start afresh on every run; host variables keep their value.
        EXPECT_EQ(engine.variable(QStringLiteral("RESULT")).toInt(), 100 + 10 + run * (run + 1) / 2) << run;
    }
    // Next was called exactly once per run.
    EXPECT_EQ(host.calls.size(), 3u);
    // setVariable changes the host value without recompiling. With answer still 3, counter becomes
    // 0 + 3 and result becomes 103.
    engine.setVariable(QStringLiteral("counter"), 0);
    ASSERT_TRUE(engine.run());
    EXPECT_EQ(engine.variable(QStringLiteral("result")).toInt(), 100 + 3);
}

// clear() drops the compiled script and every registration, including result and One. Compiling
// the same text then fails with a message naming 'result'. After result is added again, a script
// that does not use One runs normally.
TEST(Host, ClearForgetsScriptAndRegistrations)
{
    Engine engine;
    engine.addVariable(QStringLiteral("result"), 0);
    engine.addFunction(QStringLiteral("function One: integer"), [](const QString &, std::span<const QVariant>) { return QVariant(1); });
    ASSERT_TRUE(engine.execute(QStringLiteral("result := One;")));
    engine.clear();
    EXPECT_FALSE(engine.isCompiled());
    // run() with nothing compiled must fail.
    EXPECT_FALSE(engine.run());
    EXPECT_FALSE(engine.compile(QStringLiteral("result := One;")));
    EXPECT_TRUE(engine.error().message.contains(QLatin1String("'result'"))) << qPrintable(engine.error().toString());
    engine.addVariable(QStringLiteral("result"), 5);
    ASSERT_TRUE(engine.execute(QStringLiteral("result := result * 2;")));
    EXPECT_EQ(engine.variable(QStringLiteral("result")).toInt(), 10);
}

// Real and text constants, ShowMessage routed to the message handler, and a fixed clock make Now
// and Date predictable. 0.5 * 3 shows as 1.5, and IncMonth of May 2013 by 8 lands in January 2014,
// so YearOf gives 2014.
TEST(Host, ConstantsMessagesAndClock)
{
    Engine engine;
    QStringList shown;
    engine.addVariable(QStringLiteral("result"));
    engine.addConstant(QStringLiteral("Rate"), 0.5);
    engine.addConstant(QStringLiteral("Company"), QStringLiteral("青禾"));
    engine.setMessageHandler([&shown](const QString &text) { shown << text; });
    // The clock carries 125 milliseconds, which the zzz field prints.
    engine.setClock([] { return QDateTime(QDate(2013, 5, 7), QTime(14, 3, 9, 125)); });
    ASSERT_TRUE(engine.execute(QStringLiteral(
        "ShowMessage(Company + ' ' + FloatToStr(Rate * 3));\n"
        "result := FormatDateTime('yyyymmddhhnnsszzz', Now) + ' ' + DateToStr(Date) + ' ' + IntToStr(YearOf(IncMonth(Now, 8)));")))
        << qPrintable(engine.error().toString());
    EXPECT_EQ(shown, QStringList{QStringLiteral("青禾 1.5")});
    EXPECT_EQ(engine.variable(QStringLiteral("result")).toString(), QStringLiteral("20130507140309125 2013-05-07 2014"));
}

// The {#replace_all_return#} marker lets a string literal cross line ends, each CRLF or LF
// becoming one space. For example, 'select a\r\nfrom t\nwhere x' turns into 'select a from t where
// x'.
TEST(Host, LineBreakMarkerJoinsLines)
{
    Engine engine;
    engine.addVariable(QStringLiteral("result"));
    const QString multiLine = QStringLiteral("{#replace_all_return#}\r\nresult := 'select a\r\nfrom t\nwhere x';");
    ASSERT_TRUE(engine.execute(multiLine)) << qPrintable(engine.error().toString());
    EXPECT_EQ(engine.variable(QStringLiteral("result")).toString(), QStringLiteral("select a from t where x"));
    // Without the marker a text may not run over a line end.
    QString plain = multiLine;
    plain.remove(QStringLiteral("{#replace_all_return#}"));
    EXPECT_FALSE(engine.compile(plain));
    EXPECT_TRUE(engine.error().message.contains(QLatin1String("Unterminated string")));
    EXPECT_EQ(engine.error().line, 2);
}
