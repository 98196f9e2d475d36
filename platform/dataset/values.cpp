/*
 * Converts caller values into one fixed storage type per FieldType, and converts stored values
 * back into public values, text, numbers, booleans and date-times. toStorage is the only path into
 * storage. It either produces exactly the type that hasStorageType checks or throws DataSetError
 * through badValue, and the readers rely on that to unwrap values with as<T> without checks.
 * Date-times are stored as zone-free wall-clock milliseconds counted from Julian day zero, and
 * Currency as a qlonglong scaled by kCurrencyScale. Date inputs of every kind are first brought to
 * a WallClock, and numeric dates go through the codec's day counts. compareStored orders two
 * stored values, while compareLoose compares a stored value with any caller value.
 */
#include "platform/dataset/values.h"
#include "platform/dataset/valuecodec.h"
#include "platform/dataset/dataseterror.h"

#include <QRegularExpression>
#include <cmath>
#include <cstring>
#include <limits>

namespace kt::dataset::values {

namespace {

// Milliseconds per day; it splits wall-clock milliseconds into a Julian day and a time of day.
constexpr qint64 kMsPerDay = 86400000;

// Stored values always hold exactly the type their field stores (see
// FieldType), so hot paths read them without QVariant's conversions.
template <typename T>
const T &as(const QVariant &v)
{
    // Reads the payload directly with no type check, so each use must already know the held type.
    // The readers below test for null before reaching it.
    return *static_cast<const T *>(v.constData());
}

[[noreturn]] void badValue(const QVariant &v, FieldType type, const QString &fieldName)
{
    // Always throws. The message quotes the value's own text, the type name in lower case and the
    // field name.
    throw DataSetError(QStringLiteral("'%1' is not a valid %2 value for field '%3'")
                           .arg(v.toString(), fieldTypeName(type).toLower(), fieldName));
}

bool isIntegral(int typeId)
{
    // Bool is not among these; callers handle it on its own.
    switch (typeId) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Long: case QMetaType::ULong:
    case QMetaType::Char: case QMetaType::SChar: case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

bool isFloating(int typeId)
{
    return typeId == QMetaType::Double || typeId == QMetaType::Float;
}

// A date and time of day with no time zone. Every date or time input is brought to this form
// before it is stored or compared.
struct WallClock {
    QDate date;
    QTime time;
    qint64 ms() const { return wallMs(date, time); }
};

WallClock fromDays(double days)
{
    WallClock w;
    codec::splitDayCount(days, w.date, w.time);
    return w;
}

// Tries formats from most to least specific, and the first success wins. Date-only text gets
// midnight. Time-only text gets the day-zero date of the codec's day counts, so it converts to a
// count between 0 and 1.
std::optional<WallClock> parseWallClock(const QString &input)
{
    const QString text = input.trimmed();
    static const QStringList dateTimeFormats = {
        QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"), QStringLiteral("yyyy-MM-dd HH:mm:ss"),
        QStringLiteral("yyyy-MM-dd HH:mm"),        QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"),
        QStringLiteral("yyyy-MM-ddTHH:mm:ss"),     QStringLiteral("yyyy-M-d H:m:s"),
        QStringLiteral("yyyy/M/d H:m:s"),
    };
    // A space or T after the first character splits the text. A separator at position 0 is not a
    // split, and such text goes on to the date-only and time-only formats.
    const qsizetype blank = text.indexOf(QRegularExpression(QStringLiteral("[ T]")));
    if (blank > 0) {
        for (const QString &f : dateTimeFormats) {
            // Each format is split at its own separator and the halves are parsed separately. So
            // text with either " " or "T" can match formats written with either one.
            const qsizetype split = f.indexOf(QRegularExpression(QStringLiteral("[ T]")));
            const QDate d = QDate::fromString(text.left(blank), f.left(split));
            const QTime t = QTime::fromString(text.mid(blank + 1), f.mid(split + 1));
            if (d.isValid() && t.isValid())
                return WallClock{d, t};
        }
        // Once the text has a separator, date-only and time-only formats are not tried.
        return std::nullopt;
    }
    for (const char *f : {"yyyy-MM-dd", "yyyy-M-d", "yyyy/M/d"}) {
        const QDate d = QDate::fromString(text, QLatin1String(f));
        if (d.isValid())
            return WallClock{d, QTime(0, 0)};
    }
    for (const char *f : {"HH:mm:ss.zzz", "HH:mm:ss", "H:m:s", "HH:mm"}) {
        const QTime t = QTime::fromString(text, QLatin1String(f));
        if (t.isValid())
            return WallClock{QDate(1899, 12, 30), t};
    }
    return std::nullopt;
}

std::optional<WallClock> wallClockOf(const QVariant &v)
{
    if (v.metaType() == QMetaType::fromType<WallClockValue>()) {
        // WallClockValue already holds wall milliseconds and is split back without any zone
        // handling.
        const qint64 ms = v.value<WallClockValue>().ms;
        return WallClock{wallDate(ms), wallTime(ms)};
    }
    switch (v.typeId()) {
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        if (!dt.isValid())
            return std::nullopt;
        const QDateTime local = dt.timeSpec() == Qt::LocalTime ? dt : dt.toLocalTime();
        return WallClock{local.date(), local.time()};
    }
    case QMetaType::QDate:
        if (!v.toDate().isValid())
            return std::nullopt;
        return WallClock{v.toDate(), QTime(0, 0)};
    case QMetaType::QTime:
        if (!v.toTime().isValid())
            return std::nullopt;
        return WallClock{QDate(1899, 12, 30), v.toTime()};
    case QMetaType::QString:
        return parseWallClock(v.toString());
    default:
        // Numbers are read as day counts, and a count that yields no valid date is refused. Bool
        // reaches here too but is not numeric in isIntegral, so it gives nullopt.
        if (isIntegral(v.typeId()) || isFloating(v.typeId())) {
            const WallClock w = fromDays(v.toDouble());
            if (w.date.isValid())
                return w;
        }
        return std::nullopt;
    }
}

// A number from any value; text is parsed with '.' as the decimal point.
std::optional<double> numberOf(const QVariant &v)
{
    const int t = v.typeId();
    if (isIntegral(t) || isFloating(t))
        return v.toDouble();
    if (t == QMetaType::Bool)
        return v.toBool() ? 1.0 : 0.0;
    if (t == QMetaType::QString) {
        double d = 0;
        if (codec::parseFloat(v.toString(), d))
            return d;
        return std::nullopt;
    }
    // Dates and date-times become day counts. QTime is not read as a number here.
    if (t == QMetaType::QDateTime || t == QMetaType::QDate) {
        const auto w = wallClockOf(v);
        if (w)
            return codec::toDayCount(w->date, w->time);
    }
    return std::nullopt;
}

std::optional<qint64> integerOf(const QVariant &v)
{
    const int t = v.typeId();
    if (isIntegral(t)) {
        // A ULongLong above qint64's maximum could not be held as qint64, so it is refused.
        if (t == QMetaType::ULongLong && v.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return v.toLongLong();
    }
    if (t == QMetaType::Bool)
        return v.toBool() ? 1 : 0;
    if (t == QMetaType::QString) {
        bool ok = false;
        // Text must be a plain base-10 integer, so "1.0" and "$FF" are refused here.
        const qint64 i = v.toString().trimmed().toLongLong(&ok);
        if (ok)
            return i;
        return std::nullopt;
    }
    if (isFloating(t)) {
        // Under the default rounding mode nearbyint sends halves to even: 2.5 becomes 2 and 3.5
        // becomes 4. The 9.2e18 bound keeps the cast below qint64's limit of about 9.22e18.
        const double d = std::nearbyint(v.toDouble());
        if (std::isfinite(d) && std::fabs(d) < 9.2e18)
            return qint64(d);
    }
    return std::nullopt;
}

QString formatWall(const QDate &d, const QTime &t)
{
    // Midnight prints as the date alone. Milliseconds appear only when nonzero.
    if (t == QTime(0, 0))
        return d.toString(QStringLiteral("yyyy-MM-dd"));
    return d.toString(QStringLiteral("yyyy-MM-dd ")) + t.toString(t.msec() ? QStringLiteral("hh:mm:ss.zzz") : QStringLiteral("hh:mm:ss"));
}

// Text of a value that is not a stored value (a caller's value or a literal).
QString textOf(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::QString: return v.toString();
    case QMetaType::Double: case QMetaType::Float: return codec::floatToText(v.toDouble());
    // Booleans read "True" or "False", times drop milliseconds, and date-times are shown in local
    // wall-clock form.
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDate: return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QTime: return v.toTime().toString(QStringLiteral("hh:mm:ss"));
    case QMetaType::QDateTime: {
        const auto w = wallClockOf(v);
        return w ? formatWall(w->date, w->time) : QString();
    }
    case QMetaType::QByteArray: return QString::fromUtf8(v.toByteArray());
    default: return v.toString();
    }
}

template <typename T>
int cmp(const T &a, const T &b)
{
    // Only operator< is used. Values that are neither less nor greater, such as a NaN against
    // anything, come out equal.
    return a < b ? -1 : (b < a ? 1 : 0);
}

int sign(int c)
{
    // Clamps QString and QByteArray comparison results, which may have any magnitude, to -1, 0 or
    // 1.
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

} // namespace

qint64 wallMs(const QDate &date, const QTime &time)
{
    // The Julian day times a day's milliseconds, plus the time of day. An invalid time counts as
    // midnight. The result has no zone and is what DateTime fields store.
    return date.toJulianDay() * kMsPerDay + (time.isValid() ? time.msecsSinceStartOfDay() : 0);
}

QDate wallDate(qint64 ms)
{
    // Negative counts round toward negative infinity: -1 ms gives Julian day -1 rather than 0,
    // matching wallTime.
    return QDate::fromJulianDay(ms >= 0 ? ms / kMsPerDay : -((-ms + kMsPerDay - 1) / kMsPerDay));
}

QTime wallTime(qint64 ms)
{
    // % keeps the sign of ms, so negatives are shifted into 0..86399999: -1 becomes 86399999,
    // which is 23:59:59.999.
    qint64 r = ms % kMsPerDay;
    if (r < 0)
        r += kMsPerDay;
    return QTime::fromMSecsSinceStartOfDay(int(r));
}

QDateTime wallDateTime(qint64 ms)
{
    return QDateTime(wallDate(ms), wallTime(ms));
}

QDateTime parseDateTimeText(const QString &text, bool *ok)
{
    // ok must point to a bool and is written on every call. On failure the result is an invalid
    // QDateTime.
    const auto w = parseWallClock(text);
    *ok = w.has_value();
    return w ? QDateTime(w->date, w->time) : QDateTime();
}

// Values already in the storage type pass through unchanged. Others are converted or refused, so
// "42" for an Integer field goes through integerOf and is stored as int 42. An invalid result
// stands for null.
QVariant toStorage(FieldType type, int size, const QVariant &v, const QString &fieldName)
{
    if (!v.isValid() || v.typeId() == QMetaType::Nullptr)
        return {};
    const int t = v.typeId();
    // Blank text counts as null for every non-text field, so blank input empties a numeric, date
    // or boolean field instead of failing.
    if (!isTextType(type) && t == QMetaType::QString && v.toString().trimmed().isEmpty())
        return {};

    switch (type) {
    case FieldType::Integer: {
        if (t == QMetaType::Int)
            return v;
        const auto i = integerOf(v);
        // Values outside int's range, such as 3000000000, fail rather than wrap.
        if (!i || *i < std::numeric_limits<int>::min() || *i > std::numeric_limits<int>::max())
            badValue(v, type, fieldName);
        return QVariant(int(*i));
    }
    case FieldType::LargeInt: {
        if (t == QMetaType::LongLong)
            return v;
        const auto i = integerOf(v);
        if (!i)
            badValue(v, type, fieldName);
        return QVariant(qlonglong(*i));
    }
    case FieldType::Float: {
        if (t == QMetaType::Double)
            return v;
        if (t == QMetaType::Float)
            return QVariant(double(v.toFloat()));
        const auto d = numberOf(v);
        if (!d)
            badValue(v, type, fieldName);
        return QVariant(*d);
    }
    case FieldType::Currency: {
        // Integers are scaled with integer arithmetic. Other numbers are scaled as doubles and
        // rounded to the nearest unit with nearbyint, after non-finite values and magnitudes over
        // 9.2e14 are refused.
        if (isIntegral(t))
            return QVariant(qlonglong(v.toLongLong() * kCurrencyScale));
        const auto d = numberOf(v);
        if (!d || !std::isfinite(*d) || std::fabs(*d) > 9.2e14)
            badValue(v, type, fieldName);
        return QVariant(qlonglong(std::nearbyint(*d * double(kCurrencyScale))));
    }
    case FieldType::Boolean: {
        if (t == QMetaType::Bool)
            return v;
        if (t == QMetaType::QString) {
            // After trimming, text accepts true, t or 1 and false, f or 0, with letters in any
            // case. Any other text fails rather than being read as a number.
            const QString s = v.toString().trimmed();
            if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || s == QLatin1String("1")
                || s.compare(QLatin1String("t"), Qt::CaseInsensitive) == 0)
                return QVariant(true);
            if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || s == QLatin1String("0")
                || s.compare(QLatin1String("f"), Qt::CaseInsensitive) == 0)
                return QVariant(false);
            badValue(v, type, fieldName);
        }
        // Numbers, and dates as day counts, are true when nonzero.
        const auto d = numberOf(v);
        if (!d)
            badValue(v, type, fieldName);
        return QVariant(*d != 0);
    }
    case FieldType::String:
    case FieldType::Memo: {
        // Text that already fits is kept as it is. String limits its length to size when size is
        // positive; Memo has no limit.
        if (t == QMetaType::QString && (type == FieldType::Memo || size <= 0 || as<QString>(v).size() <= size))
            return v;
        QString s = textOf(v);
        if (type == FieldType::String && size > 0 && s.size() > size)
            s.truncate(size);
        return QVariant(s);
    }
    case FieldType::Date: {
        if (t == QMetaType::QDate && as<QDate>(v).isValid())
            return v;
        // Date keeps only the date part of a date-time input, and Time below keeps only its time
        // part.
        const auto w = wallClockOf(v);
        if (!w)
            badValue(v, type, fieldName);
        return QVariant(w->date);
    }
    case FieldType::Time: {
        if (t == QMetaType::QTime && as<QTime>(v).isValid())
            return v;
        const auto w = wallClockOf(v);
        if (!w)
            badValue(v, type, fieldName);
        return QVariant(w->time);
    }
    case FieldType::DateTime: {
        const auto w = wallClockOf(v);
        if (!w)
            badValue(v, type, fieldName);
        // DateTime stores wall milliseconds rather than a QDateTime, so stored values compare and
        // copy as plain integers.
        return QVariant(qlonglong(w->ms()));
    }
    case FieldType::Blob:
        if (t == QMetaType::QByteArray)
            return v;
        if (t == QMetaType::QString)
            return QVariant(v.toString().toUtf8());
        badValue(v, type, fieldName);
    }
    // Reached only for a FieldType value that no case above handles.
    badValue(v, type, fieldName);
}

