/*
 * Tests the formula library through FormulaEvaluator with the recording host. They check that
 * window-free functions never reach the host, that window functions are forwarded with their
 * declared defaults, and that script errors and messages go to the host. They also check how the
 * evaluator's shared engine and numbered compiled slots report failures, keep compiled scripts and
 * allow nested evaluation.
 */
#include "fakeformulahost.h"

#include "client/formula/formulaevaluator.h"
#include "client/formula/formulafunctions.h"
#include "common/cipher/passwordcipher.h"
#include "platform/script/engine.h"

#include <gtest/gtest.h>

using namespace kt::formula;

namespace {

// A new evaluator each time, so every formula runs on a fresh shared engine.
QVariant evaluate(FakeFormulaHost &host, const QString &formula)
{
    FormulaEvaluator evaluator(host);
    return evaluator.evaluateShared(formula);
}

} // namespace

TEST(FormulaLibrary, EveryDeclarationRegisters)
{
    FakeFormulaHost host;
    FormulaLibrary library(host);
    kt::script::Engine engine;
    EXPECT_TRUE(library.install(engine)) << qPrintable(engine.error().toString());
    // Pins the size of the declaration list; adding or removing a declaration must update this
    // count.
    EXPECT_EQ(FormulaLibrary::declarations().size(), 49);
    // The lenient forms: a comma between groups, a procedure with a result type.
    EXPECT_TRUE(engine.compile(QStringLiteral("XAppend('t', 1); XDelete('t'); result := XFunction('x', 1, 2, 3, 4, 5) + XPrintf('m');")))
        << qPrintable(engine.error().toString());
}

TEST(FormulaLibrary, WindowFreeFunctions)
{
    // The rounding cases show ties to even, with 2.5 and -2.5 going to 2 and -2. A negative digit
    // rounds to decimals (0.125 at -2 gives 0.12), and a positive one to tens and hundreds (1250
    // at 2 gives 1200).
    struct {
        const char *formula;
        QVariant value;
    } const cases[] = {
        {"result := XCeil(2.1)", 3.0},
        {"result := XCeil(-2.1)", -2.0},
        {"result := XRoundTo(2.5, 0)", 2.0},
        {"result := XRoundTo(3.5, 0)", 4.0},
        {"result := XRoundTo(0.125, -2)", 0.12},
        {"result := XRoundTo(1.2345, -3)", 1.234},
        {"result := XRoundTo(1250, 2)", 1200.0},
        {"result := XRoundTo(-2.5, 0)", -2.0},
        {"result := XCurrencyCN(100.05)", QStringLiteral("壹佰元零伍分")},
        {"result := XCurrencyCN(-5)", QStringLiteral("负伍元整")},
        {"result := XChnToPy('青禾ERP企业2013')", QStringLiteral("qherpqy2013")},
        {"result := XReplacestring('Select a FROM t from', 'from', 'X')", QStringLiteral("Select a X t X")},
        {"result := XFormatDateTime(1)", QStringLiteral("2013-05-07 14:03:09")},
        {"result := XFormatDateTime(2)", QString()},
        {"result := XUncrypKey(XEncrypKey('secret'))", QStringLiteral("secret")},
        {"result := XUncrypKey(XEncrypKey('secret', 'k2'), 'k2')", QStringLiteral("secret")},
        {"result := XFunction('isnumeric', '12.5', 0, 0, 0, 0)", 1},
        {"result := XFunction('isnumeric', ' -3e2 ', 0, 0, 0, 0)", 1},
        {"result := XFunction('isnumeric', 'abc', 0, 0, 0, 0)", -1},
        {"result := XFunction('isnumeric', '', 0, 0, 0, 0)", -1},
        {"result := XFunction('isnumeric', Null, 0, 0, 0, 0)", -1},
        {"result := XFunction('isnumeric', 42, 0, 0, 0, 0)", 1},
        {"result := XScript('result := 6 * 7;')", 42},
        {"result := XFunction('check_script', 'result := 1;', False, 0, 0, 0)", 1},
    };
    for (const auto &c : cases) {
        // A fresh host per case, so an empty call list proves the function was answered without
        // the window.
        FakeFormulaHost host;
        const QVariant value = evaluate(host, QString::fromUtf8(c.formula));
        // Comparing as strings lets the double 3.0 match however the script returns it.
        EXPECT_EQ(value.toString(), c.value.toString()) << c.formula;
        EXPECT_TRUE(host.failures.isEmpty()) << c.formula << ": " << qPrintable(host.failures.join(QLatin1Char(';')));
        EXPECT_TRUE(host.calls.empty()) << c.formula;
    }
}

