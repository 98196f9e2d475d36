#pragma once

#include <QList>
#include <QString>
#include <QVariant>

namespace kt::dataset {

// The stored type of a field. The numeric values are written into packets:
// never renumber them.
enum class FieldType : quint8 {
    Integer = 1,   // 32-bit signed; held as int
    LargeInt = 2,  // 64-bit signed; held as qlonglong
    Float = 3,     // IEEE double
    Currency = 4,  // fixed point, four decimals; held as qlonglong scaled by 10 000
    Boolean = 5,
    String = 6,    // text with a maximum size in characters (0: unlimited)
    Memo = 7,      // long text
    Date = 8,      // QDate
    Time = 9,      // QTime, millisecond precision
    DateTime = 10, // local wall-clock time, millisecond precision; held as qlonglong (values::wallMs)
    Blob = 11,     // QByteArray
};

bool isValidFieldType(quint8 code);
QString fieldTypeName(FieldType type);
bool isTextType(FieldType type);
bool isNumericType(FieldType type);
bool isBlobLike(FieldType type); // types that never take part in locating a stored row

struct FieldDef {
    QString name;
    FieldType type = FieldType::String;
    int size = 0;
    bool required = false;
    bool readOnly = false;

    bool operator==(const FieldDef &) const = default;
};

using FieldDefs = QList<FieldDef>;

inline constexpr qint64 kCurrencyScale = 10000;

} // namespace kt::dataset