bool hasStorageType(FieldType type, const QVariant &v)
{
    // A null is acceptable for every field type.
    if (!v.isValid())
        return true;
    switch (type) {
    case FieldType::Integer: return v.typeId() == QMetaType::Int;
    case FieldType::LargeInt:
    case FieldType::Currency:
    case FieldType::DateTime: return v.typeId() == QMetaType::LongLong;
    case FieldType::Float: return v.typeId() == QMetaType::Double;
    case FieldType::Boolean: return v.typeId() == QMetaType::Bool;
    case FieldType::String:
    case FieldType::Memo: return v.typeId() == QMetaType::QString;
    case FieldType::Date: return v.typeId() == QMetaType::QDate;
    case FieldType::Time: return v.typeId() == QMetaType::QTime;
    case FieldType::Blob: return v.typeId() == QMetaType::QByteArray;
    }
    return false;
}

QVariant toPublic(FieldType type, const QVariant &stored)
{
    // Undoes the two storage encodings: Currency's scaled integer becomes a double and DateTime's
    // wall milliseconds a local QDateTime. Other types are shown as stored.
    if (!stored.isValid())
        return stored;
    if (type == FieldType::Currency)
        return QVariant(double(as<qlonglong>(stored)) / double(kCurrencyScale));
    if (type == FieldType::DateTime)
        return QVariant(wallDateTime(as<qlonglong>(stored)));
    return stored;
}

