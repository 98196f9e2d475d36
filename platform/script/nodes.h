#pragma once

#include "platform/script/runtime.h"

#include <cmath>

// The compiled form of a script: a tree of typed nodes. Every expression node
// has a static type and answers the evaluation method of that type
// (evalInt for Integer, Char and Boolean-as-ordinal, evalFloat, evalBool,
// evalStr, evalVar, evalArr); the compiler inserts conversion nodes so that
// a consumer only ever calls the method of its operand's type. Variables are
// resolved to frame slots at compile time.
namespace kt::script {

[[noreturn]] void internalError(const char *what);

struct Expr {
    Type type;
    SourcePos pos;
    bool isConst = false;    // value known at compile time (ConstNode)
    bool isLvalue = false;   // answers the ref… methods

    virtual ~Expr() = default;
    virtual qint64 evalInt(Context &) { internalError("evalInt"); }
    virtual double evalFloat(Context &) { internalError("evalFloat"); }
    virtual bool evalBool(Context &) { internalError("evalBool"); }
    virtual QString evalStr(Context &) { internalError("evalStr"); }
    virtual Variant evalVar(Context &) { internalError("evalVar"); }
    virtual void evalArr(Context &ctx, ArrayValue &out) { out = *refArr(ctx); }
    virtual Scalar *refNum(Context &) { internalError("refNum"); }
    virtual QString *refStr(Context &) { internalError("refStr"); }
    virtual Variant *refVar(Context &) { internalError("refVar"); }
    virtual ArrayValue *refArr(Context &) { internalError("refArr"); }

    // Evaluates for the side effects only (a call used as a statement).
    virtual void evalDiscard(Context &ctx);
};

enum class Flow : quint8 { Normal, Break, Continue, Exit };

struct Stmt {
    SourcePos pos;
    virtual ~Stmt() = default;
    virtual Flow exec(Context &ctx) = 0;
};

// ---- constants -------------------------------------------------------------

struct ConstNode final : Expr {
    qint64 i = 0;
    double d = 0;
    QString s;
    Variant v;

    qint64 evalInt(Context &) override { return i; }
    double evalFloat(Context &) override { return d; }
    bool evalBool(Context &) override { return i != 0; }
    QString evalStr(Context &) override { return s; }
    Variant evalVar(Context &) override { return v; }
    void evalDiscard(Context &) override {}
    // The constant as a Variant, whatever its type (for folding and defaults).
    Variant value() const;
};

// ---- variables -------------------------------------------------------------

// Frame selection: globals, the current routine's locals, or the locals of a
// routine the current one is nested in. The first two are empty, so a node
// that holds one is as small and as fast as one that names the frame itself.
struct GlobalScope {
    Frame &frame(Context &ctx) const { return ctx.globals; }
};
struct LocalScope {
    Frame &frame(Context &ctx) const { return *ctx.local; }
};
// How many static links lead from the running routine's frame to the one
// that holds the variable follows from the two routines' nesting depths,
// which the compiler knows.
struct OuterScope {
    int hops = 1;
    Frame &frame(Context &ctx) const
    {
        Frame *f = ctx.local;
        for (int k = hops; k > 0; --k)
            f = f->outer;
        return *f;
    }
};

template <class Scope>
struct NumVar final : Expr {
    [[no_unique_address]] Scope scope;
    int slot = 0;
    qint64 evalInt(Context &ctx) override { return scope.frame(ctx).num[slot].i; }
    double evalFloat(Context &ctx) override { return scope.frame(ctx).num[slot].d; }
    bool evalBool(Context &ctx) override { return scope.frame(ctx).num[slot].i != 0; }
    Scalar *refNum(Context &ctx) override { return &scope.frame(ctx).num[slot]; }
};

template <class Scope>
struct StrVar final : Expr {
    [[no_unique_address]] Scope scope;
    int slot = 0;
    QString evalStr(Context &ctx) override { return scope.frame(ctx).str[slot]; }
    QString *refStr(Context &ctx) override { return &scope.frame(ctx).str[slot]; }
};

template <class Scope>
struct VarVar final : Expr {
    [[no_unique_address]] Scope scope;
    int slot = 0;
    Variant evalVar(Context &ctx) override { return scope.frame(ctx).var[slot]; }
    Variant *refVar(Context &ctx) override { return &scope.frame(ctx).var[slot]; }
};

template <class Scope>
struct ArrVar final : Expr {
    [[no_unique_address]] Scope scope;
    int slot = 0;
    ArrayValue *refArr(Context &ctx) override { return &scope.frame(ctx).arr[slot]; }
};

// A var parameter: the slot holds the address of the caller's variable.
template <class Scope>
struct RefVar final : Expr {
    [[no_unique_address]] Scope scope;
    int slot = 0;
    void *ptr(Context &ctx) const { return scope.frame(ctx).ref[slot]; }
    qint64 evalInt(Context &ctx) override { return static_cast<Scalar *>(ptr(ctx))->i; }
    double evalFloat(Context &ctx) override { return static_cast<Scalar *>(ptr(ctx))->d; }
    bool evalBool(Context &ctx) override { return static_cast<Scalar *>(ptr(ctx))->i != 0; }
    QString evalStr(Context &ctx) override { return *static_cast<QString *>(ptr(ctx)); }
    Variant evalVar(Context &ctx) override { return *static_cast<Variant *>(ptr(ctx)); }
    Scalar *refNum(Context &ctx) override { return static_cast<Scalar *>(ptr(ctx)); }
    QString *refStr(Context &ctx) override { return static_cast<QString *>(ptr(ctx)); }
    Variant *refVar(Context &ctx) override { return static_cast<Variant *>(ptr(ctx)); }
    ArrayValue *refArr(Context &ctx) override { return static_cast<ArrayValue *>(ptr(ctx)); }
};

// A variable the host registered; it outlives every compiled script.
struct HostVarNode final : Expr {
    Variant *target = nullptr;
    Variant evalVar(Context &) override { return *target; }
    Variant *refVar(Context &) override { return target; }
};

// ---- element access --------------------------------------------------------

[[noreturn]] void indexError(qint64 index, SourcePos pos);

struct ArrayElem final : Expr {
    Expr *base = nullptr;    // an array lvalue
    Expr *index = nullptr;   // Integer

