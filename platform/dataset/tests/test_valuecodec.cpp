// The value codec through the fields of a dataset: a date-time field read as
// a number gives its day count and takes one back, a float field reads as the
// codec's decimal text.

#include "platform/dataset/clientdataset.h"
#include "platform/dataset/valuecodec.h"
#include "platform/dataset/tests/codeccases.h"

#include <gtest/gtest.h>

namespace kt::dataset::testing {
namespace {

class ValueCodecFields : public ::testing::Test {
protected:
    void SetUp() override
    {
        ds.fieldDefs() = {{QStringLiteral("at"), FieldType::DateTime}, {QStringLiteral("amount"), FieldType::Float}};
        ds.createDataSet();
        ds.append();
    }
    TField &at() { return *ds.fieldByName(QStringLiteral("at")); }
    TField &amount() { return *ds.fieldByName(QStringLiteral("amount")); }
    TClientDataSet ds;
};

TEST_F(ValueCodecFields, DateTimeFieldsReadAndTakeDayCounts)
{
    for (const DayCountCase &c : kDayCountCases) {
        const QDateTime wall(c.date, c.time);
        SCOPED_TRACE(wall.toString(Qt::ISODate).toStdString());
        EXPECT_NEAR(codec::toDayCount(wall), c.days, 1e-9);
        EXPECT_EQ(codec::fromDayCount(c.days), wall);

        at().setValue(wall);
        EXPECT_NEAR(at().asFloat(), c.days, 1e-9);
        at().setValue(c.days);
        EXPECT_EQ(at().asDateTime(), wall);
    }
}

TEST_F(ValueCodecFields, FloatFieldsReadAsDecimalText)
{
    for (const FloatTextCase &c : kFloatTextCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(codec::floatToText(c.value), QLatin1String(c.text));
        amount().setValue(c.value);
        EXPECT_EQ(amount().asString(), QLatin1String(c.text));
        // The text goes back to the same number.
        double back = 0;
        ASSERT_TRUE(codec::parseFloat(amount().asString(), back));
        EXPECT_NEAR(back, c.value, std::abs(c.value) * 1e-14);
    }
}

TEST(ValueCodec, PicturesFormatNumbers)
{
    for (const PictureCase &c : kPictureCases)
        EXPECT_EQ(codec::formatFloat(QLatin1String(c.picture), c.value), QLatin1String(c.text)) << c.picture;
}

} // namespace
} // namespace kt::dataset::testing
