#pragma once

#include "platform/dataset/fieldtypes.h"

#include <QDateTime>

// Conversions between the values callers hand in and the values a field
// stores, and the comparisons that sorting, locating and filtering share.
// A null value is an invalid QVariant; it is distinct from empty text and 0.
namespace kt::dataset::values {

// True for a null value. QVariant::isValid() is an out-of-line call in Qt 6.4,
// and row scans ask it of every value.
inline bool isNull(const QVariant &v)
{
    return v.data_ptr().packedType == 0;
}

// A QVariant holding s, made without copying it: QVariant has no constructor
// that takes a string by move, and the copy and the release of the
// temporary were two atomic operations on every text of a packet read.
inline QVariant movedText(QString &&s)
{
    QVariant v(QMetaType::fromType<QString>());
    static_cast<QString *>(v.data())->swap(s);
    return v;
}

// Converts v to the storage form of a field of the given type (see FieldType).
// Empty text becomes null for every non-text type. Throws DataSetError when
// the value cannot be converted.
QVariant toStorage(FieldType type, int size, const QVariant &v, const QString &fieldName);

// True when v already has the storage form of the type (null always has).
bool hasStorageType(FieldType type, const QVariant &v);

// The public value of a stored value: Currency comes back as a double,
// DateTime as a local QDateTime.
QVariant toPublic(FieldType type, const QVariant &stored);

// Text, number and date views of a stored value (null gives "", 0, invalid).
QString toText(FieldType type, const QVariant &stored);
double toDouble(FieldType type, const QVariant &stored);
qint64 toInt64(FieldType type, const QVariant &stored);
bool toBool(FieldType type, const QVariant &stored);
QDateTime toDateTime(FieldType type, const QVariant &stored);

// Orders two stored values of the same field; null sorts first.
int compareStored(FieldType type, const QVariant &a, const QVariant &b, bool caseInsensitive = false);

// True when two stored values are the same value (doubles bit for bit).
bool identical(FieldType type, const QVariant &a, const QVariant &b);

// Loose comparison of a stored value with any value (for Locate and filters).
// Returns nullopt when the two cannot be compared (a null, or text that is not
// a number against a number).
std::optional<int> compareLoose(FieldType type, const QVariant &stored, const QVariant &other, bool caseInsensitive);

// Date-times are stored as wall-clock milliseconds (Julian day × 86 400 000 +
// milliseconds of the day), free of any time zone: what the database holds.
qint64 wallMs(const QDate &date, const QTime &time);
QDate wallDate(qint64 ms);
QTime wallTime(qint64 ms);
QDateTime wallDateTime(qint64 ms); // as a local QDateTime

// A wall-clock date-time handed to a database as it is, without passing
// through a time zone (QVariant::fromValue(WallClockValue{ms})).
struct WallClockValue {
    qint64 ms = 0;
};

// Parses a date, time or date-time written as yyyy-mm-dd[ hh:mm[:ss[.zzz]]] or hh:mm[:ss[.zzz]].
QDateTime parseDateTimeText(const QString &text, bool *ok);


} // namespace kt::dataset::values

Q_DECLARE_METATYPE(kt::dataset::values::WallClockValue)
