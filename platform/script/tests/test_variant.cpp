// Variants follow Delphi: text takes part in arithmetic as a number, Null
// propagates through arithmetic, equals only Null, and cannot become a
// plain value. These are the places where scripts differ from plain Pascal.

#include "scriptrunner.h"

#include "platform/script/variant.h"

#include <gtest/gtest.h>

using kt::script::Variant;

// Each row is an expression dropped into a fixed script that declares seven Variant variables, so
// a row tests one operator and the final text conversion. For example, 'v1 or v2' gives 1 | 2 = 3
// because both sides are integers, and 'vn < 1' gives True because Null sorts below any value.
TEST(Variant, OperatorsInScripts)
{
    struct {
        const char *expression;
        const char *shown;   // VarToStr of the value; "(null)" for Null
    } const cases[] = {
        {"v1 + v2", "3"},                    // 1 + 2
        {"v1 + '2'", "3"},                   // text becomes a number
        {"'1' + '2'", "12"},                 // two texts concatenate (typed)
        {"vs + vs", "abab"},                 // two Variant texts concatenate
        {"v1 + 0.5", "1.5"},
        {"v2 / 4", "0.5"},
        {"v2 * '2.5'", "5"},
        {"7 div v2", "3"},
        {"7 mod v2", "1"},
        {"vn + 1", "(null)"},
        {"-vn", "(null)"},
        {"vn = vn", "True"},
        {"vn = 0", "False"},
        {"vn <> ''", "True"},
        {"vn < 1", "True"},
        {"v1 < v2", "True"},
        {"'10' > v2", "True"},                // compared as numbers
        {"vt and vf", "False"},
        {"vt or vf", "True"},
        {"v1 or v2", "3"},                    // integers: bitwise
        {"not vt", "False"},
        {"ve + 5", "5"},                      // Unassigned counts as 0
        {"ve + 'x'", "x"},
        {"VarIsNull(vn)", "True"},
        {"VarIsEmpty(ve)", "True"},
        {"VarToStr(vn) + '|'", "|"},
        {"Length(vs)", "2"},
        {"VarArrayOf([1, 'two'])[1]", "two"},
    };
    // The script tests VarIsNull before it calls VarToStr because VarToStr turns Null into empty
    // text, as the 'VarToStr(vn) + '|'' row shows. Without that test, a Null result could not be
    // told apart from ''.
    for (const auto &c : cases) {
        const QString source = QStringLiteral(
                                   "var v1, v2, vs, vn, vt, vf, ve: Variant;\n"
                                   "begin v1 := 1; v2 := 2; vs := 'ab'; vn := Null; vt := True; vf := False;\n"
                                   "  result := %1;\n"
                                   "  if VarIsNull(result) then result := '(null)' else result := VarToStr(result);\n"
                                   "end.")
                                   .arg(QString::fromUtf8(c.expression));
        const ScriptRun r = runScript(source);
        // ASSERT stops the test at the first script that fails to run. It prints the expression
        // and the engine's error, and the rows after it are not reached.
        ASSERT_TRUE(r.ran) << c.expression << ": " << qPrintable(r.error.toString());
        EXPECT_EQ(r.result.toString(), QString::fromUtf8(c.shown)) << c.expression;
    }
}

