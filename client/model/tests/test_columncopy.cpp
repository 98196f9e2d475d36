// Copying a row's columns between datasets by name: values of every kind
// arrive as they were (nulls stay null, date-times keep their wall-clock
// time, currency its four decimals), and a target column that already holds
// the value is not written.

#include "client/model/fieldvalues.h"
#include "database/tests/printqstring.h"

#include <gtest/gtest.h>

using namespace kt;
using dataset::FieldType;
using dataset::TClientDataSet;

namespace {

// Defines the five columns in the order both each case's value lists and the field indices follow
// (stamp, amount, qty, name, code), then appends one row so the fields can be written straight
// away.
void open(TClientDataSet &ds)
{
    ds.fieldDefs() = {{QStringLiteral("stamp"), FieldType::DateTime},
                      {QStringLiteral("amount"), FieldType::Currency},
                      {QStringLiteral("qty"), FieldType::Float},
                      {QStringLiteral("name"), FieldType::String, 10},
                      {QStringLiteral("code"), FieldType::Integer}};
    ds.createDataSet();
    ds.append();
}

} // namespace

TEST(ColumnCopy, CopiesEveryKindOfValueAsItIs)
{
    // The quarter-second part checks that a date-time copies whole, not only to the second.
    const QVariant stamp = QDateTime(QDate(2024, 3, 31), QTime(2, 30, 15, 250));
    struct Case {
        const char *what;
        QVariantList from; // stamp, amount, qty, name, code
        QVariantList to;
    } cases[] = {
        {"values over nulls", {stamp, 12.3456, 0.1, QStringLiteral("螺丝"), 7}, {QVariant(), QVariant(), QVariant(), QVariant(), QVariant()}},
        {"nulls over values", {QVariant(), QVariant(), QVariant(), QVariant(), QVariant()}, {stamp, 1.5, 2.0, QStringLiteral("x"), 3}},
        {"other values", {stamp, -0.0001, -2.5, QStringLiteral("新"), -1}, {QDateTime(QDate(1999, 1, 1), QTime(0, 0)), 3.0, 1.0, QStringLiteral("旧"), 9}},
    };
    // Each case opens fresh datasets, so one case's values never reach the next.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TClientDataSet from, to;
        open(from);
        open(to);
        // Indices 0 to 4 match the definition order in open.
        for (int i = 0; i < 5; ++i) {
            from.field(i)->setValue(c.from.at(i));
            to.field(i)->setValue(c.to.at(i));
        }
        model::copyColumns(from, to);
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE(from.field(i)->fieldName().toStdString());
            // Nullness is checked on its own as well as the value, so a null must arrive as a null
            // and not only as a value that compares equal.
            EXPECT_EQ(to.field(i)->isNull(), from.field(i)->isNull());
            EXPECT_EQ(to.field(i)->value(), from.field(i)->value());
        }
    }
}

// Both rows are posted and put back into edit with equal values, so modified() can turn true only
// through a write made by copyColumns.
TEST(ColumnCopy, ARowThatHoldsTheValuesAlreadyIsNotChanged)
{
    TClientDataSet from, to;
    open(from);
    open(to);
    const QVariantList values{QDateTime(QDate(2024, 1, 2), QTime(8, 0)), 9.99, 3.0, QStringLiteral("同"), 5};
    for (int i = 0; i < 5; ++i) {
        from.field(i)->setValue(values.at(i));
        to.field(i)->setValue(values.at(i));
    }
    from.post();
    to.post();
    from.edit();
    to.edit();
    model::copyColumns(from, to);
    EXPECT_FALSE(to.modified());
}
