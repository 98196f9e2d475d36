// The one value codec: day counts, decimal text and the Delphi pictures.

#include "platform/dataset/valuecodec.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace kt::dataset::codec {

namespace {

// Built once on first use. Only its date is read below, as day zero for converting in both
// directions between dates and day counts.
const QDateTime &delphiEpoch()
{
    static const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0), Qt::LocalTime);
    return epoch;
}

// How walkPicture classes each character: outside quotes, inside quotes, or one of the quote marks
// that open or close them.
enum class Quoting { Plain, Quoted, Mark };

// Visits each character of a picture, telling whether it is inside "…" or
// '…' or is one of those quote marks itself.
template <class Visit>
void walkPicture(const QString &picture, Visit visit)
{
    // A null QChar means no quote is open. A quote closes only on the mark that opened it, so a '
    // inside "…" is ordinary quoted text.
    QChar quote;
    for (QChar c : picture) {
        if (!quote.isNull()) {
            if (c == quote) {
                quote = QChar();
                visit(c, Quoting::Mark);
            } else {
                visit(c, Quoting::Quoted);
            }
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            visit(c, Quoting::Mark);
        } else {
            visit(c, Quoting::Plain);
        }
    }
}

} // namespace

// Round half away from zero at the given number of decimals, as Delphi's
// formatting routines do (unlike Round, which rounds half to even).
QString fixedDecimals(double value, int decimals)
{
    // Works on the magnitude so that std::round, which rounds halves away from zero, gives the
    // same digits for a value and its negative. For example, 12.345 at one decimal scales to
    // 123.45, rounds to 123 and prints "12.3".
    const double scale = std::pow(10.0, decimals);
    const double scaled = std::round(std::fabs(value) * scale);
    // Below 1e15 the scaled value converts to qint64 without loss. At or past that, or past 15
    // decimals, the text comes from printf's "%.*f", and its rounding follows the C library
    // instead.
    if (decimals > 15 || scaled >= 1e15) {
        char buffer[400];
        std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
        return QString::fromLatin1(buffer);
    }
    // Zero padding guarantees at least one integer digit. For example, 0.5 at two decimals scales
    // to 50, pads to "050" and reads "0.50" once the point is inserted.
    QString digits = QString::number(qint64(scaled)).rightJustified(decimals + 1, QLatin1Char('0'));
    if (decimals > 0)
        digits.insert(digits.size() - decimals, QLatin1Char('.'));
    // The minus sign is added only when a nonzero digit survives rounding, so -0.004 at two
    // decimals prints "0.00", not "-0.00".
    return (value < 0 && scaled != 0 ? QStringLiteral("-") : QString()) + digits;
}

// Expects bare digits. A comma goes before each digit whose count of digits from itself to the end
// is a multiple of three. In "1234567" that is before the 2 and the 5.
QString groupThousands(const QString &integerDigits)
{
    QString out;
    const int n = int(integerDigits.size());
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += QLatin1Char(',');
        out += integerDigits.at(i);
    }
    return out;
}

bool parseInteger(const QString &text, qint64 &value)
{
    // Blanks around the number are dropped first. Empty or blank text fails at once.
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    bool ok = false;
    // Prefixes are tested in order. "$" and "-$" read the rest as hexadecimal, with "-$" negating
    // it, and so does a case-insensitive "0x". Anything else is read as base-10 text, and bad
    // digits or overflow are reported through ok.
    if (t.startsWith(QLatin1Char('$')))
        value = t.mid(1).toLongLong(&ok, 16);
    else if (t.startsWith(QLatin1String("-$")))
        value = -t.mid(2).toLongLong(&ok, 16);
    else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        value = t.mid(2).toLongLong(&ok, 16);
    else
        value = t.toLongLong(&ok, 10);
    // value is meaningful only when this returns true.
    return ok;
}

bool parseFloat(const QString &text, double &value)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    if (!number.match(t).hasMatch())
        return false;
    bool ok = false;
    value = t.toDouble(&ok);
    return ok;
}

