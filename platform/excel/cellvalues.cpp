#include "platform/excel/cellvalues.h"

#include <QDate>
#include <QTime>
#include <cmath>

namespace kt::excel {

namespace {

// The codes of the built-in date and time formats a workbook refers to by
// number only (the en-US and zh-CN ones; other locales map to the same kinds).
QString builtinFormatCode(int id)
{
    switch (id) {
    case 14: return QStringLiteral("m/d/yyyy");
    case 15: return QStringLiteral("d-mmm-yy");
    case 16: return QStringLiteral("d-mmm");
    case 17: return QStringLiteral("mmm-yy");
    case 18: return QStringLiteral("h:mm AM/PM");
    case 19: return QStringLiteral("h:mm:ss AM/PM");
    case 20: return QStringLiteral("h:mm");
    case 21: return QStringLiteral("h:mm:ss");
    case 22: return QStringLiteral("m/d/yyyy h:mm");
    case 45: return QStringLiteral("mm:ss");
    case 46: return QStringLiteral("[h]:mm:ss");
    case 47: return QStringLiteral("mmss.0");
    case 27: case 36: case 50: case 52: case 57: return QStringLiteral("yyyy\"年\"m\"月\"");
    case 28: case 29: case 51: case 53: case 54: case 58: return QStringLiteral("m\"月\"d\"日\"");
    case 30: return QStringLiteral("m-d-yy");
    case 31: return QStringLiteral("yyyy\"年\"m\"月\"d\"日\"");
    case 32: return QStringLiteral("h\"时\"mm\"分\"");
    case 33: return QStringLiteral("h\"时\"mm\"分\"ss\"秒\"");
    case 34: case 55: return QStringLiteral("上午/下午h\"时\"mm\"分\"");
    case 35: case 56: return QStringLiteral("上午/下午h\"时\"mm\"分\"ss\"秒\"");
    default: return {};
    }
}

struct DateParts {
    bool date = false;
    bool time = false;
};

// Scans a format code for date and time letters. Quoted text, escaped
// characters, padding and fill characters and bracketed colours or locales
// draw nothing; "[h]", "[mm]", "[ss]" are elapsed times. An "m" is a month
// unless hours or seconds are shown as well.
DateParts datePartsOf(const QString &code)
{
    DateParts parts;
    bool month = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i).toLower();
        if (c == u'"') {
            i = code.indexOf(u'"', i + 1);
            if (i < 0)
                break;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            ++i;
        } else if (c == u'[') {
            const qsizetype end = code.indexOf(u']', i + 1);
            if (end < 0)
                break;
            const QString inner = code.mid(i + 1, end - i - 1).toLower();
            if (!inner.isEmpty() && (inner.count(u'h') == inner.size() || inner.count(u'm') == inner.size()
                                     || inner.count(u's') == inner.size()))
                parts.time = true;
            i = end;
        } else if (code.mid(i, 5).compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0) {
            parts.time = true;
            i += 4;
        } else if (code.mid(i, 3).compare(QLatin1String("a/p"), Qt::CaseInsensitive) == 0) {
            parts.time = true;
            i += 2;
        } else if (c == u'y' || c == u'd') {
            parts.date = true;
        } else if (c == u'h' || c == u's') {
            parts.time = true;
        } else if (c == u'm') {
            month = true;
        }
    }
    if (month && !parts.time)
        parts.date = true;
    return parts;
}

} // namespace

QString numberText(double value)
{
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    return QString::number(value, 'g', 15);
}

QString formatCodeOf(int numFmtId, const QString &ownCode)
{
    return ownCode.isEmpty() ? builtinFormatCode(numFmtId) : ownCode;
}

bool isDateFormat(const QString &formatCode)
{
    const DateParts parts = datePartsOf(formatCode);
    return parts.date || parts.time;
}

QString serialDateText(double serial, bool date1904, const QString &formatCode)
{
    constexpr double kLastSerial = 2958466.0; // 10000-01-01 in the 1900 date system
    if (!std::isfinite(serial) || serial < 0 || serial >= kLastSerial)
        return {};
    const qint64 seconds = std::llround(serial * 86400.0);
    const qint64 days = seconds / 86400;
    const int secondOfDay = int(seconds % 86400);
    const DateParts parts = datePartsOf(formatCode);
    const QTime time = QTime(0, 0).addSecs(secondOfDay);
    if (parts.time && !parts.date && days == 0)
        return time.toString(QStringLiteral("hh:mm:ss"));
    // The 1900 system counts a 29 February 1900 that never was (serial 60).
    QDate date;
    if (date1904)
        date = QDate(1904, 1, 1).addDays(days);
    else
        date = days < 60 ? QDate(1899, 12, 31).addDays(days) : QDate(1899, 12, 30).addDays(days);
    QString text = date.toString(QStringLiteral("yyyy-MM-dd"));
    if (parts.time || secondOfDay != 0)
        text += time.toString(QStringLiteral(" hh:mm:ss"));
    return text;
}

} // namespace kt::excel
