/*
 * Out-of-line bodies for expression nodes too large or too type-dependent for the headers, plus
 * the error helpers they throw through. Conversions to Variant follow the node's static type, so
 * Char values travel as one-character text, DateTime reals as dates and arrays as nested Variant
 * lists built element by element. Variant operators and host calls give any error that lacks a
 * line number the node's position. Host calls turn arguments into QVariant by parameter type, with
 * constant arguments converted once in prepare, which must run before the first call.
 */
#include "platform/script/callnodes.h"
#include "platform/script/opnodes.h"

#include "platform/dataset/valuecodec.h"
#include "platform/script/formatting.h"

#include <QDateTime>

namespace kt::script {

// Raised when a node is asked for a type it does not answer; it carries no source position.
void internalError(const char *what)
{
    throw RuntimeError(QStringLiteral("Internal error: %1 on a node of another type").arg(QLatin1String(what)));
}

void indexError(qint64 index, SourcePos pos)
{
    throw RuntimeError(QStringLiteral("Index out of range (%1)").arg(index), pos);
}

void divisionByZero(SourcePos pos)
{
    throw RuntimeError(QStringLiteral("Division by zero"), pos);
}

// Dispatches on the static type so that only the evaluation method the node implements runs; an
// Array result is built into a temporary and dropped.
void Expr::evalDiscard(Context &ctx)
{
    switch (type.kind) {
    case Kind::Integer: case Kind::Char: evalInt(ctx); break;
    case Kind::Float: evalFloat(ctx); break;
    case Kind::Boolean: evalBool(ctx); break;
    case Kind::String: evalStr(ctx); break;
    case Kind::Variant: evalVar(ctx); break;
    case Kind::Array: { ArrayValue a; evalArr(ctx, a); break; }
    case Kind::Void: break;
    }
}

// Char constants keep their code in i and Booleans keep 0 or 1 there, so both are rebuilt from i;
// Variant and any other kind return v.
Variant ConstNode::value() const
{
    switch (type.kind) {
    case Kind::Integer: return Variant(i);
    case Kind::Float: return type.sub == Sub::DateTime ? Variant::date(d) : Variant(d);
    case Kind::Boolean: return Variant(i != 0);
    case Kind::Char: return Variant(QString(QChar(char16_t(i))));
    case Kind::String: return Variant(s);
    default: return v;
    }
}

namespace {

// A Variant read as a Char: its text's first code unit.
qint64 variantToOrdinal(const Variant &v, Kind kind)
{
    // Non-Char ordinals use the Variant's own integer conversion; a Char needs text of exactly one
    // code unit, so both "" and "ab" fail.
    if (kind != Kind::Char)
        return v.toInt();
    const QString s = v.toStr();
    if (s.size() != 1)
        throw RuntimeError(QStringLiteral("Could not convert variant of type (%1) into type (Char)").arg(v.typeName()));
    return s.at(0).unicode();
}

Variant arrayToVariant(const ArrayValue &a, const Type &elementType);

// ArrayValue keeps elements in per-kind vectors, and the element type picks which one index k
// reads; nested arrays recurse.
Variant elementToVariant(const ArrayValue &a, size_t k, const Type &t)
{
    switch (t.kind) {
    case Kind::Integer: return Variant(a.nums[k].i);
    case Kind::Float: return t.sub == Sub::DateTime ? Variant::date(a.nums[k].d) : Variant(a.nums[k].d);
    case Kind::Boolean: return Variant(a.nums[k].i != 0);
    case Kind::Char: return Variant(QString(QChar(char16_t(a.nums[k].i))));
    case Kind::String: return Variant(a.strs[k]);
    case Kind::Variant: return a.vars[k];
    case Kind::Array: return arrayToVariant(a.arrs[k], t.array->element);
    case Kind::Void: break;
    }
    return Variant();
}

Variant arrayToVariant(const ArrayValue &a, const Type &elementType)
{
    Variant::List items;
    for (size_t k = 0; k < size_t(a.size()); ++k)
        items.push_back(elementToVariant(a, k, elementType));
    return Variant(std::move(items));
}

} // namespace

Variant VarIndex::evalVar(Context &ctx)
{
    const Variant v = base->evalVar(ctx);
    const qint64 k = index->evalInt(ctx);
    // A list is 0-based: with three items, index 3 is out of range.
    if (v.type() == Variant::Type::Array) {
        if (k < 0 || k >= qint64(v.items().size()))
            indexError(k, pos);
        return v.items()[size_t(k)];
    }
    // A text held in a Variant indexes like a string: 1-based characters.
    const QString s = v.toStr();
    if (k < 1 || k > s.size())
        indexError(k, pos);
    return Variant(QString(s.at(k - 1)));
}

Variant ToVariant::evalVar(Context &ctx)
{
    switch (from->type.kind) {
    case Kind::Integer: return Variant(from->evalInt(ctx));
    case Kind::Float: {
        const double d = from->evalFloat(ctx);
        return from->type.sub == Sub::DateTime ? Variant::date(d) : Variant(d);
    }
    case Kind::Boolean: return Variant(from->evalBool(ctx));
    case Kind::Char: return Variant(QString(QChar(char16_t(from->evalInt(ctx)))));
    case Kind::String: return Variant(from->evalStr(ctx));
    case Kind::Variant: return from->evalVar(ctx);
    case Kind::Array: {
        ArrayValue a;
        from->evalArr(ctx, a);
        return arrayToVariant(a, from->type.array->element);
    }
    case Kind::Void: break;
    }
    return Variant();
}

qint64 FromVariant::evalInt(Context &ctx) { return variantToOrdinal(from->evalVar(ctx), type.kind); }

template <class Op>
bool VarCompare<Op>::evalBool(Context &ctx)
{
    const Variant x = a->evalVar(ctx), y = b->evalVar(ctx);
    // Null equals only Null; with <, >, … it orders before every value.
    if constexpr (std::is_same_v<Op, CEq>)
        return Variant::equals(x, y);
    else if constexpr (std::is_same_v<Op, CNe>)
        return !Variant::equals(x, y);
    else
        return Op::apply(Variant::compare(x, y), 0);
}

// The member is defined only in this file, so every comparison the compiler may build is
// instantiated here explicitly.
template struct VarCompare<CEq>;
template struct VarCompare<CNe>;
template struct VarCompare<CLt>;
template struct VarCompare<CGt>;
template struct VarCompare<CLe>;
template struct VarCompare<CGe>;

Variant VarBinary::evalVar(Context &ctx)
{
    const Variant x = a->evalVar(ctx);
    const Variant y = b->evalVar(ctx);
    try {
        return op(x, y);
    } catch (RuntimeError &e) {
        // Only errors without a line get this node's position; one placed deeper keeps its own.
        if (e.pos.line == 0)
            e.pos = pos;
        throw;
    }
}

namespace {

// Integers go out as int unless the parameter is Int64, DateTime reals go through the dataset
// codec's day-count conversion, and a Char becomes a one-character string.
QVariant toHostValue(Context &ctx, Expr *e, const Type &t)
{
    switch (t.kind) {
    case Kind::Integer:
        if (t.sub == Sub::Int64)
            return QVariant(qlonglong(e->evalInt(ctx)));
        return QVariant(int(e->evalInt(ctx)));
    case Kind::Float:
        if (t.sub == Sub::DateTime)
            return QVariant(dataset::codec::fromDayCount(e->evalFloat(ctx)));
        return QVariant(e->evalFloat(ctx));
    case Kind::Boolean: return QVariant(e->evalBool(ctx));
    case Kind::Char: return QVariant(QString(QChar(char16_t(e->evalInt(ctx)))));
    case Kind::String: return QVariant(e->evalStr(ctx));
    default: return e->evalVar(ctx).toQVariant();
    }
}

} // namespace

void HostCall::prepare()
{
    // A constant argument needs no frame, so an empty Context is enough to evaluate it.
    Context none;
    values.assign(args.size(), QVariant());
    constant.assign(args.size(), false);
    for (size_t k = 0; k < args.size(); ++k) {
        if (args[k]->isConst) {
            values[k] = toHostValue(none, args[k], routine->params[k].type);
            constant[k] = true;
        }
    }
}

Variant HostCall::call(Context &ctx)
{
    std::vector<QVariant> nested;
    std::vector<QVariant> *in = &values;
    // values is reused between calls; when a callback re-enters this same node, for instance
    // through a script routine that reaches it again, the inner call works on a copy so the outer
    // call's arguments are not overwritten.
    if (busy) {
        nested = values;
        in = &nested;
    }
    // Restores the previous busy state on every exit, including exceptions from argument
    // evaluation or the callback.
    struct Busy {
        bool &flag;
        bool was;
        ~Busy() { flag = was; }
    } guard{busy, busy};
    // Set before the arguments are evaluated, because an argument may itself re-enter this node.
    busy = true;
    for (size_t k = 0; k < args.size(); ++k)
        if (!constant[k])
            (*in)[k] = toHostValue(ctx, args[k], routine->params[k].type);
    QVariant answer;
    try {
        answer = routine->callback(routine->name, std::span<const QVariant>(in->data(), in->size()));
    } catch (RuntimeError &e) {
        if (e.pos.line == 0)
            e.pos = pos;
        throw;
    } catch (const std::exception &e) {
        throw RuntimeError(QString::fromLocal8Bit(e.what()), pos);
    }
    return Variant::fromQVariant(answer);
}

// The host's answer read as an ordinal, with the same one-character rule for Char.
qint64 VariantAnswer::evalInt(Context &ctx) { return variantToOrdinal(call(ctx), type.kind); }

} // namespace kt::script