QString floatToText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    // Whole numbers (most quantities and keys) are written as integers; the
    // rest as printf's "%.15g" writes them, by to_chars, which is several
    // times faster: the change log turns every monitored value into text.
    if (std::fabs(value) < 1e15 && value == std::trunc(value))
        return QString::number(qint64(value));
    char buffer[64];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    // std::to_chars writes no terminating NUL, so the length comes from the returned end pointer.
    QString text = QString::fromLatin1(buffer, written.ptr - buffer);
    const qsizetype e = text.indexOf(QLatin1Char('e'));
    if (e < 0)
        return text == QLatin1String("-0") ? QStringLiteral("0") : text;
    // "1.5e-07" becomes "1.5E-7", "1e+20" becomes "1E20".
    QString mantissa = text.left(e);
    // toInt drops the exponent's "+" and leading zeros: "-07" becomes -7 and "+20" becomes 20.
    const int exponent = text.mid(e + 1).toInt();
    return mantissa + QLatin1Char('E') + QString::number(exponent);
}

// Works in three passes. The picture is split into sections at unquoted ";", the chosen section is
// scanned into digit counts, and the number is built with fixedDecimals and then wrapped in the
// section's literal text. The first section is for positive values, the second for negatives
// (printed without a minus) and the third for values that round to zero.
QString formatFloat(const QString &picture, double value)
{
    // Pick the section: positive; negative; zero.
    QStringList sections(1);
    // Quote marks stay in the section text, because the scan below needs them to skip quoted
    // characters.
    walkPicture(picture, [&](QChar c, Quoting q) {
        if (q == Quoting::Plain && c == QLatin1Char(';'))
            sections.append(QString());
        else
            sections.last() += c;
    });
    QString section = sections.value(0);
    // useSign is false when the negative section supplies its own marks. For example,
    // "0.00;(0.00)" prints -5 as "(5.00)".
    bool useSign = true;
    if (value < 0 && sections.size() > 1 && !sections.at(1).isEmpty()) {
        section = sections.at(1);
        useSign = false;
    }
    // An empty chosen section, such as from an empty picture or one starting with ";", falls back
    // to floatToText.
    if (section.isEmpty())
        return floatToText(value);

    // Read the picture: digits before and after the point, grouping, exponent.
    int intZeros = 0, intDigits = 0, fracZeros = 0, fracHashes = 0;
    bool point = false, thousands = false, seenDigit = false;
    QString exponentForm;
    int exponentZeros = 0;
    // These two positions bound the digit area, the stretch of the picture that the number
    // replaces. Text before and after the area is kept as literal.
    int firstDigitAt = -1, lastDigitAt = -1;
    {
        QChar quote;
        for (int i = 0; i < section.size(); ++i) {
            const QChar c = section.at(i);
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
                // Quoted characters are skipped here. literal() restores them later, but only when
                // they lie outside the digit area.
                continue;
            }
            if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                quote = c;
            } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
                if (firstDigitAt < 0)
                    firstDigitAt = i;
                lastDigitAt = i;
                seenDigit = true;
                if (!point) {
                    ++intDigits;
                    if (c == QLatin1Char('0') || intZeros > 0)
                        intZeros += c == QLatin1Char('0') ? 1 : 0;
                } else if (c == QLatin1Char('0')) {
                    fracZeros += 1 + fracHashes;
                    fracHashes = 0;
                } else {
                    ++fracHashes;
                }
            } else if (c == QLatin1Char('.') && !point && exponentForm.isEmpty()) {
                // A point marks the start of the digit area even with no digit before it, as in
                // ".00".
                point = true;
                if (firstDigitAt < 0)
                    firstDigitAt = i;
                lastDigitAt = i;
            } else if (c == QLatin1Char(',') && exponentForm.isEmpty()) {
                // Any comma, wherever it stands, asks for thousands separators
                // and is not printed itself (",0.00" formats 1234.5 as 1,234.50).
                thousands = true;
                if (firstDigitAt < 0)
                    firstDigitAt = i;
                lastDigitAt = std::max(lastDigitAt, i);
            } else if ((c == QLatin1Char('E') || c == QLatin1Char('e')) && seenDigit && i + 1 < section.size()
                       && (section.at(i + 1) == QLatin1Char('+') || section.at(i + 1) == QLatin1Char('-'))) {
                // E or e counts as an exponent only after a digit and when followed by a sign.
                // exponentForm keeps the letter and sign as written, and each following 0 is a
                // minimum exponent digit. The scan stops here, so anything after the exponent
                // zeros is trailing literal text.
                exponentForm = section.mid(i, 2);
                int j = i + 2;
                while (j < section.size() && section.at(j) == QLatin1Char('0'))
                    ++exponentZeros, ++j;
                lastDigitAt = j - 1;
                break;
            }
        }
    }
    if (firstDigitAt < 0)
        return section;  // a picture without digits is printed as it is

    const int decimals = fracZeros + fracHashes;
    double magnitude = std::fabs(value);
    int exponent = 0;
    // Zero skips this step, since its logarithm is undefined, and prints with exponent 0.
    if (!exponentForm.isEmpty() && magnitude != 0) {
        // The exponent is chosen so the integer digit positions are filled. With "0.00E+00" and
        // 12345, floor(log10) is 4 and intDigits is 1, so the exponent is 4 and the mantissa
        // 1.2345 prints "1.23E+04". With ".00E+00" the exponent is 5 and the result is ".12E+05".
        exponent = int(std::floor(std::log10(magnitude))) - (intDigits > 0 ? intDigits - 1 : -1);
        magnitude /= std::pow(10.0, exponent);
    }
    // Rounding happens once, at the full optional precision, before trailing optional zeros are
    // trimmed.
    QString digits = fixedDecimals(magnitude, decimals);
    QString intPart = digits.section(QLatin1Char('.'), 0, 0);
    QString fracPart = digits.section(QLatin1Char('.'), 1, 1);
    // Optional (#) decimals drop their trailing zeros.
    while (fracPart.size() > fracZeros && fracPart.endsWith(QLatin1Char('0')))
        fracPart.chop(1);
    // A lone zero integer part is printed only when the picture asks for a 0 there, so "#.00"
    // prints 0.5 as ".50".
    if (intPart == QLatin1String("0") && intZeros == 0)
        intPart.clear();
    while (intPart.size() < intZeros)
        intPart.prepend(QLatin1Char('0'));
    if (thousands)
        intPart = groupThousands(intPart);
    QString number = intPart;
    if (!fracPart.isEmpty())
        number += QLatin1Char('.') + fracPart;
    if (!exponentForm.isEmpty()) {
        QString e = QString::number(std::abs(exponent)).rightJustified(exponentZeros, QLatin1Char('0'));
        // A negative exponent always shows "-". A positive one shows "+" only in the "E+" form and
        // nothing in the "E-" form.
        const QString sign = exponent < 0 ? QStringLiteral("-") : exponentForm.at(1) == QLatin1Char('+') ? QStringLiteral("+") : QString();
        number += exponentForm.at(0) + sign + e;
    }
    // Zero is judged on the rounded text, not on the value, so 0.001 under "0.00;;Zero" takes the
    // third section and prints "Zero".
    const bool isZero = std::none_of(number.cbegin(), number.cend(), [](QChar c) { return c >= u'1' && c <= u'9'; });
    if (isZero && sections.size() > 2 && !sections.at(2).isEmpty())
        return formatFloat(sections.at(2), 0.0);  // the zero section has no ";" of its own
    // The minus is added only after the zero test, so a negative value that rounds to zero carries
    // no sign.
    if (value < 0 && useSign && !isZero)
        number.prepend(QLatin1Char('-'));

    // Literal text around the digit area stays where it was.
    auto literal = [](const QString &part) {
        QString out;
        walkPicture(part, [&](QChar c, Quoting q) {
            if (q != Quoting::Mark)
                out += c;
        });
        return out;
    };
    // Characters between the first and last digit positions that are not part of the number are
    // not printed.
    return literal(section.left(firstDigitAt)) + number + literal(section.mid(lastDigitAt + 1));
}


