/*
 * Gives each static type its frame storage, its display name and an assignment-compatibility test,
 * and resolves predefined type names. storage() folds every kind except String, Variant and Array
 * into numeric slots, so Boolean, Char and Void share storage with numbers. name() and sameAs()
 * recurse into array element types. builtinType looks names up in a fixed table where several
 * aliases map to one type.
 */
#include "platform/script/types.h"

#include <QHash>

namespace kt::script {

// Boolean, Char, Integer, Float and Void all reach the default branch.
Storage Type::storage() const
{
    switch (kind) {
    case Kind::String: return Storage::Str;
    case Kind::Variant: return Storage::Var;
    case Kind::Array: return Storage::Arr;
    default: return Storage::Num;
    }
}

// An Integer with Sub::None or Int32 prints as Integer, and a Float with None or Double prints as
// Double. A static array with low 1, high 3 and Integer elements prints as "array[1..3] of
// Integer".
QString Type::name() const
{
    switch (kind) {
    case Kind::Void: return QStringLiteral("procedure");
    case Kind::Integer:
        switch (sub) {
        case Sub::Int64: return QStringLiteral("Int64");
        case Sub::Cardinal: return QStringLiteral("Cardinal");
        case Sub::Byte: return QStringLiteral("Byte");
        case Sub::Word: return QStringLiteral("Word");
        case Sub::ShortInt: return QStringLiteral("ShortInt");
        case Sub::SmallInt: return QStringLiteral("SmallInt");
        default: return QStringLiteral("Integer");
        }
    case Kind::Float:
        switch (sub) {
        case Sub::Single: return QStringLiteral("Single");
        case Sub::Currency: return QStringLiteral("Currency");
        case Sub::DateTime: return QStringLiteral("TDateTime");
        default: return QStringLiteral("Double");
        }
    case Kind::Boolean: return QStringLiteral("Boolean");
    case Kind::Char: return QStringLiteral("Char");
    case Kind::String: return QStringLiteral("String");
    case Kind::Variant: return QStringLiteral("Variant");
    case Kind::Array:
        if (!array)
            return QStringLiteral("array");
        if (array->dynamic)
            return QStringLiteral("array of ") + array->element.name();
        return QStringLiteral("array[%1..%2] of %3").arg(array->low).arg(array->high).arg(array->element.name());
    }
    // Reached only when kind holds a value outside the enum.
    return QString();
}

// sub is ignored, so a Byte and an Int64 count as the same type. Dynamic arrays match on element
// type alone, and static arrays must also share both bounds.
bool Type::sameAs(const Type &other) const
{
    if (kind != other.kind)
        return false;
    if (kind != Kind::Array)
        return true;
    // Two arrays with no info match, but an array with no info never matches one that has info.
    if (!array || !other.array)
        return array == other.array;
    return array->dynamic == other.array->dynamic
        && (array->dynamic || (array->low == other.array->low && array->high == other.array->high))
        && array->element.sameAs(other.array->element);
}

// The table is case-sensitive, so the caller must upper-case the name first. On a miss, type is
// left untouched.
bool builtinType(const QString &upperName, Type &type)
{
    // Built once, on the first call. LONGINT maps to Int32 even though Type::integer defaults to
    // Int64, and EXTENDED and REAL narrow to Double.
    static const QHash<QString, Type> names = {
        {QStringLiteral("INTEGER"), Type::integer(Sub::Int32)},
        {QStringLiteral("LONGINT"), Type::integer(Sub::Int32)},
        {QStringLiteral("INT64"), Type::integer(Sub::Int64)},
        {QStringLiteral("CARDINAL"), Type::integer(Sub::Cardinal)},
        {QStringLiteral("LONGWORD"), Type::integer(Sub::Cardinal)},
        {QStringLiteral("DWORD"), Type::integer(Sub::Cardinal)},
        {QStringLiteral("BYTE"), Type::integer(Sub::Byte)},
        {QStringLiteral("WORD"), Type::integer(Sub::Word)},
        {QStringLiteral("SHORTINT"), Type::integer(Sub::ShortInt)},
        {QStringLiteral("SMALLINT"), Type::integer(Sub::SmallInt)},
        {QStringLiteral("DOUBLE"), Type::floating(Sub::Double)},
        {QStringLiteral("EXTENDED"), Type::floating(Sub::Double)},
        {QStringLiteral("REAL"), Type::floating(Sub::Double)},
        {QStringLiteral("SINGLE"), Type::floating(Sub::Single)},
        {QStringLiteral("CURRENCY"), Type::floating(Sub::Currency)},
        {QStringLiteral("TDATETIME"), Type::floating(Sub::DateTime)},
        {QStringLiteral("TDATE"), Type::floating(Sub::DateTime)},
        {QStringLiteral("TTIME"), Type::floating(Sub::DateTime)},
        {QStringLiteral("BOOLEAN"), Type::boolean()},
        {QStringLiteral("CHAR"), Type::character()},
        {QStringLiteral("WIDECHAR"), Type::character()},
        {QStringLiteral("ANSICHAR"), Type::character()},
        {QStringLiteral("STRING"), Type::string()},
        {QStringLiteral("WIDESTRING"), Type::string()},
        {QStringLiteral("ANSISTRING"), Type::string()},
        {QStringLiteral("UNICODESTRING"), Type::string()},
        {QStringLiteral("SHORTSTRING"), Type::string()},
        {QStringLiteral("VARIANT"), Type::variant()},
        {QStringLiteral("OLEVARIANT"), Type::variant()},
    };
    const auto it = names.constFind(upperName);
    if (it == names.constEnd())
        return false;
    type = it.value();
    return true;
}

} // namespace kt::script
