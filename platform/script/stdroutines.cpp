/*
 * Implements the standard script routines as functions over already-converted Variant arguments.
 * Each reads the span by position and reads optional trailing arguments only when a.size() shows
 * they were passed. Dates are a day count held in a float: the whole part is the day and the
 * fraction is the time of day, and the codec converts between that count and QDateTime.
 * Conversions and maths with no meaningful result throw RuntimeError, while the clock and the
 * message box come from the Context's host hooks.
 */
#include "platform/script/stdroutines.h"

#include "platform/dataset/valuecodec.h"
#include "platform/script/formatting.h"

#include <cmath>

namespace kt::script::stdroutines {

namespace {

double days(const Variant &v) { return v.toFloat(); }
QDate dateOf(const Variant &v) { return dataset::codec::fromDayCount(v.toFloat()).date(); }
QTime timeOf(const Variant &v) { return dataset::codec::fromDayCount(v.toFloat()).time(); }

Variant moveDate(const Variant &when, QDate (*step)(const QDate &, qint64), qint64 count)
{
    const double d = days(when);
    const double timePart = d - std::trunc(d);
    const QDate moved = step(dateOf(when), count);
    return Variant::date(dataset::codec::toDayCount(moved.startOfDay()) + timePart);
}

qint64 checkedInteger(double v, const char *what)
{
    // Converting a non-finite or out-of-range double to qint64 is undefined in C++. 9.2e18 lies
    // just below the qint64 maximum of about 9.22e18, so every value that passes converts exactly.
    if (!std::isfinite(v) || std::fabs(v) >= 9.2e18)
        throw RuntimeError(QStringLiteral("Invalid floating point operation in %1").arg(QLatin1String(what)));
    return qint64(v);
}

} // namespace

// ---- text ---------------------------------------------------------------------

Variant pos(Context &, std::span<const Variant> a)
{
    const QString sub = a[0].toStr();
    // Without this check indexOf would find an empty string at 0 and report 1.
    if (sub.isEmpty())
        return Variant(qint64(0));
    // indexOf is 0-based and gives -1 when absent, so +1 yields Pascal's 1-based position or 0.
    // For example, Pos('b','abc') is 2.
    return Variant(qint64(a[1].toStr().indexOf(sub) + 1));
}

Variant upperCase(Context &, std::span<const Variant> a) { return Variant(a[0].toStr().toUpper()); }
Variant lowerCase(Context &, std::span<const Variant> a) { return Variant(a[0].toStr().toLower()); }

namespace {

// Delphi's Trim removes every control character and blank (<= ' ').
QString trimmed(const QString &s, bool left, bool right)
{
    qsizetype b = 0, e = s.size();
    while (left && b < e && s.at(b) <= QLatin1Char(' '))
        ++b;
    // The right scan stops at b, so an all-blank string comes out empty rather than crossing the
    // left scan.
    while (right && e > b && s.at(e - 1) <= QLatin1Char(' '))
        --e;
    return s.mid(b, e - b);
}

} // namespace

Variant trim(Context &, std::span<const Variant> a) { return Variant(trimmed(a[0].toStr(), true, true)); }
Variant trimLeft(Context &, std::span<const Variant> a) { return Variant(trimmed(a[0].toStr(), true, false)); }
Variant trimRight(Context &, std::span<const Variant> a) { return Variant(trimmed(a[0].toStr(), false, true)); }

Variant intToStr(Context &, std::span<const Variant> a) { return Variant(QString::number(a[0].toInt())); }

Variant strToInt(Context &, std::span<const Variant> a)
{
    qint64 v;
    if (!dataset::codec::parseInteger(a[0].toStr(), v))
        throw RuntimeError(QStringLiteral("'%1' is not a valid integer value").arg(a[0].toStr()));
    return Variant(v);
}

Variant strToIntDef(Context &, std::span<const Variant> a)
{
    qint64 v;
    // On a failed parse the default argument is returned as given, without conversion.
    return dataset::codec::parseInteger(a[0].toStr(), v) ? Variant(v) : a[1];
}

Variant floatToStr(Context &, std::span<const Variant> a) { return Variant(dataset::codec::floatToText(a[0].toFloat())); }

Variant strToFloat(Context &, std::span<const Variant> a)
{
    double v;
    if (!dataset::codec::parseFloat(a[0].toStr(), v))
        throw RuntimeError(QStringLiteral("'%1' is not a valid floating point value").arg(a[0].toStr()));
    return Variant(v);
}

Variant strToFloatDef(Context &, std::span<const Variant> a)
{
    double v;
    return dataset::codec::parseFloat(a[0].toStr(), v) ? Variant(v) : a[1];
}

Variant formatFloat(Context &, std::span<const Variant> a)
{
    return Variant(dataset::codec::formatFloat(a[0].toStr(), a[1].toFloat()));
}

Variant intToHex(Context &, std::span<const Variant> a)
{
    const int digits = a.size() > 1 ? int(a[1].toInt()) : 0;
    // The quint64 cast prints a negative number in two's complement, so -1 gives 16 F digits.
    // rightJustified pads with zeros but never cuts, so IntToHex(255,4) is "00FF" and
    // IntToHex(255,1) is "FF".
    return Variant(QString::number(quint64(a[0].toInt()), 16).toUpper().rightJustified(digits, QLatin1Char('0')));
}

Variant quotedStr(Context &, std::span<const Variant> a)
{
    QString s = a[0].toStr();
    // Each quote is doubled, so O'Brien becomes 'O''Brien'.
    s.replace(QLatin1Char('\''), QLatin1String("''"));
    return Variant(QLatin1Char('\'') + s + QLatin1Char('\''));
}

Variant compareText(Context &, std::span<const Variant> a)
{
    // Only the sign of QString::compare is meaningful; the magnitude need not be 1.
    return Variant(qint64(a[0].toStr().compare(a[1].toStr(), Qt::CaseInsensitive)));
}

Variant sameText(Context &, std::span<const Variant> a)
{
    return Variant(a[0].toStr().compare(a[1].toStr(), Qt::CaseInsensitive) == 0);
}

Variant compareStr(Context &, std::span<const Variant> a) { return Variant(qint64(a[0].toStr().compare(a[1].toStr()))); }

Variant stringOfChar(Context &, std::span<const Variant> a)
{
    const QString c = a[0].toStr();
    // A negative count gives an empty string. The limit is checked before allocating, so a huge
    // count is a script error.
    const qint64 n = qMax<qint64>(0, a[1].toInt());
    if (n > kMaxLength)
        throw RuntimeError(QStringLiteral("Out of memory"));
    // Only the first character of the argument is repeated, and an empty argument repeats the null
    // character.
    return Variant(QString(n, c.isEmpty() ? QChar() : c.at(0)));
}

// Negative counts are clamped to 0, and a count beyond the length returns the whole string.
Variant leftStr(Context &, std::span<const Variant> a) { return Variant(a[0].toStr().left(qMax<qint64>(0, a[1].toInt()))); }
Variant rightStr(Context &, std::span<const Variant> a) { return Variant(a[0].toStr().right(qMax<qint64>(0, a[1].toInt()))); }

Variant length(Context &, std::span<const Variant> a)
{
    // Arrays count their items; any other value is measured as its string conversion.
    if (a[0].type() == Variant::Type::Array)
        return Variant(qint64(a[0].items().size()));
    return Variant(qint64(a[0].toStr().size()));
}

// ---- numbers ----------------------------------------------------------------------

// Round: halves to even, as Delphi's Round does.
Variant round(Context &, std::span<const Variant> a) { return Variant(checkedInteger(std::nearbyint(a[0].toFloat()), "Round")); }
Variant trunc(Context &, std::span<const Variant> a) { return Variant(checkedInteger(std::trunc(a[0].toFloat()), "Trunc")); }
// Unlike Trunc, the result stays a float, so there is no integer range check.
Variant intPart(Context &, std::span<const Variant> a) { return Variant(std::trunc(a[0].toFloat())); }
Variant fracPart(Context &, std::span<const Variant> a)
{
    const double v = a[0].toFloat();
    return Variant(v - std::trunc(v));
}

Variant sqrt(Context &, std::span<const Variant> a)
{
    const double v = a[0].toFloat();
    // Negative input is a script error here rather than a NaN result; Ln does the same for zero
    // and below.
    if (v < 0)
        throw RuntimeError(QStringLiteral("Invalid floating point operation"));
    return Variant(std::sqrt(v));
}

Variant power(Context &, std::span<const Variant> a) { return Variant(std::pow(a[0].toFloat(), a[1].toFloat())); }
Variant exp(Context &, std::span<const Variant> a) { return Variant(std::exp(a[0].toFloat())); }
Variant ln(Context &, std::span<const Variant> a)
{
    const double v = a[0].toFloat();
    if (v <= 0)
        throw RuntimeError(QStringLiteral("Invalid floating point operation"));
    return Variant(std::log(v));
}
Variant sin(Context &, std::span<const Variant> a) { return Variant(std::sin(a[0].toFloat())); }
Variant cos(Context &, std::span<const Variant> a) { return Variant(std::cos(a[0].toFloat())); }
Variant arcTan(Context &, std::span<const Variant> a) { return Variant(std::atan(a[0].toFloat())); }
// Testing the low bit also works for negatives: -3 & 1 is 1.
Variant odd(Context &, std::span<const Variant> a) { return Variant((a[0].toInt() & 1) != 0); }
Variant ceil(Context &, std::span<const Variant> a) { return Variant(checkedInteger(std::ceil(a[0].toFloat()), "Ceil")); }
Variant floor(Context &, std::span<const Variant> a) { return Variant(checkedInteger(std::floor(a[0].toFloat()), "Floor")); }

Variant abs(Context &, std::span<const Variant> a)
{
    // Null passes through, integers stay integers, and every other type is treated as a float.
    if (a[0].isNull())
        return a[0];
    if (a[0].type() == Variant::Type::Int)
        return Variant(a[0].toInt() < 0 ? -a[0].toInt() : a[0].toInt());
    return Variant(std::fabs(a[0].toFloat()));
}

// ---- dates --------------------------------------------------------------------------

Variant now(Context &ctx, std::span<const Variant>) { return Variant::date(dataset::codec::toDayCount(ctx.now())); }
// Truncating the day count drops the time of day, and Time keeps only that fraction.
Variant date(Context &ctx, std::span<const Variant>) { return Variant::date(std::trunc(dataset::codec::toDayCount(ctx.now()))); }
Variant time(Context &ctx, std::span<const Variant>)
{
    const double d = dataset::codec::toDayCount(ctx.now());
    return Variant::date(d - std::trunc(d));
}
Variant dateToStr(Context &, std::span<const Variant> a) { return Variant(dataset::codec::dateToText(days(a[0]))); }
Variant timeToStr(Context &, std::span<const Variant> a) { return Variant(dataset::codec::timeToText(days(a[0]))); }
Variant dateTimeToStr(Context &, std::span<const Variant> a) { return Variant(dataset::codec::dateTimeToText(days(a[0]))); }

Variant strToDate(Context &, std::span<const Variant> a)
{
    double d;
    if (!dataset::codec::parseDateTime(a[0].toStr(), d))
        throw RuntimeError(QStringLiteral("'%1' is not a valid date").arg(a[0].toStr()));
    return Variant::date(d);
}

Variant formatDateTime(Context &, std::span<const Variant> a)
{
    return Variant(dataset::codec::formatDateTime(a[0].toStr(), days(a[1])));
}

Variant incDay(Context &, std::span<const Variant> a)
{
    // Whole days are added straight to the day count, so the time of day is kept; the count
    // defaults to 1.
    return Variant::date(days(a[0]) + (a.size() > 1 ? double(a[1].toInt()) : 1.0));
}

Variant incMonth(Context &, std::span<const Variant> a)
{
    // QDate::addMonths clamps the day to the end of a shorter month, so 31 January plus one month
    // gives the last day of February.
    return moveDate(a[0], [](const QDate &d, qint64 n) { return d.addMonths(int(n)); }, a.size() > 1 ? a[1].toInt() : 1);
}

Variant incYear(Context &, std::span<const Variant> a)
{
    return moveDate(a[0], [](const QDate &d, qint64 n) { return d.addYears(int(n)); }, a.size() > 1 ? a[1].toInt() : 1);
}

Variant dayOf(Context &, std::span<const Variant> a) { return Variant(qint64(dateOf(a[0]).day())); }
Variant monthOf(Context &, std::span<const Variant> a) { return Variant(qint64(dateOf(a[0]).month())); }
Variant yearOf(Context &, std::span<const Variant> a) { return Variant(qint64(dateOf(a[0]).year())); }
Variant hourOf(Context &, std::span<const Variant> a) { return Variant(qint64(timeOf(a[0]).hour())); }
Variant minuteOf(Context &, std::span<const Variant> a) { return Variant(qint64(timeOf(a[0]).minute())); }
Variant secondOf(Context &, std::span<const Variant> a) { return Variant(qint64(timeOf(a[0]).second())); }

Variant encodeDate(Context &, std::span<const Variant> a)
{
    const QDate d(int(a[0].toInt()), int(a[1].toInt()), int(a[2].toInt()));
    // QDate leaves out-of-range parts such as month 13 as an invalid date, which becomes a script
    // error instead of a bad day count.
    if (!d.isValid())
        throw RuntimeError(QStringLiteral("Invalid argument to date encode"));
    return Variant::date(dataset::codec::toDayCount(d.startOfDay()));
}

// 1 = Sunday … 7 = Saturday
Variant dayOfWeek(Context &, std::span<const Variant> a) { return Variant(qint64(dateOf(a[0]).dayOfWeek() % 7 + 1)); }
// Qt numbers Monday 1 through Sunday 7. The mapping %7+1 turns Sunday 7 into 1, Monday 1 into 2
// and Saturday 6 into 7.
Variant daysBetween(Context &, std::span<const Variant> a)
{
    // The difference is absolute, so argument order does not matter. The 1e-9 lets a difference
    // that float error leaves at 2.9999999999 count as 3 days.
    return Variant(qint64(std::trunc(std::fabs(days(a[0]) - days(a[1])) + 1e-9)));
}

// ---- variants and messages -----------------------------------------------------------

Variant varIsNull(Context &, std::span<const Variant> a) { return Variant(a[0].isNull()); }
Variant varIsEmpty(Context &, std::span<const Variant> a) { return Variant(a[0].isEmpty()); }
Variant varToStr(Context &, std::span<const Variant> a) { return Variant(a[0].toDisplayString()); }

Variant showMessage(Context &ctx, std::span<const Variant> a)
{
    // Without a host hook the message is dropped and the call still returns an empty Variant.
    if (ctx.hooks && ctx.hooks->showMessage)
        ctx.hooks->showMessage(a[0].toDisplayString());
    return Variant();
}

} // namespace kt::script::stdroutines