TEST(FormulaLibrary, EncryptionUsesThePasswordCipherAndItsDefaultKey)
{
    FakeFormulaHost host;
    const QString cipher = evaluate(host, QStringLiteral("result := XEncrypKey('abc123');")).toString();
    EXPECT_EQ(cipher.size(), 14);
    // Decrypting under the declared default key shows that the script's default and the cipher
    // agree.
    EXPECT_EQ(kt::cipher::Decrypt(cipher, QStringLiteral("pebblestorm")), QStringLiteral("abc123"));
    // Malformed cipher text fails the formula instead of crashing.
    EXPECT_EQ(evaluate(host, QStringLiteral("result := XUncrypKey('zz');")).toInt(), -1);
    ASSERT_EQ(host.failures.size(), 1);
    // A cipher error during the run is reported with the shared engine's run-failure prefix.
    EXPECT_TRUE(host.failures[0].startsWith(QLatin1String("makeFormula5 |"))) << qPrintable(host.failures[0]);
}

TEST(FormulaLibrary, ScriptErrorsShowTheScriptErrorBox)
{
    for (const char *script : {"result := ;", "raise Exception.Create('no');"}) {
        FakeFormulaHost host;
        // Single quotes are doubled so that the script fits inside a script string literal.
        const QString formula = QStringLiteral("result := XScript('%1');").arg(QString::fromUtf8(script).replace(QLatin1Char('\''), QLatin1String("''")));
        EXPECT_EQ(evaluate(host, formula).toInt(), -1) << script;
        ASSERT_EQ(host.messages.size(), 1) << script;
        // Both a compile error and a raised exception produce the box with the script-error
        // caption.
        EXPECT_TRUE(host.messages[0].startsWith(QStringLiteral("脚本错误|1:"))) << qPrintable(host.messages[0]);
    }
    // check_script: silent on request, −1 either way.
    FakeFormulaHost host;
    // With silent true, the failed check shows nothing and still returns -1.
    EXPECT_EQ(evaluate(host, QStringLiteral("result := XFunction('check_script', 'x :=', True, 0, 0, 0);")).toInt(), -1);
    EXPECT_TRUE(host.messages.isEmpty());
}

TEST(FormulaLibrary, WindowFunctionsAreForwardedWithDefaults)
{
    FakeFormulaHost host;
    host.answer = QStringLiteral("O'Brien");
    const QVariant value = evaluate(host, QStringLiteral(
        "XAppend('detail');\n"
        "XSetValue('detail', 'qty', 5);\n"
        "result := XFieldAsVar('detail', 'name');\n"
        "XFunction('afterscroll', 'detail', Null, Null, Null, Null);"));
    EXPECT_EQ(value.toString(), QStringLiteral("O'Brien"));
    ASSERT_EQ(host.calls.size(), 4u);
    EXPECT_EQ(host.calls[0].name, QStringLiteral("XAPPEND"));
    // XAppend called with one argument arrives with its default 0 filled in.
    EXPECT_EQ(host.calls[0].args, (QVariantList{QStringLiteral("detail"), 0}));
    EXPECT_EQ(host.calls[1].name, QStringLiteral("XSETVALUE"));
    EXPECT_EQ(host.calls[1].args.mid(0, 2), (QVariantList{QStringLiteral("detail"), QStringLiteral("qty")}));
    EXPECT_EQ(host.calls[1].args[2].toInt(), 5);
    EXPECT_EQ(host.calls[1].args[3].toInt(), 0);
    // XFieldAsVar arrives with both defaults, 0 and false.
    EXPECT_EQ(host.calls[2].args, (QVariantList{QStringLiteral("detail"), QStringLiteral("name"), 0, false}));
    EXPECT_EQ(host.calls[3].name, QStringLiteral("XFUNCTION"));
    EXPECT_EQ(host.calls[3].args[0].toString(), QStringLiteral("afterscroll"));
}