QString toText(FieldType type, const QVariant &stored)
{
    if (!stored.isValid())
        return {};
    switch (type) {
    case FieldType::Currency: return codec::floatToText(double(as<qlonglong>(stored)) / double(kCurrencyScale));
    // Unlike formatWall, DateTime text always includes the time, with midnight shown as 00:00:00.
    case FieldType::DateTime: {
        const qint64 ms = as<qlonglong>(stored);
        const QTime t = wallTime(ms);
        return wallDate(ms).toString(QStringLiteral("yyyy-MM-dd ")) + t.toString(t.msec() ? QStringLiteral("hh:mm:ss.zzz") : QStringLiteral("hh:mm:ss"));
    }
    case FieldType::Integer: return QString::number(as<int>(stored));
    case FieldType::LargeInt: return QString::number(as<qlonglong>(stored));
    default: return textOf(stored);
    }
}

double toDouble(FieldType type, const QVariant &stored)
{
    if (!stored.isValid())
        return 0;
    switch (type) {
    case FieldType::Integer: return as<int>(stored);
    case FieldType::LargeInt: return double(as<qlonglong>(stored));
    case FieldType::Float: return as<double>(stored);
    case FieldType::Currency: return double(as<qlonglong>(stored)) / double(kCurrencyScale);
    // Date and DateTime become day counts. Time becomes a fraction of a day, so 06:00 gives 0.25.
    case FieldType::Date: return codec::toDayCount(as<QDate>(stored), QTime(0, 0));
    case FieldType::Time: return double(as<QTime>(stored).msecsSinceStartOfDay()) / double(kMsPerDay);
    case FieldType::DateTime: {
        const qint64 ms = as<qlonglong>(stored);
        return codec::toDayCount(wallDate(ms), wallTime(ms));
    }
    // Booleans, text and blobs go through numberOf. Booleans give 1 or 0, while unparsable text
    // and blobs give 0.
    default: return numberOf(stored).value_or(0);
    }
}