double toDayCount(const QDate &date, const QTime &time)
{
    // Whole days come from QDate::daysTo. An invalid time counts as midnight, so one day after the
    // epoch at 06:00 gives 1.25.
    const qint64 days = delphiEpoch().date().daysTo(date);
    const double fraction = (time.isValid() ? time.msecsSinceStartOfDay() : 0) / 86400000.0;
    // Before the epoch the fraction still counts forward from midnight: 1899-12-29 12:00 is -1.5.
    return days >= 0 ? days + fraction : days - fraction;
}

double toDayCount(const QDateTime &dateTime)
{
    // Any other time spec is converted to local time first, so the count shows this machine's
    // clock.
    const QDateTime local = dateTime.timeSpec() == Qt::LocalTime ? dateTime : dateTime.toLocalTime();
    return toDayCount(local.date(), local.time());
}

void splitDayCount(double days, QDate &date, QTime &time)
{
    // Truncating toward zero and taking the absolute fraction undo toDayCount's rule: -1.5 gives a
    // whole part of -1 and a fraction of 0.5, the day before the epoch at noon.
    const double whole = std::trunc(days);
    const double fraction = std::fabs(days - whole);
    // Rounding to whole milliseconds can reach a full day: a fraction of 0.9999999999 gives
    // 86400000. That is carried into the date as one more day at midnight, which keeps QTime in
    // range.
    qint64 ms = qint64(std::llround(fraction * 86400000.0));
    date = delphiEpoch().date().addDays(qint64(whole));
    if (ms >= 86400000) {
        date = date.addDays(1);
        ms -= 86400000;
    }
    time = QTime::fromMSecsSinceStartOfDay(int(ms));
}

