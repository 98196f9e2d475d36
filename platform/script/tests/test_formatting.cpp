// Number, text and date formatting as Delphi's routines do it.

#include "scriptrunner.h"

#include <gtest/gtest.h>

TEST(Formatting, StandardRoutines)
{
    struct {
        const char *expression;
        const char *text;
    } const cases[] = {
        {"FloatToStr(0.1)", "0.1"},
        {"FloatToStr(1/3)", "0.333333333333333"},
        {"FloatToStr(1e20)", "1E20"},
        {"FloatToStr(-1.5e-7)", "-1.5E-7"},
        {"FloatToStr(100)", "100"},
        {"FormatFloat('0.00', 3.14159)", "3.14"},
        {"FormatFloat('0.00', 0.125)", "0.13"},          // halves away from zero
        {"FormatFloat('#,##0.00', 1234567.891)", "1,234,567.89"},
        {"FormatFloat(',0.00;-,0.00', 1234.5)", "1,234.50"},     // a leading comma asks for grouping too
        {"FormatFloat(',0.00;-,0.00', -1234.5)", "-1,234.50"},
        {"FormatFloat('0,.00', 999)", "999.00"},
        {"FormatFloat('0.###', 2.5)", "2.5"},
        {"FormatFloat('000', 7)", "007"},
        {"FormatFloat('#.##', 0)", ""},
        {"FormatFloat('0.00;(0.00)', -2)", "(2.00)"},
        {"FormatFloat('0.0E+00', 12345)", "1.2E+04"},
        {"FormatFloat('\"¥\"#,##0.00', 1000)", "¥1,000.00"},
        {"Format('%d|%5d|%-5d|%.3d', [42, 42, 42, 7])", "42|   42|42   |007"},
        {"Format('%s=%.2f', ['x', 2.345])", "x=2.35"},
        {"Format('%n', [1234567.5])", "1,234,567.50"},
        {"Format('%x %%', [255])", "FF %"},
        {"Format('%1:s %0:s', ['a', 'b'])", "b a"},
        {"IntToHex(255, 4)", "00FF"},
        {"IntToStr(-12)", "-12"},
        {"IntToStr(StrToIntDef('x', -1) + StrToInt(' $10'))", "15"},
        {"FloatToStr(StrToFloat('2.5e1'))", "25"},
        {"IntToStr(Round(2.5)) + IntToStr(Round(3.5)) + IntToStr(Round(-2.5)) + IntToStr(Trunc(-2.7))", "24-2-2"},
        {"FloatToStr(Int(2.7)) + ' ' + FloatToStr(Frac(2.75)) + ' ' + FloatToStr(Power(2, 10)) + ' ' + FloatToStr(Sqrt(16))", "2 0.75 1024 4"},
        {"FormatDateTime('yyyy-mm-dd hh:nn:ss.zzz', StrToDate('2013-05-07 14:03:09'))", "2013-05-07 14:03:09.000"},
        {"FormatDateTime('yy/m/d h:mm', StrToDate('2013-05-07 04:03'))", "13-5-7 4:03"},
        {"DateTimeToStr(StrToDate('2013-05-07'))", "2013-05-07"},
        {"DateToStr(IncDay(StrToDate('2013-02-28'), 1)) + ' ' + DateToStr(IncMonth(StrToDate('2013-01-31'), 1))", "2013-03-01 2013-02-28"},
        {"IntToStr(DayOf(StrToDate('2013-05-07'))) + IntToStr(MonthOf(StrToDate('2013-05-07'))) + IntToStr(YearOf(StrToDate('2013-05-07')))", "752013"},
    };
    for (const auto &c : cases) {
        // arg inserts the expression once, and the format markers such as %d inside the inserted
        // text are not substituted again.
        const ScriptRun r = runScript(QStringLiteral("result := %1;").arg(QString::fromUtf8(c.expression)));
        ASSERT_TRUE(r.ran) << c.expression << ": " << qPrintable(r.error.toString());
        // The value is compared through toString(), so numbers and texts assigned to result are
        // checked in the same way.
        EXPECT_EQ(r.result.toString(), QString::fromUtf8(c.text)) << c.expression;
    }
}

// Each Format call pairs a specifier with an argument it cannot take, or has fewer arguments than
// specifiers. The run must fail with a message containing 'invalid or incompatible'.
TEST(Formatting, MismatchedFormatArgumentIsAnError)
{
    for (const char *bad : {"Format('%d', ['x'])", "Format('%s %s', ['x'])", "Format('%f', ['x'])"}) {
        const ScriptRun r = runScript(QStringLiteral("result := %1;").arg(QString::fromUtf8(bad)));
        EXPECT_FALSE(r.ran) << bad;
        EXPECT_TRUE(r.error.message.contains(QLatin1String("invalid or incompatible"))) << qPrintable(r.error.toString());
    }
}