qint64 toInt64(FieldType type, const QVariant &stored)
{
    if (!stored.isValid())
        return 0;
    switch (type) {
    case FieldType::Integer: return as<int>(stored);
    case FieldType::LargeInt: return as<qlonglong>(stored);
    case FieldType::Currency: return qint64(std::nearbyint(double(as<qlonglong>(stored)) / double(kCurrencyScale)));
    case FieldType::Boolean: return as<bool>(stored) ? 1 : 0;
    case FieldType::String:
    case FieldType::Memo: {
        // Text is tried as an integer first, so values beyond a double's 53-bit precision stay
        // exact. Otherwise it is read as a number and rounded.
        const auto i = integerOf(stored);
        if (i)
            return *i;
        return qint64(std::nearbyint(numberOf(stored).value_or(0)));
    }
    default: return qint64(std::nearbyint(toDouble(type, stored)));
    }
}

bool toBool(FieldType type, const QVariant &stored)
{
    if (!stored.isValid())
        return false;
    if (type == FieldType::Boolean)
        return as<bool>(stored);
    if (isTextType(type)) {
        const QString s = as<QString>(stored).trimmed();
        // Text is false only when blank, "0" or "false" in any case. Any other text, such as "no",
        // is true.
        return !s.isEmpty() && s != QLatin1String("0") && s.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0;
    }
    return toDouble(type, stored) != 0;
}

