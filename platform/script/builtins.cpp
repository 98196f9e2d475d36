/*
 * Compiles calls to the standard routines into runtime nodes. compileBuiltin looks up the
 * upper-case name first in the specials table, whose hand-written compilers build the dedicated
 * nodes. It then tries the natives table, where a NativeDef signature drives argument counting and
 * coercion into a generic NativeCall. Argument counts are checked first through expectCount, which
 * fails through the Compiler. Nodes whose inputs are constant are often handed to c.fold. Both
 * tables are function-local statics built once on first use.
 */
#include "platform/script/builtins.h"

#include "platform/script/builtinnodes.h"
#include "platform/script/compiler.h"
#include "platform/script/formatting.h"
#include "platform/script/opnodes.h"
#include "platform/script/stdroutines.h"

#include <QHash>

namespace kt::script {

using ast::ExprKind;
using ast::ExprPtr;

using namespace builtin;

namespace {

using Args = std::vector<ExprPtr>;

// ---- compile helpers ----------------------------------------------------------

[[noreturn]] void argumentCount(Compiler &c, SourcePos pos, const QString &name)
{
    // It is marked noreturn, so it depends on c.fail never returning to its caller.
    c.fail(pos, QStringLiteral("Wrong number of arguments for '%1'").arg(name));
}

// A null argument list counts as zero arguments.
size_t countOf(const Args *args) { return args ? args->size() : 0; }

void expectCount(Compiler &c, const Args *args, size_t min, size_t max, SourcePos pos, const QString &name)
{
    const size_t n = countOf(args);
    // The bounds are inclusive: min 1 and max 2 accept one or two arguments.
    if (n < min || n > max)
        argumentCount(c, pos, name);
}

Type typeOfCode(char code)
{
    switch (code) {
    case 'I': return Type::integer();
    case 'F': return Type::floating();
    case 'D': return Type::floating(Sub::DateTime);
    case 'S': return Type::string();
    case 'C': return Type::character();
    case 'B': return Type::boolean();
    case 'V': return Type::variant();
    // Any other code, including '-' for a procedure result, gives the void type.
    default: return Type::voidType();
    }
}

// Signatures of the value routines: a code per parameter (lower case: may
// be left out) and one for the result ('-': a procedure).
struct NativeDef {
    // Upper-case codes are required and lower-case ones optional; compileNative derives the
    // minimum count from them.
    const char *params;
    char result;
    NativeFn fn;
    bool pure;   // same arguments, same answer: folded when all are constant
};

const QHash<QString, NativeDef> &natives()
{
    using namespace stdroutines;
    // Several names share one function, such as the two Ansi case routines, and StrToDate with
    // StrToDateTime.
    static const QHash<QString, NativeDef> table = {
        {QStringLiteral("POS"), {"SS", 'I', pos, true}},
        {QStringLiteral("UPPERCASE"), {"S", 'S', upperCase, true}},
        {QStringLiteral("LOWERCASE"), {"S", 'S', lowerCase, true}},
        {QStringLiteral("ANSIUPPERCASE"), {"S", 'S', upperCase, true}},
        {QStringLiteral("ANSILOWERCASE"), {"S", 'S', lowerCase, true}},
        {QStringLiteral("TRIM"), {"S", 'S', trim, true}},
        {QStringLiteral("TRIMLEFT"), {"S", 'S', trimLeft, true}},
        {QStringLiteral("TRIMRIGHT"), {"S", 'S', trimRight, true}},
        {QStringLiteral("INTTOSTR"), {"I", 'S', intToStr, true}},
        {QStringLiteral("STRTOINT"), {"S", 'I', strToInt, true}},
        {QStringLiteral("STRTOINTDEF"), {"SI", 'I', strToIntDef, true}},
        {QStringLiteral("FLOATTOSTR"), {"F", 'S', floatToStr, true}},
        {QStringLiteral("STRTOFLOAT"), {"S", 'F', strToFloat, true}},
        {QStringLiteral("STRTOFLOATDEF"), {"SF", 'F', strToFloatDef, true}},
        {QStringLiteral("FORMATFLOAT"), {"SF", 'S', formatFloat, true}},
        {QStringLiteral("INTTOHEX"), {"Ii", 'S', intToHex, true}},
        {QStringLiteral("QUOTEDSTR"), {"S", 'S', quotedStr, true}},
        {QStringLiteral("COMPARETEXT"), {"SS", 'I', compareText, true}},
        {QStringLiteral("SAMETEXT"), {"SS", 'B', sameText, true}},
        {QStringLiteral("COMPARESTR"), {"SS", 'I', compareStr, true}},
        {QStringLiteral("STRINGOFCHAR"), {"CI", 'S', stringOfChar, true}},
        {QStringLiteral("LEFTSTR"), {"SI", 'S', leftStr, true}},
        {QStringLiteral("RIGHTSTR"), {"SI", 'S', rightStr, true}},
        {QStringLiteral("ROUND"), {"F", 'I', round, true}},
        {QStringLiteral("TRUNC"), {"F", 'I', trunc, true}},
        {QStringLiteral("INT"), {"F", 'F', intPart, true}},
        {QStringLiteral("FRAC"), {"F", 'F', fracPart, true}},
        {QStringLiteral("SQRT"), {"F", 'F', sqrt, true}},
        {QStringLiteral("POWER"), {"FF", 'F', power, true}},
        {QStringLiteral("EXP"), {"F", 'F', exp, true}},
        {QStringLiteral("LN"), {"F", 'F', ln, true}},
        {QStringLiteral("SIN"), {"F", 'F', sin, true}},
        {QStringLiteral("COS"), {"F", 'F', cos, true}},
        {QStringLiteral("ARCTAN"), {"F", 'F', arcTan, true}},
        {QStringLiteral("ODD"), {"I", 'B', odd, true}},
        {QStringLiteral("CEIL"), {"F", 'I', ceil, true}},
        {QStringLiteral("FLOOR"), {"F", 'I', floor, true}},
        {QStringLiteral("NOW"), {"", 'D', now, false}},
        {QStringLiteral("DATE"), {"", 'D', date, false}},
        {QStringLiteral("TIME"), {"", 'D', time, false}},
        {QStringLiteral("DATETOSTR"), {"D", 'S', dateToStr, true}},
        {QStringLiteral("TIMETOSTR"), {"D", 'S', timeToStr, true}},
        {QStringLiteral("DATETIMETOSTR"), {"D", 'S', dateTimeToStr, true}},
        {QStringLiteral("STRTODATE"), {"S", 'D', strToDate, true}},
        {QStringLiteral("STRTODATETIME"), {"S", 'D', strToDate, true}},
        {QStringLiteral("FORMATDATETIME"), {"SD", 'S', formatDateTime, true}},
        {QStringLiteral("INCDAY"), {"Di", 'D', incDay, true}},
        {QStringLiteral("INCMONTH"), {"Di", 'D', incMonth, true}},
        {QStringLiteral("INCYEAR"), {"Di", 'D', incYear, true}},
        {QStringLiteral("DAYOF"), {"D", 'I', dayOf, true}},
        {QStringLiteral("MONTHOF"), {"D", 'I', monthOf, true}},
        {QStringLiteral("YEAROF"), {"D", 'I', yearOf, true}},
        {QStringLiteral("HOUROF"), {"D", 'I', hourOf, true}},
        {QStringLiteral("MINUTEOF"), {"D", 'I', minuteOf, true}},
        {QStringLiteral("SECONDOF"), {"D", 'I', secondOf, true}},
        {QStringLiteral("ENCODEDATE"), {"III", 'D', encodeDate, true}},
        {QStringLiteral("DAYOFWEEK"), {"D", 'I', dayOfWeek, true}},
        {QStringLiteral("DAYSBETWEEN"), {"DD", 'I', daysBetween, true}},
        {QStringLiteral("VARISNULL"), {"V", 'B', varIsNull, true}},
        {QStringLiteral("VARISEMPTY"), {"V", 'B', varIsEmpty, true}},
        {QStringLiteral("VARTOSTR"), {"V", 'S', varToStr, true}},
        {QStringLiteral("SHOWMESSAGE"), {"S", '-', showMessage, false}},
    };
    return table;
}

Expr *compileNative(Compiler &c, const QString &name, const NativeDef &def, const Args *args, SourcePos pos)
{
    const size_t max = strlen(def.params);
    size_t min = 0;
    // The minimum is the position just after the last upper-case code. So 'Ii' allows one or two
    // arguments, 'SF' exactly two and '' none. A lower-case code placed before an upper-case one
    // would still be required.
    for (size_t k = 0; k < max; ++k)
        if (QChar::isUpper(uint(def.params[k])))
            min = k + 1;
    expectCount(c, args, min, max, pos, name);
    // The node's type comes from the result code, so a procedure gets the void type.
    auto *n = c.node<NativeCall>(typeOfCode(def.result), pos);
    n->fn = def.fn;
    bool allConst = true;
    for (size_t k = 0; k < countOf(args); ++k) {
        const ast::Expr &arg = *(*args)[k];
        // The code is upper-cased before mapping, so an optional parameter coerces like a required
        // one. k stays below the code count because expectCount already limited the count to max.
        // Every argument is then wrapped as a Variant for the native function.
        Expr *e = c.coerce(c.compileExpr(arg), typeOfCode(char(QChar::toUpper(uint(def.params[k])))), arg.pos);
        allConst = allConst && e->isConst;
        n->args.push_back(c.toVariant(e));
    }
    // Folding happens only for a pure function whose arguments are all constant, which includes a
    // call with no arguments. Procedures, and routines marked not pure such as Now, are left to
    // run time.
    if (def.pure && allConst && def.result != '-')
        return c.fold(n, true);
    return n;
}

// Callers check the argument count before using this.
Expr *firstArg(Compiler &c, const Args *args) { return c.compileExpr(*(*args)[0]); }

// ---- the routines that are compiled specially ---------------------------------

using Special = Expr *(*)(Compiler &, const QString &, const Args *, SourcePos);

Expr *compileLength(Compiler &c, const QString &name, const Args *args, SourcePos pos)
{
    expectCount(c, args, 1, 1, pos, name);
    Expr *a = firstArg(c, args);
    // An array gives an ArrLength read at run time. Text is coerced to string, and its length is
    // folded when it is constant. A Variant goes to the runtime length routine, and anything else
    // is an error.
    if (a->type.kind == Kind::Array) {
        auto *n = c.node<ArrLength>(Type::integer(), pos);
        n->a = a;
        return n;
    }
    if (a->type.isText()) {
        auto *n = c.node<StrLength>(Type::integer(), pos);
        n->s = c.coerce(a, Type::string(), pos);
        return a->isConst ? c.fold(n) : n;
    }
    if (a->type.kind != Kind::Variant)
        c.fail(pos, QStringLiteral("Incompatible types in Length"));
    auto *n = c.node<NativeCall>(Type::integer(), pos);
    n->fn = stdroutines::length;
    n->args = {a};
    return n;
}

Expr *compileHighLow(Compiler &c, const QString &name, const Args *args, SourcePos pos)
{
    expectCount(c, args, 1, 1, pos, name);
    const bool high = name == QLatin1String("HIGH");
    const ast::Expr &arg = *(*args)[0];
    Type t;
    // A builtin integer type name, as in High(Byte), is recognised before the argument is
    // compiled. It yields the type's bound as a constant of that type, here 255.
    if (arg.kind == ExprKind::Name && builtinType(arg.name, t) && t.kind == Kind::Integer) {
        static const QHash<Sub, std::pair<qint64, qint64>> ranges = {
            {Sub::Int32, {-2147483648LL, 2147483647LL}}, {Sub::Int64, {LLONG_MIN, LLONG_MAX}},
            {Sub::Cardinal, {0, 4294967295LL}}, {Sub::Byte, {0, 255}}, {Sub::Word, {0, 65535}},
            {Sub::ShortInt, {-128, 127}}, {Sub::SmallInt, {-32768, 32767}},
        };
        // A sub-kind missing from the table gives the default pair, so both bounds read 0.
        const auto r = ranges.value(t.sub);
        return c.constant(Variant(high ? r.second : r.first), t, pos);
    }
    Expr *a = c.compileExpr(arg);
    if (a->type.kind == Kind::Array) {
        // Static array bounds are known at compile time. A dynamic array has Low 0 and a High
        // computed from its current size.
        if (!a->type.array->dynamic)
            return c.constant(Variant(high ? a->type.array->high : a->type.array->low), Type::integer(), pos);
        if (!high)
            return c.constant(Variant(qint64(0)), Type::integer(), pos);
        auto *n = c.node<ArrHigh>(Type::integer(), pos);
        n->a = a;
        return n;
    }
    if (a->type.kind == Kind::String) {
        // For strings Low is 1 and High is the current length.
        if (!high)
            return c.constant(Variant(qint64(1)), Type::integer(), pos);
        auto *n = c.node<StrLength>(Type::integer(), pos);
        n->s = a;
        return n;
    }
    c.fail(pos, QStringLiteral("Array or string required in %1").arg(name));
}

Expr *compileIncDec(Compiler &c, const QString &name, const Args *args, SourcePos pos)
{
    expectCount(c, args, 1, 2, pos, name);
    auto *n = c.node<IncNode>(Type::voidType(), pos);
    n->target = c.compileLvalue(*(*args)[0]);
    const Kind k = n->target->type.kind;
    // Only Integer, Char and Variant targets are accepted. Without a second argument the step is
    // the constant 1.
    if (k != Kind::Integer && k != Kind::Char && k != Kind::Variant)
        c.fail(pos, QStringLiteral("Ordinal type required"));
    n->delta = countOf(args) > 1 ? c.coerce(c.compileExpr(*(*args)[1]), Type::integer(), (*args)[1]->pos)
                                 : c.constant(Variant(qint64(1)), Type::integer(), pos);
    n->sign = name == QLatin1String("INC") ? 1 : -1;
    return n;
}

Expr *compileSetLength(Compiler &c, const QString &name, const Args *args, SourcePos pos)
{
    expectCount(c, args, 2, 2, pos, name);
    auto *n = c.node<SetLengthNode>(Type::voidType(), pos);
    n->target = c.compileLvalue(*(*args)[0]);
    // Only strings and dynamic arrays can change length; a static array is rejected.
    if (!(n->target->type.kind == Kind::String || (n->target->type.kind == Kind::Array && n->target->type.array->dynamic)))
        c.fail(pos, QStringLiteral("SetLength needs a string or a dynamic array"));
    n->length = c.coerce(c.compileExpr(*(*args)[1]), Type::integer(), (*args)[1]->pos);
    return n;
}

Expr *compileDelete(Compiler &c, const QString &name, const Args *args, SourcePos pos)
{
    expectCount(c, args, 3, 3, pos, name);
    auto *n = c.node<DeleteNode>(Type::voidType(), pos);
    n->target = c.compileLvalue(*(*args)[0]);
    if (n->target->type.kind != Kind::String)
        c.fail(pos, QStringLiteral("Delete needs a string variable"));
    // Errors in coercing the index and count are reported at the call's position, not at the
    // argument.
    n->index = c.coerce(c.compileExpr(*(*args)[1]), Type::integer(), pos);
    n->count = c.coerce(c.compileExpr(*(*args)[2]), Type::integer(), pos);
    return n;
}

Expr *compileInsert(Compiler &c, const QString &name, const Args *args, SourcePos pos)
{
    expectCount(c, args, 3, 3, pos, name);
    auto *n = c.node<InsertNode>(Type::voidType(), pos);
    // The source string comes first and the target variable second, as in Insert(sub, s, index).
    n->source = c.coerce(c.compileExpr(*(*args)[0]), Type::string(), pos);
    n->target = c.compileLvalue(*(*args)[1]);
    if (n->target->type.kind != Kind::String)
        c.fail(pos, QStringLiteral("Insert needs a string variable"));
    n->index = c.coerce(c.compileExpr(*(*args)[2]), Type::integer(), pos);
    return n;
}

Expr *compileCopy(Compiler &c, const QString &name, const Args *args, SourcePos pos)
{
    expectCount(c, args, 2, 3, pos, name);
    auto *n = c.node<CopyNode>(Type::string(), pos);
    n->s = c.coerce(c.compileExpr(*(*args)[0]), Type::string(), pos);
    n->from = c.coerce(c.compileExpr(*(*args)[1]), Type::integer(), pos);
    // The count is optional; without it CopyNode takes the rest of the string.
    if (countOf(args) > 2)
        n->count = c.coerce(c.compileExpr(*(*args)[2]), Type::integer(), pos);
    return n;
}

Expr *compileIntToStr(Compiler &c, const QString &name, const Args *args, SourcePos pos)
{
    expectCount(c, args, 1, 1, pos, name);
    auto *n = c.node<IntToStrNode>(Type::string(), pos);
    n->v = c.coerce(firstArg(c, args), Type::integer(), pos);
    // A constant argument, as in IntToStr(42), is handed to c.fold at compile time.
    return n->v->isConst ? c.fold(n) : n;
}

Expr *compileOrdChr(Compiler &c, const QString &name, const Args *args, SourcePos pos)
{
    expectCount(c, args, 1, 1, pos, name);
    Expr *a = firstArg(c, args);
    const bool chr = name == QLatin1String("CHR");
    // A Variant is first coerced to the type the routine expects: integer for Chr, character for
    // Ord.
    if (a->type.kind == Kind::Variant)
        a = c.coerce(a, chr ? Type::integer() : Type::character(), pos);
    // Chr accepts only Integer, while Ord accepts any ordinal type.
    if (chr ? a->type.kind != Kind::Integer : !a->type.isOrdinal())
        c.fail(pos, QStringLiteral("Ordinal type required"));
    auto *n = c.node<OrdinalCast>(chr ? Type::character() : Type::integer(), pos);
    n->from = a;
    return a->isConst ? c.fold(n) : n;
}

Expr *compileSuccPred(Compiler &c, const QString &name, const Args *args, SourcePos pos)
{
    expectCount(c, args, 1, 1, pos, name);
    Expr *a = firstArg(c, args);
    if (a->type.kind != Kind::Integer && a->type.kind != Kind::Char)
        c.fail(pos, QStringLiteral("Ordinal type required"));
    const qint64 step = name == QLatin1String("SUCC") ? 1 : -1;
    // Succ and Pred add a constant +1 or -1 and keep the argument's own type, so Succ of a Char is
    // still a Char.
    Expr *n = c.node<IntBinary<IAdd, AnyOperand, ConstOperand>>(a->type, pos, AnyOperand{a}, ConstOperand{step, double(step)});
    return a->isConst ? c.fold(n) : n;
}

Expr *compileAbs(Compiler &c, const QString &name, const Args *args, SourcePos pos)
{
    expectCount(c, args, 1, 1, pos, name);
    Expr *a = firstArg(c, args);
    // A Variant goes to the runtime abs routine and stays a Variant. Other numeric types become an
    // AbsNode typed as plain integer or floating, so the result loses a sub-kind such as DateTime.
    if (a->type.kind == Kind::Variant) {
        auto *n = c.node<NativeCall>(Type::variant(), pos);
        n->fn = stdroutines::abs;
        n->args = {a};
        return n;
    }
    if (!a->type.isNumeric())
        c.fail(pos, QStringLiteral("Incompatible types in Abs"));
    auto *n = c.node<AbsNode>(a->type.kind == Kind::Integer ? Type::integer() : Type::floating(), pos);
    n->a = a;
    return a->isConst ? c.fold(n) : n;
}

Expr *compileSqr(Compiler &c, const QString &name, const Args *args, SourcePos pos)
{
    expectCount(c, args, 1, 1, pos, name);
    Expr *a = firstArg(c, args);
    Expr *n;
    // An integer is squared by multiplying the node by itself; anything else is coerced to
    // floating first. The same child node serves as both operands.
    if (a->type.kind == Kind::Integer) {
        n = c.node<IntBinary<IMul, AnyOperand, AnyOperand>>(Type::integer(), pos, AnyOperand{a}, AnyOperand{a});
    } else {
        a = c.coerce(a, Type::floating(), pos);
        n = c.node<FloatBinary<FMul, AnyOperand, AnyOperand>>(Type::floating(), pos, AnyOperand{a}, AnyOperand{a});
    }
    return a->isConst ? c.fold(n) : n;
}

Expr *compileMinMax(Compiler &c, const QString &name, const Args *args, SourcePos pos)
{
    expectCount(c, args, 2, 2, pos, name);
    Expr *a = c.compileExpr(*(*args)[0]);
    Expr *b = c.compileExpr(*(*args)[1]);
    if (!a->type.isNumeric() || !b->type.isNumeric())
        c.fail(pos, QStringLiteral("Incompatible types in %1").arg(name));
    // The result is Integer only when both arguments are Integer, so Max(1, 2.5) is floating and
    // gives 2.5.
    const Type t = a->type.kind == Kind::Integer && b->type.kind == Kind::Integer ? Type::integer() : Type::floating();
    a = c.coerce(a, t, pos);
    b = c.coerce(b, t, pos);
    Expr *n;
    if (name == QLatin1String("MAX")) {
        auto *m = c.node<MinMaxNode<true>>(t, pos);
        m->a = a, m->b = b, n = m;
    } else {
        auto *m = c.node<MinMaxNode<false>>(t, pos);
        m->a = a, m->b = b, n = m;
    }
    return a->isConst && b->isConst ? c.fold(n) : n;
}

std::vector<Expr *> openArray(Compiler &c, const ast::Expr &arg)
{
    // An open array must be written as a literal [ … ] list. Each item is compiled and wrapped as
    // a Variant.
    if (arg.kind != ExprKind::SetCtor)
        c.fail(arg.pos, QStringLiteral("Open array argument [ … ] expected"));
    std::vector<Expr *> items;
    for (const ExprPtr &item : arg.items)
        items.push_back(c.toVariant(c.compileExpr(*item)));
    return items;
}

Expr *compileFormat(Compiler &c, const QString &name, const Args *args, SourcePos pos)
{
    expectCount(c, args, 2, 2, pos, name);
    auto *n = c.node<FormatNode>(Type::string(), pos);
    n->pattern = c.coerce(c.compileExpr(*(*args)[0]), Type::string(), pos);
    n->items = openArray(c, *(*args)[1]);
    return n;
}

Expr *compileVarArrayOf(Compiler &c, const QString &name, const Args *args, SourcePos pos)
{
    expectCount(c, args, 1, 1, pos, name);
    auto *n = c.node<VarArrayNode>(Type::variant(), pos);
    n->items = openArray(c, *(*args)[0]);
    return n;
}

Expr *compileStringReplace(Compiler &c, const QString &name, const Args *args, SourcePos pos)
{
    expectCount(c, args, 4, 4, pos, name);
    auto *n = c.node<StringReplaceNode>(Type::string(), pos);
    n->s = c.coerce(c.compileExpr(*(*args)[0]), Type::string(), pos);
    n->from = c.coerce(c.compileExpr(*(*args)[1]), Type::string(), pos);
    n->to = c.coerce(c.compileExpr(*(*args)[2]), Type::string(), pos);
    const ast::Expr &flags = *(*args)[3];
    // The flags must be a literal set naming only rfReplaceAll and rfIgnoreCase. An empty []
    // replaces the first match case-sensitively, and a repeated flag changes nothing.
    if (flags.kind != ExprKind::SetCtor)
        c.fail(flags.pos, QStringLiteral("Replace flags [rfReplaceAll, rfIgnoreCase] expected"));
    for (const ExprPtr &f : flags.items) {
        if (f->kind == ExprKind::Name && f->name == QLatin1String("RFREPLACEALL"))
            n->all = true;
        else if (f->kind == ExprKind::Name && f->name == QLatin1String("RFIGNORECASE"))
            n->ignoreCase = true;
        else
            c.fail(f->pos, QStringLiteral("Replace flag expected"));
    }
    return n;
}

Expr *compileWrite(Compiler &c, const QString &name, const Args *args, SourcePos pos)
{
    auto *n = c.node<WriteNode>(Type::voidType(), pos);
    n->newline = name == QLatin1String("WRITELN");
    // A call without arguments writes an empty piece: nothing for Write, just a newline for
    // WriteLn.
    if (args) {
        for (const ExprPtr &arg : *args) {
            WriteItem item;
            // A WriteArg holds the value in a, the width in b and the optional decimals in c, as
            // in Write(x:8:2).
            const ast::Expr &value = arg->kind == ExprKind::WriteArg ? *arg->a : *arg;
            item.value = c.compileExpr(value);
            // Arrays cannot be written; values of other kinds are turned into text by WriteNode at
            // run time.
            if (item.value->type.kind == Kind::Array)
                c.fail(value.pos, QStringLiteral("Illegal type in Write statement"));
            if (arg->kind == ExprKind::WriteArg) {
                item.width = c.coerce(c.compileExpr(*arg->b), Type::integer(), arg->b->pos);
                if (arg->c)
                    item.decimals = c.coerce(c.compileExpr(*arg->c), Type::integer(), arg->c->pos);
            }
            n->items.push_back(item);
        }
    }
    return n;
}

const QHash<QString, Special> &specials()
{
    // Each name maps to its compiler function. The function receives the upper-case name, so a
    // shared one such as compileHighLow can tell which routine was called.
    static const QHash<QString, Special> table = {
        {QStringLiteral("LENGTH"), compileLength},
        {QStringLiteral("HIGH"), compileHighLow},
        {QStringLiteral("LOW"), compileHighLow},
        {QStringLiteral("INC"), compileIncDec},
        {QStringLiteral("DEC"), compileIncDec},
        {QStringLiteral("SETLENGTH"), compileSetLength},
        {QStringLiteral("DELETE"), compileDelete},
        {QStringLiteral("INSERT"), compileInsert},
        {QStringLiteral("COPY"), compileCopy},
        {QStringLiteral("INTTOSTR"), compileIntToStr},
        {QStringLiteral("ORD"), compileOrdChr},
        {QStringLiteral("CHR"), compileOrdChr},
        {QStringLiteral("SUCC"), compileSuccPred},
        {QStringLiteral("PRED"), compileSuccPred},
        {QStringLiteral("ABS"), compileAbs},
        {QStringLiteral("SQR"), compileSqr},
        {QStringLiteral("MIN"), compileMinMax},
        {QStringLiteral("MAX"), compileMinMax},
        {QStringLiteral("FORMAT"), compileFormat},
        {QStringLiteral("VARARRAYOF"), compileVarArrayOf},
        {QStringLiteral("STRINGREPLACE"), compileStringReplace},
        {QStringLiteral("WRITE"), compileWrite},
        {QStringLiteral("WRITELN"), compileWrite},
    };
    return table;
}

} // namespace

Expr *compileBuiltin(Compiler &c, const QString &upperName, const std::vector<ast::ExprPtr> *args, SourcePos pos)
{
    // Specials are tried before natives, so a name in both tables is compiled specially.
    if (const Special special = specials().value(upperName))
        return special(c, upperName, args, pos);
    const auto it = natives().constFind(upperName);
    // An unknown name returns nullptr rather than an error, leaving the decision to the caller.
    if (it == natives().constEnd())
        return nullptr;
    return compileNative(c, upperName, it.value(), args, pos);
}

} // namespace kt::script