    template <class T>
    T *at(Context &ctx, std::vector<T> &items, qint64 low)
    {
        const qint64 k = index->evalInt(ctx) - low;
        if (k < 0 || k >= qint64(items.size()))
            indexError(k + low, pos);
        return &items[size_t(k)];
    }
    Scalar *refNum(Context &ctx) override { ArrayValue *a = base->refArr(ctx); return at(ctx, a->nums, a->low); }
    QString *refStr(Context &ctx) override { ArrayValue *a = base->refArr(ctx); return at(ctx, a->strs, a->low); }
    Variant *refVar(Context &ctx) override { ArrayValue *a = base->refArr(ctx); return at(ctx, a->vars, a->low); }
    ArrayValue *refArr(Context &ctx) override { ArrayValue *a = base->refArr(ctx); return at(ctx, a->arrs, a->low); }
    qint64 evalInt(Context &ctx) override { return refNum(ctx)->i; }
    double evalFloat(Context &ctx) override { return refNum(ctx)->d; }
    bool evalBool(Context &ctx) override { return refNum(ctx)->i != 0; }
    QString evalStr(Context &ctx) override { return *refStr(ctx); }
    Variant evalVar(Context &ctx) override { return *refVar(ctx); }
};

// s[i]: the i-th UTF-16 code unit, 1-based.
struct StrIndex final : Expr {
    Expr *base = nullptr;
    Expr *index = nullptr;
    qint64 evalInt(Context &ctx) override
    {
        const QString s = base->evalStr(ctx);
        const qint64 k = index->evalInt(ctx);
        if (k < 1 || k > s.size())
            indexError(k, pos);
        return s.at(k - 1).unicode();
    }
};

// v[i] on a Variant holding an array.
struct VarIndex final : Expr {
    Expr *base = nullptr;
    Expr *index = nullptr;
    Variant evalVar(Context &ctx) override;
};

// ---- conversions -----------------------------------------------------------

struct Convert : Expr {
    Expr *from = nullptr;
};

struct IntToFloat final : Convert {
    double evalFloat(Context &ctx) override { return double(from->evalInt(ctx)); }
};
// Integer(c), Char(65), Ord(b): reinterpretation between ordinal types.
struct OrdinalCast final : Convert {
    qint64 evalInt(Context &ctx) override
    {
        return from->type.kind == Kind::Boolean ? qint64(from->evalBool(ctx)) : from->evalInt(ctx);
    }
    bool evalBool(Context &ctx) override { return evalInt(ctx) != 0; }
};
struct CharToStr final : Convert {
    QString evalStr(Context &ctx) override { return QString(QChar(char16_t(from->evalInt(ctx)))); }
};
// Wraps a typed value into a Variant.
struct ToVariant final : Convert {
    Variant evalVar(Context &ctx) override;
};
// Unwraps a Variant into the node's type, with Delphi's conversions.
struct FromVariant final : Convert {
    qint64 evalInt(Context &ctx) override;
    double evalFloat(Context &ctx) override { return from->evalVar(ctx).toFloat(); }
    bool evalBool(Context &ctx) override { return from->evalVar(ctx).toBool(); }
    QString evalStr(Context &ctx) override { return from->evalVar(ctx).toStr(); }
};

// Stores narrow to the declared width, as Delphi's typed variables do.
inline qint64 narrowInt(qint64 v, Sub sub)
{
    switch (sub) {
    case Sub::Int32: return qint32(v);
    case Sub::Cardinal: return quint32(v);
    case Sub::Byte: return quint8(v);
    case Sub::Word: return quint16(v);
    case Sub::ShortInt: return qint8(v);
    case Sub::SmallInt: return qint16(v);
    default: return v;
    }
}

inline double narrowFloat(double v, Sub sub)
{
    switch (sub) {
    case Sub::Single: return double(float(v));
    case Sub::Currency: return std::nearbyint(v * 10000.0) / 10000.0;
    default: return v;
    }
}

} // namespace kt::script