// Each row assigns a Variant to a typed variable, and WriteLn then prints that variable. So the
// expected text is how the typed value prints, not how the Variant prints, which is why 'b :=
// v_text_true' shows TRUE.
TEST(Variant, ConversionsToTypedVariables)
{
    struct {
        const char *assignment;
        const char *value;   // empty: the conversion must fail
    } const cases[] = {
        {"i := v_text12", "12"},
        {"i := v_real", "2"},            // 2.5 rounds half to even
        {"d := v_text_real", "3.25"},
        {"s := v_real", "2.5"},
        {"s := vt", "True"},
        {"i := vt", "-1"},               // True as a number is -1
        {"b := v_text_true", "TRUE"},
        {"i := v_text_bad", ""},
        {"i := vn", ""},
        {"s := vn", ""},
        {"b := vn", ""},
    };
    for (const auto &c : cases) {
        // left(1) takes the target variable's name from the assignment, so every row must begin
        // with one of the one-letter variables i, d, s or b.
        const QString source = QStringLiteral(
                                   "var i: Integer; d: Double; s: string; b: Boolean; v_text12, v_real, v_text_real, vt, v_text_true, v_text_bad, vn: Variant;\n"
                                   "begin v_text12 := '12'; v_real := 2.5; v_text_real := '3.25'; vt := True; v_text_true := 'true'; v_text_bad := 'x1'; vn := Null;\n"
                                   "  %1; WriteLn(%2);\nend.")
                                   .arg(QString::fromUtf8(c.assignment), QString::fromUtf8(c.assignment).left(1));
        const ScriptRun r = runScript(source);
        // An empty expected value marks a row whose conversion must throw, which stops the run.
        if (*c.value) {
            ASSERT_TRUE(r.ran) << c.assignment << ": " << qPrintable(r.error.toString());
            EXPECT_EQ(r.output, QString::fromUtf8(c.value) + QLatin1Char('\n')) << c.assignment;
        } else {
            EXPECT_FALSE(r.ran) << c.assignment;
            EXPECT_TRUE(r.error.message.startsWith(QLatin1String("Could not convert variant"))) << qPrintable(r.error.toString());
            // The assignment sits on the third line of the script, so the error must be reported
            // there. A different line would mean the conversion failed during setup or in WriteLn.
            EXPECT_EQ(r.error.line, 3) << c.assignment;
        }
    }
}

// result needs no declaration and already holds 0 before any assignment.
TEST(Variant, ResultIsAVariantStartingAtZero)
{
    EXPECT_EQ(runScript(QStringLiteral("WriteLn(result);")).output, QStringLiteral("0\n"));
    const ScriptRun r = runScript(QStringLiteral("result := 'text'; result := result + 1;"));
    EXPECT_FALSE(r.ran);   // 'text' + 1 is arithmetic, and 'text' is no number
    // Two texts added through result concatenate instead of being read as numbers.
    EXPECT_EQ(runScript(QStringLiteral("result := 'a'; result := result + 'b';")).result.toString(), QStringLiteral("ab"));
    EXPECT_TRUE(runScript(QStringLiteral("result := Null;")).result.isNull());
}

// Checks the crossing between QVariant and Variant in both directions. An invalid QVariant becomes
// Empty, while a typed null QVariant or a nullptr becomes Null.
TEST(Variant, HostBoundary)
{
    EXPECT_TRUE(Variant::fromQVariant(QVariant()).isEmpty());
    EXPECT_TRUE(Variant::fromQVariant(QVariant(QMetaType(QMetaType::Int))).isNull());   // a database null
    EXPECT_TRUE(Variant::fromQVariant(QVariant::fromValue(nullptr)).isNull());
    EXPECT_TRUE(Variant::null().toQVariant().isNull());
    EXPECT_EQ(Variant::fromQVariant(QVariant(QStringLiteral("x"))).toStr(), QStringLiteral("x"));
    const QDateTime when(QDate(2013, 5, 7), QTime(14, 3, 9));
    const Variant date = Variant::fromQVariant(when);
    EXPECT_EQ(date.type(), Variant::Type::Date);
    EXPECT_EQ(date.toQVariant().toDateTime(), when);
    // A date shown as text uses a space between the date and the time, down to seconds.
    EXPECT_EQ(date.toStr(), QStringLiteral("2013-05-07 14:03:09"));
    const Variant list = Variant::fromQVariant(QVariantList{1, QStringLiteral("a")});
    EXPECT_EQ(list.items().size(), 2u);
    EXPECT_EQ(list.toQVariant().toList().at(1).toString(), QStringLiteral("a"));
}