QDateTime fromDayCount(double days)
{
    QDate date;
    QTime time;
    splitDayCount(days, date, time);
    return QDateTime(date, time, Qt::LocalTime);
}

// Reads the picture in runs of one letter regardless of case, and each run's length picks the
// form. "d" is the unpadded day, "dd" two digits, and "ddd" and "dddd" are weekday names; "mmm"
// and "mmmm" are month names. Names are English whatever the locale.
QString formatDateTime(const QString &picture, double days)
{
    const QDateTime dt = fromDayCount(days);
    const QDate d = dt.date();
    const QTime t = dt.time();
    static const char *const shortMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    static const char *const longMonths[] = {"January", "February", "March", "April", "May", "June", "July", "August", "September", "October", "November", "December"};
    static const char *const shortDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char *const longDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    QString out;
    const int n = int(picture.size());
    bool lastWasHour = false;
    // Decided once for the whole picture, so an am/pm or a/p marker anywhere puts every h run into
    // 12-hour form, with hours 0 and 12 both shown as 12.
    bool twelveHour = picture.contains(QLatin1String("am/pm"), Qt::CaseInsensitive)
        || picture.contains(QLatin1String("a/p"), Qt::CaseInsensitive);
    for (int i = 0; i < n;) {
        const QChar c = picture.at(i);
        const QChar lc = c.toLower();
        int run = 1;
        while (i + run < n && picture.at(i + run).toLower() == lc)
            ++run;
        auto pad = [](int v, int w) { return QString::number(v).rightJustified(w, QLatin1Char('0')); };
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            // An unclosed quote copies the rest of the picture as text.
            const qsizetype end = picture.indexOf(c, i + 1);
            out += picture.mid(i + 1, (end < 0 ? n : end) - i - 1);
            i = end < 0 ? n : int(end) + 1;
            continue;
        }
        if (lc == QLatin1Char('y')) {
            // One or two y give the last two digits of the year, padded. Three or more give the
            // year padded to four digits.
            out += run <= 2 ? pad(d.year() % 100, 2) : pad(d.year(), 4);
        } else if (lc == QLatin1Char('m')) {
            // "m" right after an hour is the minute.
            if (lastWasHour && run <= 2)
                out += run == 1 ? QString::number(t.minute()) : pad(t.minute(), 2);
            else if (run == 1)
                out += QString::number(d.month());
            else if (run == 2)
                out += pad(d.month(), 2);
            else if (run == 3)
                out += QLatin1String(shortMonths[d.month() - 1]);
            else
                out += QLatin1String(longMonths[d.month() - 1]);
            lastWasHour = false;
            i += run;
            continue;
        } else if (lc == QLatin1Char('d')) {
            if (run == 1)
                out += QString::number(d.day());
            else if (run == 2)
                out += pad(d.day(), 2);
            else if (run == 3)
                out += QLatin1String(shortDays[d.dayOfWeek() % 7]);
            else if (run == 4)
                out += QLatin1String(longDays[d.dayOfWeek() % 7]);
            else if (run == 5)
                out += dateToText(days);
            else
                out += dateToText(days);
        } else if (lc == QLatin1Char('h')) {
            int h = t.hour();
            if (twelveHour) {
                h %= 12;
                if (h == 0)
                    h = 12;
            }
            out += run == 1 ? QString::number(h) : pad(h, 2);
            lastWasHour = true;
            i += run;
            continue;
        } else if (lc == QLatin1Char('n')) {
            out += run == 1 ? QString::number(t.minute()) : pad(t.minute(), 2);
        } else if (lc == QLatin1Char('s')) {
            out += run == 1 ? QString::number(t.second()) : pad(t.second(), 2);
        } else if (lc == QLatin1Char('z')) {
            out += run >= 3 ? pad(t.msec(), 3) : QString::number(t.msec());
        } else if (lc == QLatin1Char('t')) {
            // "t" gives hours and minutes, and "tt" or longer the full time. "c" gives the date
            // and time as dateTimeToText writes them.
            out += run == 1 ? formatDateTime(QStringLiteral("hh:nn"), days) : timeToText(days);
        } else if (lc == QLatin1Char('c')) {
            out += dateTimeToText(days);
        } else if (lc == QLatin1Char('a') && picture.mid(i, 5).compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0) {
            const bool pm = t.hour() >= 12;
            const QString word = pm ? QStringLiteral("pm") : QStringLiteral("am");
            out += picture.at(i).isUpper() ? word.toUpper() : word;
            i += 5;
            continue;
        } else if (lc == QLatin1Char('a') && picture.mid(i, 3).compare(QLatin1String("a/p"), Qt::CaseInsensitive) == 0) {
            out += t.hour() >= 12 ? QLatin1Char('p') : QLatin1Char('a');
            i += 3;
            continue;
        } else if (c == QLatin1Char('/')) {
            out += QLatin1Char('-');
        } else {
            // Any other character, including an "a" that starts neither marker, is copied as many
            // times as it repeats.
            out += QString(run, c);
        }
        // Separators keep a pending hour so that "hh:mm" reads "mm" as minutes.
        if (!(c == QLatin1Char(':') || c == QLatin1Char(' ')))
            lastWasHour = false;
        i += run;
    }
    return out;
}

