/*
 * Checks the text conversions that cell readers rely on: numberText writes plain decimals,
 * isDateFormat tells date codes from number codes, formatCodeOf looks up built-in format numbers,
 * and serialDateText turns serial day counts into date text under the 1900 and 1904 systems.
 */
#include "platform/excel/cellvalues.h"

#include "database/tests/printqstring.h"

#include <gtest/gtest.h>

using namespace kt::excel;

TEST(CellValues, NumbersAsPlainText)
{
    // -0.0 prints without its sign, and 0.1 + 0.2, stored as 0.30000000000000004, prints as 0.3.
    // 1e20 is the one case here that falls back to exponent form.
    const std::pair<double, const char *> cases[] = {
        {12, "12"}, {-3, "-3"}, {-0.0, "0"}, {3.5, "3.5"}, {0.1 + 0.2, "0.3"},
        {1234567890123, "1234567890123"}, {0.001, "0.001"}, {1e20, "1e+20"},
    };
    for (const auto &[value, text] : cases)
        EXPECT_EQ(numberText(value), QString::fromLatin1(text)) << value;
}

TEST(CellValues, DateFormatsAreToldFromNumberFormats)
{
    // Escaped, quoted and bracketed text is not read as date letters: the d after a backslash, the
    // quoted word and the [Red] section leave those codes as number formats. The [$-804] prefix
    // and the quoted 年月日 do not hide the date letters beside them.
    const std::pair<const char *, bool> cases[] = {
        {"yyyy\\-mm\\-dd", true},        {"yyyy-mm-dd hh:mm:ss", true}, {"[$-804]yyyy\"年\"m\"月\"d\"日\";@", true},
        {"h:mm AM/PM", true},            {"[h]:mm:ss", true},           {"mm:ss", true},
        {"General", false},              {"0.00", false},               {"0.00E+00", false},
        {"#,##0.00_);[Red](#,##0.00)", false}, {"\"TRUE\";\"TRUE\";\"FALSE\"", false}, {"\"day\" 0", false},
        {"0\\d", false},                 {"", false},
    };
    for (const auto &[code, date] : cases)
        EXPECT_EQ(isDateFormat(QString::fromUtf8(code)), date) << code;
    // Built-in formats are referred to by number only.
    EXPECT_TRUE(isDateFormat(formatCodeOf(14, {})));
    EXPECT_TRUE(isDateFormat(formatCodeOf(31, {}))); // zh-CN "yyyy年m月d日"
    EXPECT_TRUE(isDateFormat(formatCodeOf(21, {})));
    EXPECT_FALSE(isDateFormat(formatCodeOf(2, {})));
    EXPECT_FALSE(isDateFormat(formatCodeOf(14, QStringLiteral("0.00")))); // the workbook's own code wins
}

TEST(CellValues, SerialDatesAsText)
{
    struct Case {
        double serial;
        bool date1904;
        const char *format;
        const char *text;
    };
    // The fraction of a serial is the time of day: 0.3541666667 × 24 = 8.5 hours gives 08:30:00.
    // Serials 59 and 61 are one day apart, so 60 is not a day of its own. The 1904 system counts
    // 1462 days fewer (46096 − 44634) for the same date.
    const Case cases[] = {
        {46096, false, "yyyy-mm-dd", "2026-03-15"},
        {46022.3541666667, false, "yyyy-mm-dd hh:mm:ss", "2025-12-31 08:30:00"},
        {46096, false, "yyyy-mm-dd hh:mm", "2026-03-15 00:00:00"}, // a shown time is kept at midnight
        {46096.5, false, "yyyy-mm-dd", "2026-03-15 12:00:00"},     // a time the format hides is still the value
        {0.75, false, "hh:mm", "18:00:00"},
        {1.75, false, "[h]:mm", "1900-01-01 18:00:00"},
        {59, false, "yyyy-mm-dd", "1900-02-28"},
        {61, false, "yyyy-mm-dd", "1900-03-01"},
        {0, true, "yyyy-mm-dd", "1904-01-01"},
        {44634, true, "yyyy-mm-dd", "2026-03-15"},
        {-1, false, "yyyy-mm-dd", ""},
        {3e6, false, "yyyy-mm-dd", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(serialDateText(c.serial, c.date1904, QString::fromLatin1(c.format)), QString::fromLatin1(c.text))
            << c.serial << " " << c.format;
}
