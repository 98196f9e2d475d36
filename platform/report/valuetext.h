#pragma once

#include <QString>
#include <QVariant>

// How an expression's value is shown in a report's text.
namespace kt::report {

// The value as text: numbers as FloatToStr writes them, dates as
// "yyyy-mm-dd" (with the time when there is one, only the time for a time of
// day), nothing for an empty or null value.
QString valueText(const QVariant &value);

// The value through a picture: a date picture ("yyyy-mm-dd hh:nn") for a
// date or a text that reads as one, a number picture (",0.00") for a number
// or a text that reads as one; any other value as valueText gives it. An
// empty picture is valueText.
QString formattedText(const QVariant &value, const QString &picture);

} // namespace kt::report
