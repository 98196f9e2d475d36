#pragma once

// Turning stored cell values into the texts a Sheet holds; shared by the
// readers of both file formats.

#include <QString>

namespace kt::excel {

// A number as plain text: integers without decimals, others with up to 15
// significant digits (what Excel itself keeps).
QString numberText(double value);

// The format code of a cell format: its own code, else the code of the
// built-in format with that number (empty when it is no date or time format).
QString formatCodeOf(int numFmtId, const QString &ownCode);

// Whether a format code draws its number as a date or a time: date or time
// letters outside quoted text, escapes and colour or locale brackets.
bool isDateFormat(const QString &formatCode);

// A serial date number (days since the workbook's epoch, the fraction is the
// time of day) as text: "hh:mm:ss" for a time below one day in a format
// without a date part, else "yyyy-MM-dd" with " hh:mm:ss" when the format
// shows a time or the time is not midnight. Empty when the serial is no date.
QString serialDateText(double serial, bool date1904, const QString &formatCode);

} // namespace kt::excel