QDateTime toDateTime(FieldType type, const QVariant &stored)
{
    if (!stored.isValid())
        return {};
    switch (type) {
    case FieldType::DateTime: return wallDateTime(as<qlonglong>(stored));
    // Date becomes local midnight. Time lands on day zero of the day counts.
    case FieldType::Date: return as<QDate>(stored).startOfDay();
    case FieldType::Time: return QDateTime(QDate(1899, 12, 30), as<QTime>(stored));
    case FieldType::String:
    case FieldType::Memo: {
        const auto w = parseWallClock(as<QString>(stored));
        return w ? QDateTime(w->date, w->time) : QDateTime();
    }
    // Numbers and booleans are read as day counts.
    default: return codec::fromDayCount(toDouble(type, stored));
    }
}

int compareStored(FieldType type, const QVariant &a, const QVariant &b, bool caseInsensitive)
{
    const bool an = isNull(a), bn = isNull(b);
    // Nulls, as isNull judges them, sort before every value, and two nulls are equal.
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    switch (type) {
    case FieldType::Integer: return cmp(as<int>(a), as<int>(b));
    case FieldType::LargeInt:
    case FieldType::Currency:
    case FieldType::DateTime: return cmp(as<qlonglong>(a), as<qlonglong>(b));
    case FieldType::Float: return cmp(as<double>(a), as<double>(b));
    case FieldType::Boolean: return cmp(as<bool>(a), as<bool>(b));
    case FieldType::String:
    case FieldType::Memo:
        return sign(QString::compare(as<QString>(a), as<QString>(b), caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive));
    case FieldType::Date: return cmp(as<QDate>(a), as<QDate>(b));
    case FieldType::Time: return cmp(as<QTime>(a), as<QTime>(b));
    case FieldType::Blob: return sign(as<QByteArray>(a).compare(as<QByteArray>(b)));
    }
    return 0;
}