TEST(FormulaLibrary, MessagesGoThroughTheHost)
{
    FakeFormulaHost host;
    host.button = 2;
    // ShowMessage goes through the engine's message handler. Each XPrintf returns the preset
    // button 2, so the sum is 4.
    EXPECT_EQ(evaluate(host, QStringLiteral("ShowMessage('hi'); result := XPrintf('sure?', 'Ask', 1) + XPrintf('plain');")).toInt(), 4);
    EXPECT_EQ(host.messages, (QStringList{QStringLiteral("|hi|0"), QStringLiteral("Ask|sure?|1"), QStringLiteral("|plain|0")}));
}

TEST(FormulaEvaluator, SharedEngineResultsAndFailures)
{
    FakeFormulaHost host;
    FormulaEvaluator evaluator(host);
    // A before-save formula refuses with −1 and lets the save go on with 0.
    EXPECT_EQ(evaluator.evaluateShared(QStringLiteral("if 1 > 0 then result := -1;")).toInt(), -1);
    EXPECT_EQ(evaluator.evaluateShared(QStringLiteral("result := 0;")).toInt(), 0);
    // An empty formula yields 0 without recording a failure.
    EXPECT_EQ(evaluator.evaluateShared(QStringLiteral("")).toInt(), 0);
    EXPECT_TRUE(host.failures.isEmpty());
    // A formula with the marker, written over several lines, runs as one line.
    EXPECT_EQ(evaluator.evaluateShared(QStringLiteral("{#replace_all_return#}result := 'select *\r\nfrom t';")).toString(),
              QStringLiteral("select * from t"));
    EXPECT_EQ(evaluator.evaluateShared(QStringLiteral("result := 'select *\r\nfrom t';")).toInt(), -1);
    // A division by zero at run time gives -1 under the prefix makeFormula5.
    EXPECT_EQ(evaluator.evaluateShared(QStringLiteral("result := 1 div (result - result);")).toInt(), -1);
    ASSERT_EQ(host.failures.size(), 2);
    EXPECT_TRUE(host.failures[0].startsWith(QLatin1String("makeFormula4 |1:"))) << qPrintable(host.failures[0]);
    EXPECT_TRUE(host.failures[1].startsWith(QLatin1String("makeFormula5 |1:"))) << qPrintable(host.failures[1]);
}

