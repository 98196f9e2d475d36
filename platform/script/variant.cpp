/*
 * Implements the script Variant's operators, its conversions to plain values, and its crossing to
 * and from QVariant. The operators return Null first whenever an operand is Null. They then read
 * text, Booleans and Empty as numbers through asNumber, keep Int64 arithmetic when both sides are
 * integers, and otherwise fall back to double. A conversion that cannot read its value throws a
 * RuntimeError naming both types. Number, date and text forms go through the dataset codec, so
 * scripts read and write values as fields do, and dates are day counts held in m_float.
 */
#include "platform/script/variant.h"

#include "platform/dataset/valuecodec.h"
#include "platform/script/formatting.h"
#include "platform/script/scripterror.h"

#include <QDateTime>
#include <cmath>

namespace kt::script {

namespace {

// Used only by compare. Empty counts as a number here, while Str, Null and Array do not.
bool isNumberLike(Variant::Type t)
{
    return t == Variant::Type::Int || t == Variant::Type::Float || t == Variant::Type::Date
        || t == Variant::Type::Bool || t == Variant::Type::Empty;
}

// Text taking part in arithmetic becomes a number: an integer when it reads
// as one, otherwise a double.
Variant numberFromText(const Variant &v)
{
    // '12' becomes Int 12 and '2.5' becomes Float 2.5. Text that is no number throws inside
    // toFloat, which is why 'text' + 1 fails.
    qint64 i;
    if (dataset::codec::parseInteger(v.strRef(), i))
        return Variant(i);
    return Variant(v.toFloat());
}

// True becomes -1 and False 0 through toInt. Empty becomes Int 0, so Empty + 5 gives 5. Every
// other type, Null and Array included, passes through unchanged.
Variant asNumber(const Variant &v)
{
    switch (v.type()) {
    case Variant::Type::Str: return numberFromText(v);
    case Variant::Type::Bool: return Variant(v.toInt());
    case Variant::Type::Empty: return Variant(qint64(0));
    default: return v;
    }
}

enum class Arith { Add, Sub, Mul };

Variant arithmetic(const Variant &a0, const Variant &b0, Arith op)
{
    if (a0.isNull() || b0.isNull())
        return Variant::null();
    // Two texts, or text and Empty, concatenate, so Empty + 'x' gives 'x'. Two Empties skip this
    // branch and add as integers to 0. Text against a number goes numeric: '2' + 1 gives 3.
    if (op == Arith::Add && (a0.isString() || a0.isEmpty()) && (b0.isString() || b0.isEmpty())
        && !(a0.isEmpty() && b0.isEmpty()))
        return Variant(a0.toStr() + b0.toStr());
    const Variant a = asNumber(a0), b = asNumber(b0);
    if (a.type() == Variant::Type::Int && b.type() == Variant::Type::Int) {
        const qint64 x = a.toInt(), y = b.toInt();
        return Variant(op == Arith::Add ? x + y : op == Arith::Sub ? x - y : x * y);
    }
    const double x = a.toFloat(), y = b.toFloat();
    const double r = op == Arith::Add ? x + y : op == Arith::Sub ? x - y : x * y;
    // Date + number and number + Date give a date, and so does Date - number. Number - Date and
    // Date - Date give a plain number. For example, date 2.0 minus 0.5 is date 1.5, while 3 minus
    // date 1 is Float 2. Mul never yields a date.
    const bool aDate = a.type() == Variant::Type::Date, bDate = b.type() == Variant::Type::Date;
    // A date moved by a number stays a date; the distance of two dates is a number.
    if (op != Arith::Mul && (aDate != bDate) && (aDate || op == Arith::Add))
        return Variant::date(r);
    return Variant(r);
}

// Both operands go through toInt, so a Float is rounded first. The remainder takes the sign of the
// dividend: 7 div 2 is 3 and -7 mod 2 is -1.
Variant integerDivision(const Variant &a, const Variant &b, bool remainder)
{
    if (a.isNull() || b.isNull())
        return Variant::null();
    const qint64 y = b.toInt();
    if (y == 0)
        throw RuntimeError(QStringLiteral("Division by zero"));
    const qint64 x = a.toInt();
    if (y == -1)   // avoids the overflow of the smallest Int64 divided by -1
        return Variant(remainder ? qint64(0) : qint64(0 - quint64(x)));
    return Variant(remainder ? x % y : x / y);
}

enum class Logic { And, Or, Xor };

// Two Booleans give a Boolean. Any other mix works bitwise on Int64 with True as -1, so True and 1
// gives -1 & 1 = 1.
Variant logic(const Variant &a, const Variant &b, Logic op)
{
    if (a.isNull() || b.isNull())
        return Variant::null();
    if (a.type() == Variant::Type::Bool && b.type() == Variant::Type::Bool) {
        const bool x = a.toBool(), y = b.toBool();
        return Variant(op == Logic::And ? (x && y) : op == Logic::Or ? (x || y) : (x != y));
    }
    const qint64 x = a.toInt(), y = b.toInt();
    return Variant(op == Logic::And ? (x & y) : op == Logic::Or ? (x | y) : (x ^ y));
}

} // namespace

// Supplies the type names used in conversion error messages, so Int reports Int64 and Float
// reports Double.
QString Variant::typeName() const
{
    switch (m_type) {
    case Type::Empty: return QStringLiteral("Empty");
    case Type::Null: return QStringLiteral("Null");
    case Type::Int: return QStringLiteral("Int64");
    case Type::Float: return QStringLiteral("Double");
    case Type::Bool: return QStringLiteral("Boolean");
    case Type::Str: return QStringLiteral("String");
    case Type::Date: return QStringLiteral("Date");
    case Type::Array: return QStringLiteral("Array");
    }
    return QString();
}

// This never returns. The conversion switches rely on that, which is why no return follows their
// calls.
void Variant::cannotConvert(const char *to) const
{
    throw RuntimeError(QStringLiteral("Could not convert variant of type (%1) into type (%2)")
                           .arg(typeName(), QLatin1String(to)));
}

// Float and Date round with nearbyint, which under the default rounding mode goes half to even:
// 2.5 gives 2 and 3.5 gives 4. Values beyond ±9.2e18, and NaN or infinity, throw before the cast.
// Text is tried as an integer first and then as a float, so '3.25' gives 3. True gives -1.
qint64 Variant::convertToInt() const
{
    switch (m_type) {
    case Type::Empty: return 0;
    case Type::Bool: return m_int ? -1 : 0;
    case Type::Float:
    case Type::Date:
        if (!std::isfinite(m_float) || std::fabs(m_float) > 9.2e18)
            cannotConvert("Int64");
        return qint64(std::nearbyint(m_float));
    case Type::Str: {
        qint64 i;
        if (dataset::codec::parseInteger(m_str, i))
            return i;
        double d;
        if (dataset::codec::parseFloat(m_str, d) && std::fabs(d) < 9.2e18)
            return qint64(std::nearbyint(d));
        cannotConvert("Int64");
    }
    default: cannotConvert("Int64");
    }
}

// A Boolean gives -1 or 0, and a Date gives its day count unchanged.
double Variant::convertToFloat() const
{
    switch (m_type) {
    case Type::Empty: return 0;
    case Type::Int: return double(m_int);
    case Type::Bool: return m_int ? -1 : 0;
    case Type::Date: return m_float;
    case Type::Str: {
        double d;
        if (dataset::codec::parseFloat(m_str, d))
            return d;
        cannotConvert("Double");
    }
    default: cannotConvert("Double");
    }
}

// After trimming, the text 'true' or 'false' in any case wins. Otherwise any nonzero number is
// true, and text such as 'x1' throws.
bool Variant::convertToBool() const
{
    switch (m_type) {
    case Type::Empty: return false;
    case Type::Int: return m_int != 0;
    case Type::Float:
    case Type::Date: return m_float != 0;
    case Type::Str: {
        const QString t = m_str.trimmed();
        if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return false;
        double d;
        if (dataset::codec::parseFloat(t, d))
            return d != 0;
        cannotConvert("Boolean");
    }
    default: cannotConvert("Boolean");
    }
}

// Float and Date text come from the codec, so 2.5 prints as "2.5", the same as a field would show
// it. Null and Array throw.
QString Variant::convertToStr() const
{
    switch (m_type) {
    case Type::Empty: return QString();
    case Type::Int: return QString::number(m_int);
    case Type::Float: return dataset::codec::floatToText(m_float);
    case Type::Bool: return m_int ? QStringLiteral("True") : QStringLiteral("False");
    case Type::Date: return dataset::codec::dateTimeToText(m_float);
    default: cannotConvert("String");
    }
}

// Unlike toStr, Null and Array yield empty text here instead of throwing.
QString Variant::toDisplayString() const
{
    if (m_type == Type::Null || m_type == Type::Array)
        return QString();
    return toStr();
}

// A non-array returns a shared static empty list, so the reference stays valid after the call.
const Variant::List &Variant::items() const
{
    static const List none;
    return m_list ? *m_list : none;
}

Variant Variant::add(const Variant &a, const Variant &b) { return arithmetic(a, b, Arith::Add); }
Variant Variant::subtract(const Variant &a, const Variant &b) { return arithmetic(a, b, Arith::Sub); }
Variant Variant::multiply(const Variant &a, const Variant &b) { return arithmetic(a, b, Arith::Mul); }

// The result is always a double, even for two integers: 2 / 4 gives 0.5. A zero divisor throws,
// including Empty or '0', but Null is checked first, so Null / 0 gives Null.
Variant Variant::divide(const Variant &a, const Variant &b)
{
    if (a.isNull() || b.isNull())
        return null();
    const double y = b.toFloat();
    if (y == 0)
        throw RuntimeError(QStringLiteral("Division by zero"));
    return Variant(a.toFloat() / y);
}

Variant Variant::intDivide(const Variant &a, const Variant &b) { return integerDivision(a, b, false); }
Variant Variant::modulo(const Variant &a, const Variant &b) { return integerDivision(a, b, true); }

Variant Variant::logicalAnd(const Variant &a, const Variant &b) { return logic(a, b, Logic::And); }
Variant Variant::logicalOr(const Variant &a, const Variant &b) { return logic(a, b, Logic::Or); }
Variant Variant::logicalXor(const Variant &a, const Variant &b) { return logic(a, b, Logic::Xor); }

// The count is masked to 0..63, so a shift by 64 acts as a shift by 0.
Variant Variant::shiftLeft(const Variant &a, const Variant &b)
{
    if (a.isNull() || b.isNull())
        return null();
    return Variant(qint64(quint64(a.toInt()) << (b.toInt() & 63)));
}

Variant Variant::shiftRight(const Variant &a, const Variant &b)
{
    if (a.isNull() || b.isNull())
        return null();
    // Shifting the unsigned value fills with zeros: -1 shr 60 gives 15.
    return Variant(qint64(quint64(a.toInt()) >> (b.toInt() & 63)));
}

// Float and Date negate directly, and a Date stays a date. Other types go through asNumber, so
// True gives 1, Empty gives 0 and '3' gives -3.
Variant Variant::negate(const Variant &a)
{
    switch (a.type()) {
    case Type::Null: return a;
    case Type::Float: return Variant(-a.m_float);
    case Type::Date: return date(-a.m_float);
    default: {
        const Variant n = asNumber(a);
        return n.type() == Type::Int ? Variant(-n.toInt()) : Variant(-n.toFloat());
    }
    }
}

// not is logical on a Boolean and a bitwise complement on anything else: not 0 gives -1.
Variant Variant::logicalNot(const Variant &a)
{
    if (a.isNull())
        return a;
    if (a.type() == Type::Bool)
        return Variant(!a.toBool());
    return Variant(~a.toInt());
}

// Null sorts below any other value, and two Nulls compare as 0. Text against text or Empty uses
// case-sensitive QString::compare, whose result is only a sign, not -1 or 1.
int Variant::compare(const Variant &a, const Variant &b)
{
    if (a.isNull() || b.isNull())
        return int(!a.isNull()) - int(!b.isNull());
    if ((a.isString() || a.isEmpty()) && (b.isString() || b.isEmpty()))
        return a.toStr().compare(b.toStr());
    // Two Ints compare exactly here. Through double, values above 2^53 could collapse into one.
    if (isNumberLike(a.type()) && isNumberLike(b.type()) && a.type() != Type::Bool && b.type() != Type::Bool) {
        if (a.type() == Type::Int && b.type() == Type::Int)
            return a.m_int < b.m_int ? -1 : a.m_int > b.m_int;
    }
    if (a.type() == Type::Array || b.type() == Type::Array)
        throw RuntimeError(QStringLiteral("Invalid variant operation"));
    // Text against a number compares as numbers, as Delphi does.
    const double x = a.toFloat(), y = b.toFloat();
    // '10' > 2 is true because both sides are read as doubles. Booleans read as -1 or 0.
    return x < y ? -1 : x > y;
}

// Unlike compare, which orders Null first, Null equals only Null, so Null = 0 is false.
bool Variant::equals(const Variant &a, const Variant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    return compare(a, b) == 0;
}

// An invalid QVariant becomes Empty, while a valid one that is null becomes Null. Every integer
// type widens to Int64, a QDate counts from the start of that day, lists convert item by item, and
// any other type becomes text through toString.
Variant Variant::fromQVariant(const QVariant &v)
{
    if (!v.isValid())
        return Variant();
    if (v.isNull())
        return null();
    switch (v.typeId()) {
    case QMetaType::Bool: return Variant(v.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::UChar:
    case QMetaType::SChar: return Variant(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float: return Variant(v.toDouble());
    case QMetaType::QDateTime: return date(dataset::codec::toDayCount(v.toDateTime()));
    case QMetaType::QDate: return date(dataset::codec::toDayCount(v.toDate().startOfDay()));
    case QMetaType::QVariantList: {
        List items;
        for (const QVariant &item : v.toList())
            items.push_back(fromQVariant(item));
        return Variant(std::move(items));
    }
    case QMetaType::QStringList: {
        List items;
        for (const QString &item : v.toStringList())
            items.push_back(Variant(item));
        return Variant(std::move(items));
    }
    default: return Variant(v.toString());
    }
}

// This mirrors fromQVariant: Empty leaves as an invalid QVariant, and Null leaves as a QVariant
// holding nullptr, which isNull reports.
QVariant Variant::toQVariant() const
{
    switch (m_type) {
    case Type::Empty: return QVariant();
    case Type::Null: return QVariant::fromValue(nullptr);
    case Type::Int: return QVariant(m_int);
    case Type::Float: return QVariant(m_float);
    case Type::Bool: return QVariant(m_int != 0);
    case Type::Str: return QVariant(m_str);
    // The day count turns back into a QDateTime through the codec, the inverse of fromQVariant's
    // toDayCount.
    case Type::Date: return QVariant(dataset::codec::fromDayCount(m_float));
    case Type::Array: {
        QVariantList list;
        for (const Variant &item : items())
            list.push_back(item.toQVariant());
        return list;
    }
    }
    return QVariant();
}

} // namespace kt::script
