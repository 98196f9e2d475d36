/*
 * Turns values into report text. valueText gives the plain form. formattedText applies a picture
 * after deciding whether the picture is for dates or numbers and whether the value is a date, a
 * number or a text that parses as one. Dates become day counts, so the codec formats them like
 * numbers of days.
 */
#include "platform/report/valuetext.h"

#include "platform/dataset/valuecodec.h"

#include <QDateTime>
#include <cmath>

namespace kt::report {

namespace codec = dataset::codec;

namespace {

bool isDate(const QVariant &value)
{
    const int type = value.typeId();
    return type == QMetaType::QDateTime || type == QMetaType::QDate;
}

double dayCount(const QVariant &value)
{
    // A plain date counts from midnight.
    if (value.typeId() == QMetaType::QDate)
        return codec::toDayCount(value.toDate(), QTime(0, 0));
    return codec::toDayCount(value.toDateTime());
}

bool isNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float: return true;
    default: return false;
    }
}

// Number pictures hold only 0 # . , E+- and quoted text; a letter of a date
// picture outside quotes makes it a date picture.
bool isDatePicture(const QString &picture)
{
    // Text between matching quotes is skipped; a quote that is never closed hides the rest of the
    // picture.
    bool quoted = false;
    QChar quote;
    for (const QChar c : picture) {
        if (quoted) {
            quoted = c != quote;
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quoted = true;
            quote = c;
            continue;
        }
        // The first such letter outside quotes decides. E is not in the set, so exponent pictures
        // stay number pictures.
        if (QStringLiteral("yYmMdDhHnNsSzZ").contains(c))
            return true;
    }
    return false;
}

} // namespace

QString valueText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    if (isDate(value)) {
        const double days = dayCount(value);
        // A value under one day that is not exactly 0 is a time of day alone; for example, 0.5
        // shows only the time, while day 0 shows as a date.
        if (std::floor(days) == 0 && days != 0)
            return codec::timeToText(days);
        return codec::dateTimeToText(days);
    }
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: return codec::floatToText(value.toDouble());
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default: return value.toString();
    }
}

QString formattedText(const QVariant &value, const QString &picture)
{
    if (picture.isEmpty() || !value.isValid() || value.isNull())
        return valueText(value);
    const bool datePicture = isDatePicture(picture);
    // A date given a number picture falls back to valueText instead of formatting its day count.
    if (isDate(value))
        return datePicture ? codec::formatDateTime(picture, dayCount(value)) : valueText(value);
    if (isNumber(value))
        return datePicture ? codec::formatDateTime(picture, value.toDouble()) : codec::formatFloat(picture, value.toDouble());
    const QString text = value.toString();
    double parsed = 0;
    // A text is parsed the way the picture expects; one that does not parse is shown as it is.
    if (datePicture && codec::parseDateTime(text, parsed))
        return codec::formatDateTime(picture, parsed);
    if (!datePicture && codec::parseFloat(text, parsed))
        return codec::formatFloat(picture, parsed);
    return text;
}

} // namespace kt::report
