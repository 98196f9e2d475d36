#pragma once

#include <QDateTime>
#include <QString>

// The one value codec of the system: date-times as day counts, numbers as
// decimal text, and Delphi's number and date pictures. Datasets, the script
// engine and the widgets all convert through here, so that a value reads the
// same wherever it is shown. The decimal separator is always "." and dates
// are "yyyy-mm-dd", whatever the machine's locale.
namespace kt::dataset::codec {

// ----- day counts (TDateTime): whole days since 1899-12-30, the fraction the
// time of day. Before the epoch the fraction still counts forward from
// midnight: 1899-12-29 12:00 is -1.5, as Delphi has it.
double toDayCount(const QDate &date, const QTime &time);
// The date and time of day the value shows on this machine's clock.
double toDayCount(const QDateTime &dateTime);
QDateTime fromDayCount(double days); // a local date-time
// The date and the time of day of a day count, free of any time zone.
void splitDayCount(double days, QDate &date, QTime &time);

// ----- decimal text
// Decimal or $hex integer, blanks allowed around it (StrToInt).
bool parseInteger(const QString &text, qint64 &value);
// Decimal number with optional exponent, blanks allowed around it (StrToFloat).
bool parseFloat(const QString &text, double &value);
// FloatToStr: 15 significant digits, exponent form "1.5E-7" when needed.
QString floatToText(double value);
// Fixed decimals, halves rounded away from zero as Delphi's formatting does.
QString fixedDecimals(double value, int decimals);
// "1234567" → "1,234,567".
QString groupThousands(const QString &integerDigits);
// FormatFloat with Delphi's pictures: 0 # . , E+00 "text" 'text' and ";" sections.
QString formatFloat(const QString &picture, double value);

// ----- date and time text
QString formatDateTime(const QString &picture, double days);
QString dateTimeToText(double days); // "yyyy-mm-dd hh:nn:ss", the time left out at midnight
QString dateToText(double days);     // "yyyy-mm-dd"
QString timeToText(double days);     // "hh:nn:ss"
// "yyyy-mm-dd" or "yyyy/mm/dd", optionally followed by a time.
bool parseDateTime(const QString &text, double &days);

} // namespace kt::dataset::codec
