// The value codec's cases through the script engine: a date-time handed to a
// script is the same day count a dataset field gives, and FloatToStr and
// FormatFloat write what the fields and the widgets write.

#include "scriptrunner.h"

#include "platform/dataset/tests/codeccases.h"
#include "platform/script/variant.h"

#include <gtest/gtest.h>

using namespace kt::dataset::testing;
using kt::script::Variant;

TEST(ScriptValueCodec, DateTimesAreDayCounts)
{
    for (const DayCountCase &c : kDayCountCases) {
        const QDateTime wall(c.date, c.time);
        SCOPED_TRACE(wall.toString(Qt::ISODate).toStdString());
        EXPECT_NEAR(Variant::fromQVariant(wall).toFloat(), c.days, 1e-9);
        EXPECT_EQ(Variant::date(c.days).toQVariant().toDateTime(), wall);
    }
    // The script's own date arithmetic agrees: a day and a half before the epoch's noon.
    const ScriptRun r = runScript(QStringLiteral("result := FormatDateTime('yyyy-mm-dd hh:nn', -1.5);"));
    ASSERT_TRUE(r.ran) << r.error.toString().toStdString();
    EXPECT_EQ(r.result.toString(), QStringLiteral("1899-12-29 12:00"));
}

TEST(ScriptValueCodec, NumbersReadAsTheFieldsWriteThem)
{
    for (const FloatTextCase &c : kFloatTextCases) {
        const ScriptRun r = runScript(QStringLiteral("result := FloatToStr(StrToFloat('%1'));").arg(QString::number(c.value, 'g', 17)));
        ASSERT_TRUE(r.ran) << r.error.toString().toStdString();
        EXPECT_EQ(r.result.toString(), QLatin1String(c.text));
        EXPECT_EQ(Variant(c.value).toDisplayString(), QLatin1String(c.text));
    }
    for (const PictureCase &c : kPictureCases) {
        const ScriptRun r = runScript(QStringLiteral("result := FormatFloat('%1', %2);").arg(QLatin1String(c.picture)).arg(c.value, 0, 'g', 17));
        ASSERT_TRUE(r.ran) << r.error.toString().toStdString();
        EXPECT_EQ(r.result.toString(), QLatin1String(c.text)) << c.picture;
    }
}
