/*
 * Names and classifies the field type codes that packets carry.
 */
#include "platform/dataset/fieldtypes.h"

namespace kt::dataset {

bool isValidFieldType(quint8 code)
{
    // Relies on the codes running without gaps from Integer to Blob, so a type added after Blob
    // must move this upper bound.
    return code >= quint8(FieldType::Integer) && code <= quint8(FieldType::Blob);
}

QString fieldTypeName(FieldType type)
{
    switch (type) {
    case FieldType::Integer: return QStringLiteral("Integer");
    case FieldType::LargeInt: return QStringLiteral("LargeInt");
    case FieldType::Float: return QStringLiteral("Float");
    case FieldType::Currency: return QStringLiteral("Currency");
    case FieldType::Boolean: return QStringLiteral("Boolean");
    case FieldType::String: return QStringLiteral("String");
    case FieldType::Memo: return QStringLiteral("Memo");
    case FieldType::Date: return QStringLiteral("Date");
    case FieldType::Time: return QStringLiteral("Time");
    case FieldType::DateTime: return QStringLiteral("DateTime");
    case FieldType::Blob: return QStringLiteral("Blob");
    }
    // Reached only for a value outside the enum, such as a code cast from a byte without checking
    // it first.
    return QStringLiteral("Unknown");
}

bool isTextType(FieldType type)
{
    // String and Memo only; the filter's + joins these as text instead of adding them.
    return type == FieldType::String || type == FieldType::Memo;
}

bool isNumericType(FieldType type)
{
    return type == FieldType::Integer || type == FieldType::LargeInt || type == FieldType::Float
           || type == FieldType::Currency;
}

bool isBlobLike(FieldType type)
{
    return type == FieldType::Memo || type == FieldType::Blob;
}

} // namespace kt::dataset