TEST(FormulaEvaluator, ComponentEnginesCompileOnce)
{
    FakeFormulaHost host;
    FormulaEvaluator evaluator(host);
    host.answer = 3;
    const QString formula = QStringLiteral("result := result + XFieldAsInt('t', 'n');");
    EXPECT_FALSE(evaluator.isCompiled(4));
    // The first evaluation compiles slot 4 and starts result at 0, so 0 + 3 = 3. The next one
    // ignores the new text and gives 0 + 5 = 5, which shows that result is reset on each run.
    EXPECT_EQ(evaluator.evaluateCompiled(4, formula).toInt(), 3);
    EXPECT_TRUE(evaluator.isCompiled(4));
    host.answer = 5;
    // Later evaluations run the compiled script (a new text is not read) from result 0.
    EXPECT_EQ(evaluator.evaluateCompiled(4, QStringLiteral("this is not compiled again")).toInt(), 5);
    EXPECT_TRUE(host.failures.isEmpty());

    // A compile failure leaves the slot uncompiled and is recorded under the prefix makeFormula2.
    EXPECT_EQ(evaluator.evaluateCompiled(5, QStringLiteral("result := ;")).toInt(), -1);
    EXPECT_FALSE(evaluator.isCompiled(5));
    const QString failing = QStringLiteral("if XFieldAsInt('t', 'n') = 0 then raise Exception.Create('zero'); result := 1;");
    host.answer = 0;
    // The first run of slot 6 both compiles and fails (makeFormula3); the second reruns the
    // compiled script and fails under makeFormula1. Once the host answers 1, the same script gives
    // 1.
    EXPECT_EQ(evaluator.evaluateCompiled(6, failing).toInt(), -1);
    EXPECT_EQ(evaluator.evaluateCompiled(6, failing).toInt(), -1);
    host.answer = 1;
    EXPECT_EQ(evaluator.evaluateCompiled(6, failing).toInt(), 1);
    ASSERT_EQ(host.failures.size(), 3);
    EXPECT_TRUE(host.failures[0].startsWith(QLatin1String("makeFormula2 |")));
    EXPECT_TRUE(host.failures[1].startsWith(QLatin1String("makeFormula3 |1:")));
    EXPECT_TRUE(host.failures[2].startsWith(QLatin1String("makeFormula1 |1:")));
    EXPECT_TRUE(host.failures[2].contains(QLatin1String("zero")));
}

TEST(FormulaEvaluator, AFormulaStartedByARunningOneGetsAnEngineOfItsOwn)
{
    // A window function that evaluates a formula while the caller runs, as a
    // value change or a cursor move caused by a formula does. Slot -1 is the
    // shared engine.
    const struct {
        int outer, inner;
    } cases[] = {{-1, -1}, {-1, 3}, {3, -1}, {3, 3}, {3, 4}};
    for (const auto &c : cases) {
        FakeFormulaHost host;
        FormulaEvaluator evaluator(host);
        auto evaluate = [&](int slot, const QString &formula) {
            return slot < 0 ? evaluator.evaluateShared(formula) : evaluator.evaluateCompiled(slot, formula);
        };
        // The host re-enters the evaluator during the outer run; the inner formula's
        // Length('inner') of 5 becomes the outer XFieldAsInt value, giving "out5out" even when
        // both use the same slot.
        host.onCall = [&](const QString &, std::span<const QVariant>) {
            return evaluate(c.inner, QStringLiteral("var s: string; begin s := 'in' + 'ner'; result := Length(s); end."));
        };
        const QString outer = QStringLiteral("var a: string; n: Integer;\n"
                                             "begin a := 'out'; n := XFieldAsInt('t', 'n'); result := a + IntToStr(n) + a; end.");
        EXPECT_EQ(evaluate(c.outer, outer).toString(), QStringLiteral("out5out")) << c.outer << ' ' << c.inner;
        EXPECT_TRUE(host.failures.isEmpty()) << qPrintable(host.failures.join(QLatin1Char(';')));
        // Both engines still work afterwards.
        EXPECT_EQ(evaluate(c.outer, outer).toString(), QStringLiteral("out5out")) << c.outer << ' ' << c.inner;
    }
}

TEST(FormulaFunctions, RoundToTiesToEven)
{
    const struct {
        double value;
        int digit;
        double rounded;
    } cases[] = {{0.5, 0, 0}, {1.5, 0, 2}, {2.5, 0, 2}, {-0.5, 0, 0}, {0.25, -1, 0.2}, {0.35, -1, 0.4}, {15, 1, 20}, {25, 1, 20}};
    // RoundTo ties to even: 0.5 gives 0, 1.5 gives 2, and 25 at digit 1 gives 20.
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(RoundTo(c.value, c.digit), c.rounded) << c.value << ' ' << c.digit;
}