bool identical(FieldType type, const QVariant &a, const QVariant &b)
{
    if (isNull(a) != isNull(b))
        return false;
    if (isNull(a))
        return true;
    if (type == FieldType::Float)
        return std::memcmp(a.constData(), b.constData(), sizeof(double)) == 0;
    return compareStored(type, a, b) == 0;
}

std::optional<int> compareLoose(FieldType type, const QVariant &stored, const QVariant &other, bool caseInsensitive)
{
    // nullopt means either side is null or the caller's value cannot be read as the field's type.
    // It is never an ordering.
    if (!stored.isValid() || !other.isValid() || other.typeId() == QMetaType::Nullptr)
        return std::nullopt;
    switch (type) {
    case FieldType::Integer:
    case FieldType::LargeInt: {
        const qint64 s = type == FieldType::Integer ? qint64(as<int>(stored)) : qint64(as<qlonglong>(stored));
        // Integral values compare exactly in 64 bits, and anything else compares as a double, so a
        // stored 1 against "1.5" gives -1.
        if (isIntegral(other.typeId()))
            return cmp(s, qint64(other.toLongLong()));
        const auto d = numberOf(other);
        if (!d)
            return std::nullopt;
        return cmp(double(s), *d);
    }
    case FieldType::Float:
    case FieldType::Currency: {
        const auto d = numberOf(other);
        if (!d)
            return std::nullopt;
        return cmp(toDouble(type, stored), *d);
    }
    case FieldType::Boolean: {
        bool b;
        if (other.typeId() == QMetaType::Bool) {
            b = other.toBool();
        } else if (other.typeId() == QMetaType::QString) {
            try {
                // Text follows toStorage's boolean rules, and text it refuses gives nullopt. Blank
                // text becomes a null QVariant, whose toBool is false.
                b = toStorage(type, 0, other, QString()).toBool();
            } catch (const DataSetError &) {
                return std::nullopt;
            }
        } else {
            const auto d = numberOf(other);
            if (!d)
                return std::nullopt;
            b = *d != 0;
        }
        return cmp(as<bool>(stored), b);
    }
    case FieldType::String:
    case FieldType::Memo:
        // The other value is compared by its text, so numbers compare as strings and "10" sorts
        // before "9".
        return sign(QString::compare(as<QString>(stored), textOf(other), caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive));
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::DateTime: {
        const auto w = wallClockOf(other);
        if (!w)
            return std::nullopt;
        // Date compares only the date part and Time only the time of day. DateTime compares full
        // wall milliseconds.
        if (type == FieldType::Date)
            return cmp(as<QDate>(stored), w->date);
        if (type == FieldType::Time)
            return cmp(as<QTime>(stored), w->time);
        return cmp(qint64(as<qlonglong>(stored)), w->ms());
    }
    case FieldType::Blob: {
        // Anything other than a byte array is compared as its UTF-8 text.
        const QByteArray b = other.typeId() == QMetaType::QByteArray ? other.toByteArray() : textOf(other).toUtf8();
        return sign(as<QByteArray>(stored).compare(b));
    }
    }
    return std::nullopt;
}

} // namespace kt::dataset::values
