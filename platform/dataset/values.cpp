#include "platform/dataset/values.h"
#include "platform/dataset/dataseterror.h"

#include <QTimeZone>
#include <cmath>
#include <cstring>
#include <limits>

namespace kt::dataset::values {

namespace {

const qint64 kDelphiEpochJulian = QDate(1899, 12, 30).toJulianDay();
constexpr qint64 kMsPerDay = 86400000;

[[noreturn]] void badValue(const QVariant &v, FieldType type, const QString &fieldName)
{
    throw DataSetError(QStringLiteral("'%1' is not a valid %2 value for field '%3'")
                           .arg(v.toString(), fieldTypeName(type).toLower(), fieldName));
}

bool isIntegral(int typeId)
{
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

// A number from any value; text is parsed with '.' as the decimal point.
std::optional<double> numberOf(const QVariant &v)
{
    const int t = v.typeId();
    if (isIntegral(t) || isFloating(t))
        return v.toDouble();
    if (t == QMetaType::Bool)
        return v.toBool() ? 1.0 : 0.0;
    if (t == QMetaType::QString) {
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        if (ok)
            return d;
        return std::nullopt;
    }
    if (t == QMetaType::QDateTime)
        return toDayCount(v.toDateTime());
    if (t == QMetaType::QDate)
        return toDayCount(v.toDate().startOfDay());
    return std::nullopt;
}

std::optional<qint64> integerOf(const QVariant &v)
{
    const int t = v.typeId();
    if (isIntegral(t)) {
        if (t == QMetaType::ULongLong && v.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return v.toLongLong();
    }
    if (t == QMetaType::Bool)
        return v.toBool() ? 1 : 0;
    if (t == QMetaType::QString) {
        bool ok = false;
        const qint64 i = v.toString().trimmed().toLongLong(&ok);
        if (ok)
            return i;
        return std::nullopt;
    }
    if (isFloating(t)) {
        const double d = std::nearbyint(v.toDouble());
        if (std::isfinite(d) && std::fabs(d) < 9.2e18)
            return qint64(d);
    }
    return std::nullopt;
}

std::optional<QDateTime> dateTimeOf(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::QDateTime: {
        QDateTime dt = v.toDateTime();
        if (!dt.isValid())
            return std::nullopt;
        if (dt.timeSpec() != Qt::LocalTime)
            dt = dt.toLocalTime();
        return dt;
    }
    case QMetaType::QDate:
        if (!v.toDate().isValid())
            return std::nullopt;
        return v.toDate().startOfDay();
    case QMetaType::QTime:
        if (!v.toTime().isValid())
            return std::nullopt;
        return QDateTime(QDate(1899, 12, 30), v.toTime());
    case QMetaType::QString: {
        bool ok = false;
        const QDateTime dt = parseDateTimeText(v.toString(), &ok);
        if (ok)
            return dt;
        return std::nullopt;
    }
    default:
        if (isIntegral(v.typeId()) || isFloating(v.typeId()))
            return fromDayCount(v.toDouble());
        return std::nullopt;
    }
}

QString textOf(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::QString: return v.toString();
    case QMetaType::Double: case QMetaType::Float: return formatFloat(v.toDouble());
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDate: return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QTime: return v.toTime().toString(QStringLiteral("hh:mm:ss"));
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        if (dt.time() == QTime(0, 0))
            return dt.toString(QStringLiteral("yyyy-MM-dd"));
        return dt.toString(dt.time().msec() ? QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz") : QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }
    case QMetaType::QByteArray: return QString::fromUtf8(v.toByteArray());
    default: return v.toString();
    }
}

template <typename T>
int cmp(const T &a, const T &b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

QString formatFloat(double d)
{
    if (d == 0)
        return QStringLiteral("0");
    return QString::number(d, 'g', 15);
}

double toDayCount(const QDateTime &dt)
{
    const qint64 days = dt.date().toJulianDay() - kDelphiEpochJulian;
    return double(days) + double(dt.time().msecsSinceStartOfDay()) / double(kMsPerDay);
}

QDateTime fromDayCount(double days)
{
    const double whole = std::floor(days);
    qint64 ms = qint64(std::llround((days - whole) * double(kMsPerDay)));
    qint64 day = qint64(whole);
    if (ms >= kMsPerDay) {
        ms -= kMsPerDay;
        ++day;
    }
    return QDateTime(QDate::fromJulianDay(day + kDelphiEpochJulian), QTime::fromMSecsSinceStartOfDay(int(ms)));
}

QDateTime parseDateTimeText(const QString &input, bool *ok)
{
    const QString text = input.trimmed();
    *ok = false;
    static const QStringList dateTimeFormats = {
        QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"), QStringLiteral("yyyy-MM-dd HH:mm:ss"),
        QStringLiteral("yyyy-MM-dd HH:mm"),        QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"),
        QStringLiteral("yyyy-MM-ddTHH:mm:ss"),     QStringLiteral("yyyy-M-d H:m:s"),
        QStringLiteral("yyyy/M/d H:m:s"),          QStringLiteral("yyyy-M-d"),
        QStringLiteral("yyyy/M/d"),
    };
    for (const QString &f : dateTimeFormats) {
        QDateTime dt = QDateTime::fromString(text, f);
        if (dt.isValid()) {
            *ok = true;
            return dt;
        }
    }
    static const QStringList timeFormats = {QStringLiteral("HH:mm:ss.zzz"), QStringLiteral("HH:mm:ss"),
                                            QStringLiteral("H:m:s"), QStringLiteral("HH:mm")};
    for (const QString &f : timeFormats) {
        const QTime t = QTime::fromString(text, f);
        if (t.isValid()) {
            *ok = true;
            return QDateTime(QDate(1899, 12, 30), t);
        }
    }
    return {};
}

QVariant toStorage(FieldType type, int size, const QVariant &v, const QString &fieldName)
{
    if (!v.isValid() || v.typeId() == QMetaType::Nullptr)
        return {};
    const int t = v.typeId();
    if (!isTextType(type) && t == QMetaType::QString && v.toString().trimmed().isEmpty())
        return {};

    switch (type) {
    case FieldType::Integer: {
        const auto i = integerOf(v);
        if (!i || *i < std::numeric_limits<int>::min() || *i > std::numeric_limits<int>::max())
            badValue(v, type, fieldName);
        return QVariant(int(*i));
    }
    case FieldType::LargeInt: {
        const auto i = integerOf(v);
        if (!i)
            badValue(v, type, fieldName);
        return QVariant(qlonglong(*i));
    }
    case FieldType::Float: {
        if (isFloating(t))
            return QVariant(v.toDouble());
        const auto d = numberOf(v);
        if (!d)
            badValue(v, type, fieldName);
        return QVariant(*d);
    }
    case FieldType::Currency: {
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
            const QString s = v.toString().trimmed();
            if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || s == QLatin1String("1")
                || s.compare(QLatin1String("t"), Qt::CaseInsensitive) == 0)
                return QVariant(true);
            if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || s == QLatin1String("0")
                || s.compare(QLatin1String("f"), Qt::CaseInsensitive) == 0)
                return QVariant(false);
            badValue(v, type, fieldName);
        }
        const auto d = numberOf(v);
        if (!d)
            badValue(v, type, fieldName);
        return QVariant(*d != 0);
    }
    case FieldType::String:
    case FieldType::Memo: {
        QString s = textOf(v);
        if (type == FieldType::String && size > 0 && s.size() > size)
            s.truncate(size);
        return QVariant(s);
    }
    case FieldType::Date: {
        const auto dt = dateTimeOf(v);
        if (!dt)
            badValue(v, type, fieldName);
        return QVariant(dt->date());
    }
    case FieldType::Time: {
        const auto dt = dateTimeOf(v);
        if (!dt)
            badValue(v, type, fieldName);
        return QVariant(dt->time());
    }
    case FieldType::DateTime: {
        const auto dt = dateTimeOf(v);
        if (!dt)
            badValue(v, type, fieldName);
        return QVariant(*dt);
    }
    case FieldType::Blob:
        if (t == QMetaType::QByteArray)
            return v;
        if (t == QMetaType::QString)
            return QVariant(v.toString().toUtf8());
        badValue(v, type, fieldName);
    }
    badValue(v, type, fieldName);
}

QVariant toPublic(FieldType type, const QVariant &stored)
{
    if (type == FieldType::Currency && stored.isValid())
        return QVariant(double(stored.toLongLong()) / double(kCurrencyScale));
    return stored;
}

QString toText(FieldType type, const QVariant &stored)
{
    if (!stored.isValid())
        return {};
    if (type == FieldType::Currency)
        return formatFloat(double(stored.toLongLong()) / double(kCurrencyScale));
    if (type == FieldType::DateTime) {
        const QDateTime dt = stored.toDateTime();
        return dt.toString(dt.time().msec() ? QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz") : QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }
    return textOf(stored);
}

double toDouble(FieldType type, const QVariant &stored)
{
    if (!stored.isValid())
        return 0;
    switch (type) {
    case FieldType::Currency: return double(stored.toLongLong()) / double(kCurrencyScale);
    case FieldType::Date: return toDayCount(stored.toDate().startOfDay());
    case FieldType::Time: return double(stored.toTime().msecsSinceStartOfDay()) / double(kMsPerDay);
    case FieldType::DateTime: return toDayCount(stored.toDateTime());
    default: return numberOf(stored).value_or(0);
    }
}

qint64 toInt64(FieldType type, const QVariant &stored)
{
    if (!stored.isValid())
        return 0;
    switch (type) {
    case FieldType::Integer: case FieldType::LargeInt: return stored.toLongLong();
    case FieldType::Currency: return qint64(std::nearbyint(double(stored.toLongLong()) / double(kCurrencyScale)));
    default: {
        const auto i = integerOf(stored);
        if (i)
            return *i;
        return qint64(std::nearbyint(toDouble(type, stored)));
    }
    }
}

bool toBool(FieldType type, const QVariant &stored)
{
    if (!stored.isValid())
        return false;
    if (type == FieldType::Boolean)
        return stored.toBool();
    if (isTextType(type)) {
        const QString s = stored.toString().trimmed();
        return s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || (!s.isEmpty() && s != QLatin1String("0") && s.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0);
    }
    return toDouble(type, stored) != 0;
}

QDateTime toDateTime(FieldType type, const QVariant &stored)
{
    if (!stored.isValid())
        return {};
    if (type == FieldType::Currency)
        return fromDayCount(toDouble(type, stored));
    return dateTimeOf(stored).value_or(QDateTime());
}

int compareStored(FieldType type, const QVariant &a, const QVariant &b, bool caseInsensitive)
{
    const bool an = !a.isValid(), bn = !b.isValid();
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    switch (type) {
    case FieldType::Integer: return cmp(a.toInt(), b.toInt());
    case FieldType::LargeInt:
    case FieldType::Currency: return cmp(a.toLongLong(), b.toLongLong());
    case FieldType::Float: return cmp(a.toDouble(), b.toDouble());
    case FieldType::Boolean: return cmp(a.toBool(), b.toBool());
    case FieldType::String:
    case FieldType::Memo: {
        const int c = QString::compare(a.toString(), b.toString(), caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    case FieldType::Date: return cmp(a.toDate(), b.toDate());
    case FieldType::Time: return cmp(a.toTime(), b.toTime());
    case FieldType::DateTime: return cmp(a.toDateTime(), b.toDateTime());
    case FieldType::Blob: {
        const int c = a.toByteArray().compare(b.toByteArray());
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    }
    return 0;
}

bool identical(FieldType type, const QVariant &a, const QVariant &b)
{
    if (a.isValid() != b.isValid())
        return false;
    if (!a.isValid())
        return true;
    if (type == FieldType::Float) {
        const double x = a.toDouble(), y = b.toDouble();
        return std::memcmp(&x, &y, sizeof x) == 0;
    }
    if (isTextType(type))
        return a.toString() == b.toString();
    return compareStored(type, a, b) == 0;
}

std::optional<int> compareLoose(FieldType type, const QVariant &stored, const QVariant &other, bool caseInsensitive)
{
    if (!stored.isValid() || !other.isValid() || other.typeId() == QMetaType::Nullptr)
        return std::nullopt;
    switch (type) {
    case FieldType::Integer:
    case FieldType::LargeInt: {
        if (isIntegral(other.typeId()))
            return cmp(stored.toLongLong(), other.toLongLong());
        const auto d = numberOf(other);
        if (!d)
            return std::nullopt;
        return cmp(double(stored.toLongLong()), *d);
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
        return cmp(stored.toBool(), b);
    }
    case FieldType::String:
    case FieldType::Memo: {
        const int c = QString::compare(stored.toString(), textOf(other), caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::DateTime: {
        const auto dt = dateTimeOf(other);
        if (!dt)
            return std::nullopt;
        if (type == FieldType::Date)
            return cmp(stored.toDate(), dt->date());
        if (type == FieldType::Time)
            return cmp(stored.toTime(), dt->time());
        return cmp(stored.toDateTime(), *dt);
    }
    case FieldType::Blob: {
        const QByteArray b = other.typeId() == QMetaType::QByteArray ? other.toByteArray() : textOf(other).toUtf8();
        const int c = stored.toByteArray().compare(b);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    }
    return std::nullopt;
}

} // namespace kt::dataset::values
