#pragma once

#include <QDateTime>
#include <QString>
#include <span>

// Delphi's number, date and text formatting, as scripts expect it: the
// decimal separator is always ".", dates are "yyyy-mm-dd" and times
// "hh:nn:ss", so that results never depend on the machine's locale.
namespace kt::script {

class Variant;

// Decimal or $hex integer, blanks allowed around it (StrToInt).
bool parseInteger(const QString &text, qint64 &value);
// Decimal number with optional exponent, blanks allowed around it (StrToFloat).
bool parseFloat(const QString &text, double &value);

// FloatToStr: 15 significant digits, exponent form "1.5E-7" when needed.
QString floatToStr(double value);
// FormatFloat with Delphi's pictures: 0 # . , E+00 "text" 'text' and ";" sections.
QString formatFloat(const QString &picture, double value);
// Format with %d %u %s %f %n %m %e %g %x %p and width, precision and "-".
// Throws RuntimeError on a specifier that does not fit its argument.
QString formatText(const QString &pattern, std::span<const Variant> args);

// TDateTime: days since 1899-12-30, the fraction the time of day.
double toDelphiDate(const QDateTime &dateTime);
QDateTime fromDelphiDate(double days);
QString formatDateTime(const QString &picture, double days);
QString dateTimeToStr(double days);  // "yyyy-mm-dd hh:nn:ss", time left out at midnight
QString dateToStr(double days);      // "yyyy-mm-dd"
QString timeToStr(double days);      // "hh:nn:ss"
// "yyyy-mm-dd" or "yyyy/mm/dd", optionally followed by a time.
bool parseDateTime(const QString &text, double &days);

} // namespace kt::script