QString dateTimeToText(double days)
{
    const QDateTime dt = fromDayCount(days);
    // Exactly midnight, after millisecond rounding, drops the time part.
    if (dt.time().msecsSinceStartOfDay() == 0)
        return dateToText(days);
    return formatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss"), days);
}

// These fixed pictures use "n" for minutes. The "mm" in "yyyy-mm-dd" follows "-" rather than an
// hour, so it reads as the month.
QString dateToText(double days) { return formatDateTime(QStringLiteral("yyyy-mm-dd"), days); }
QString timeToText(double days) { return formatDateTime(QStringLiteral("hh:nn:ss"), days); }

bool parseDateTime(const QString &text, double &days)
{
    // The two date separators are each "-", "/" or "." and need not match. A time may follow after
    // spaces or a "T", with seconds and up to three fraction digits optional. Absent groups
    // capture empty text, which toInt reads as 0.
    static const QRegularExpression re(QStringLiteral(
        "^\\s*(\\d{4})[-/.](\\d{1,2})[-/.](\\d{1,2})(?:[ T]+(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2})(?:\\.(\\d{1,3}))?)?)?\\s*$"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return false;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), m.captured(7).toInt());
    // QDate and QTime are invalid when a part is out of range, such as month 13 or hour 24, and
    // such text is refused.
    if (!date.isValid() || !time.isValid())
        return false;
    days = toDayCount(date, time);
    return true;
}

} // namespace kt::dataset::codec
