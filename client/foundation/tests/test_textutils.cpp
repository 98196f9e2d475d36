/*
 * Table tests of the text helpers: capital-numeral amounts with their rounding and range limits,
 * SQL quoting, case-insensitive replacement and the display-format round trip.
 */
#include "client/foundation/textutils.h"

#include <gtest/gtest.h>
#include <limits>

using namespace kt::foundation;

TEST(MoneyInWords, Table)
{
    const struct { double amount; const char16_t *words; } cases[] = {
        {1, u"壹元整"},
        {12.3, u"壹拾贰元叁角"},
        {100.05, u"壹佰元零伍分"},
        {-5, u"负伍元整"},
        {0, u""},
        {10000, u"壹万元整"},
        {100000000, u"壹亿元整"},
        {1000010.5, u"壹佰万零壹拾元伍角"},
        {0.01, u"壹分"},
        {0.125, u"壹角贰分"},  // 12.5 fen rounds half to even: 12
        {0.135, u"壹角肆分"},  // 13.5 fen rounds to 14
    };
    for (const auto &c : cases)
        EXPECT_EQ(MoneyInWords(c.amount), QString::fromUtf16(c.words)) << c.amount;
}

TEST(MoneyInWords, LargestPlaceIsWanOfTheWanYiRange)
{
    // 9 999 999 999 999.99 fills all 15 places.
    EXPECT_TRUE(MoneyInWords(9999999999999.99).startsWith(QStringLiteral("玖万玖仟")));
}

TEST(MoneyInWords, AnAmountBeyondThePlacesOrNotANumberHasNoWords)
{
    // 10 000 000 000 000 yuan is exactly 1e15 fen, the first amount the range check refuses;
    // negative amounts are checked by their magnitude.
    for (const double amount : {10000000000000.0, -10000000000000.0, 1e300, std::numeric_limits<double>::infinity(),
                                std::numeric_limits<double>::quiet_NaN()})
        EXPECT_EQ(MoneyInWords(amount), QString()) << amount;
}

TEST(TextUtils, QuoteSqlDoublesQuotesThenTrims)
{
    EXPECT_EQ(QuoteSql(QStringLiteral("O'Brien ")), QStringLiteral("O''Brien"));
    // Quotes are doubled before trimming, so "  '' " becomes four quotes with the blanks gone.
    EXPECT_EQ(QuoteSql(QStringLiteral("  '' ")), QStringLiteral("''''"));
}

TEST(TextUtils, ReplaceAllIgnoreCase)
{
    EXPECT_EQ(ReplaceAllIgnoreCase(QStringLiteral("Select a FROM t from"), QStringLiteral("from"), QStringLiteral("X")),
              QStringLiteral("Select a X t X"));
    // An empty search text returns the input unchanged and is never handed to replace.
    EXPECT_EQ(ReplaceAllIgnoreCase(QStringLiteral("abc"), QString(), QStringLiteral("X")), QStringLiteral("abc"));
}

TEST(TextUtils, DisplayFormatAndItsInverse)
{
    EXPECT_EQ(DisplayFormat(3), QStringLiteral(",0.000;-,0.000"));
    EXPECT_EQ(DisplayFormat(0), QStringLiteral(",0.00;-,0.00"));
    // ",0.000;-,0.000" has 14 characters, and (14 - 8) / 2 gives 3.
    EXPECT_EQ(DecimalsOfFormat(DisplayFormat(3)), 3);
    EXPECT_EQ(DecimalsOfFormat(DisplayFormat(0)), 2);
    EXPECT_EQ(DecimalsOfFormat(DisplayFormat(6)), 6);
    // Without '-', ';' and ',' the format is not measured and 2 is returned.
    EXPECT_EQ(DecimalsOfFormat(QStringLiteral("0.00")), 2);
}
