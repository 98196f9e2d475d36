#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

// The functions of the formula library that need no document window.
namespace kt::formula {

double Ceil(double d);
// Rounds to 10 to the power `digit` (−2: two decimals), halves to even.
double RoundTo(double value, int digit);
// "yyyy-mm-dd hh:mm:ss" for flag 1, otherwise empty.
QString FormatServerTime(int flag, const QDateTime &serverTime);
// 1 when the value's text reads as a number, else −1.
int IsNumeric(const QVariant &value);

} // namespace kt::formula
