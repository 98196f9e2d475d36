/*
 * Expression nodes for operators, built by combining an operation policy with operand policies and
 * a value type. NumericOp reads both operands through policies that fetch from any node, a local
 * or global slot, or a constant, applies the operation's static apply, and answers only the
 * evaluation method matching the operation's result type. Separate nodes cover string, Boolean and
 * Variant comparison, concatenation, logic, negation and set membership; VarCompare and VarBinary
 * keep their evaluation in the nodes source file.
 */
#pragma once

#include "platform/script/nodes.h"

// Operands are always evaluated left to right (into locals first: C++
// leaves the order of function arguments open), as scripts expect when both
// sides call functions with effects.
//
// Operator nodes, one template per operand type; the operation is a small
// policy struct so that each node is a direct, inlinable computation.
// Operand policies let the compiler pick a node that reads a local slot or a
// constant directly instead of through another node.
namespace kt::script {

// Throws a RuntimeError at pos; shared by the integer and real division policies.
[[noreturn]] void divisionByZero(SourcePos pos);

// ---- operand policies ------------------------------------------------------

struct AnyOperand {
    // Any operand node, read through its virtual evaluation methods.
    Expr *e;
    qint64 getInt(Context &ctx) const { return e->evalInt(ctx); }
    double getFloat(Context &ctx) const { return e->evalFloat(ctx); }
};
// Reads a numeric slot of the running routine's frame directly, skipping a node call; valid only
// for slots in ctx.local.
struct LocalOperand {
    int slot;
    qint64 getInt(Context &ctx) const { return ctx.local->num[slot].i; }
    double getFloat(Context &ctx) const { return ctx.local->num[slot].d; }
};
// The same direct read, from the global frame.
struct GlobalOperand {
    int slot;
    qint64 getInt(Context &ctx) const { return ctx.globals.num[slot].i; }
    double getFloat(Context &ctx) const { return ctx.globals.num[slot].d; }
};
// A constant kept in both forms; T decides which one NumericOp reads.
struct ConstOperand {
    qint64 i;
    double d;
    qint64 getInt(Context &) const { return i; }
    double getFloat(Context &) const { return d; }
};

// ---- integer ---------------------------------------------------------------

// Wrap-around arithmetic on 64 bits (no undefined behaviour on overflow).
struct IAdd { static qint64 apply(qint64 a, qint64 b, SourcePos) { return qint64(quint64(a) + quint64(b)); } };
struct ISub { static qint64 apply(qint64 a, qint64 b, SourcePos) { return qint64(quint64(a) - quint64(b)); } };
// Multiplication wraps as well: 2^62 times 4 gives 0.
struct IMul { static qint64 apply(qint64 a, qint64 b, SourcePos) { return qint64(quint64(a) * quint64(b)); } };
struct IDiv {
    static qint64 apply(qint64 a, qint64 b, SourcePos pos)
    {
        if (b == 0)
            divisionByZero(pos);
        // Dividing by -1 negates through unsigned arithmetic, so the lowest Int64 divided by -1
        // gives itself instead of overflowing; other quotients truncate toward zero, -7 div 2
        // being -3.
        return b == -1 ? qint64(0 - quint64(a)) : a / b;
    }
};
struct IMod {
    static qint64 apply(qint64 a, qint64 b, SourcePos pos)
    {
        if (b == 0)
            divisionByZero(pos);
        // Any value mod -1 is 0, which also avoids the overflowing lowest-Int64 case; otherwise
        // the sign follows the dividend, -7 mod 2 being -1.
        return b == -1 ? 0 : a % b;
    }
};
struct IAnd { static qint64 apply(qint64 a, qint64 b, SourcePos) { return a & b; } };
struct IOr { static qint64 apply(qint64 a, qint64 b, SourcePos) { return a | b; } };
struct IXor { static qint64 apply(qint64 a, qint64 b, SourcePos) { return a ^ b; } };
// The shift count is masked to 0..63, so shl 64 leaves the value unchanged and shl 65 shifts by
// one.
struct IShl { static qint64 apply(qint64 a, qint64 b, SourcePos) { return qint64(quint64(a) << (b & 63)); } };
// A logical shift on the unsigned bits: -1 shr 60 gives 15.
struct IShr { static qint64 apply(qint64 a, qint64 b, SourcePos) { return qint64(quint64(a) >> (b & 63)); } };

// ---- real ------------------------------------------------------------------

struct FAdd { static double apply(double a, double b, SourcePos) { return a + b; } };
struct FSub { static double apply(double a, double b, SourcePos) { return a - b; } };
struct FMul { static double apply(double a, double b, SourcePos) { return a * b; } };
struct FDiv {
    static double apply(double a, double b, SourcePos pos)
    {
        // A zero divisor raises an error instead of giving an infinity or NaN; -0.0 compares equal
        // to 0 and raises too.
        if (b == 0)
            divisionByZero(pos);
        return a / b;
    }
};

// ---- comparisons -----------------------------------------------------------

struct CEq { template <class T> static bool apply(const T &a, const T &b, SourcePos = {}) { return a == b; } };
// pos has a default so that StrCompare and BoolCompare can call these with two arguments; they
// also test a three-way result against 0.
struct CNe { template <class T> static bool apply(const T &a, const T &b, SourcePos = {}) { return a != b; } };
struct CLt { template <class T> static bool apply(const T &a, const T &b, SourcePos = {}) { return a < b; } };
struct CGt { template <class T> static bool apply(const T &a, const T &b, SourcePos = {}) { return a > b; } };
struct CLe { template <class T> static bool apply(const T &a, const T &b, SourcePos = {}) { return a <= b; } };
struct CGe { template <class T> static bool apply(const T &a, const T &b, SourcePos = {}) { return a >= b; } };

// Arithmetic and comparison on numbers read as T (qint64 or double); the
// result (a number of the same kind or a Boolean) is answered by the
// matching evaluation method.
template <class Op, class A, class B, class T>
struct NumericOp final : Expr {
    A a;
    B b;
    NumericOp(A a, B b) : a(a), b(b) {}

    static T read(const auto &operand, Context &ctx)
    {
        if constexpr (std::is_same_v<T, double>)
            return operand.getFloat(ctx);
        else
            return operand.getInt(ctx);
    }
    // The left operand is read into a local before the right one, which fixes the evaluation
    // order.
    auto compute(Context &ctx)
    {
        const T x = read(a, ctx);
        return Op::apply(x, read(b, ctx), pos);
    }
    using Result = decltype(Op::apply(T(), T(), SourcePos()));

    // Result is the return type of Op::apply, qint64 or double for arithmetic and bool for
    // comparisons; only the matching method computes, and the others raise an internal error.
    qint64 evalInt(Context &ctx) override
    {
        if constexpr (std::is_same_v<Result, qint64>)
            return compute(ctx);
        else
            internalError("evalInt");
    }
    double evalFloat(Context &ctx) override
    {
        if constexpr (std::is_same_v<Result, double>)
            return compute(ctx);
        else
            internalError("evalFloat");
    }
    bool evalBool(Context &ctx) override
    {
        if constexpr (std::is_same_v<Result, bool>)
            return compute(ctx);
        else
            internalError("evalBool");
    }
};

template <class Op, class A, class B>
using IntBinary = NumericOp<Op, A, B, qint64>;
template <class Op, class A, class B>
using FloatBinary = NumericOp<Op, A, B, double>;
// IntCompare and IntBinary name the same template, as do the float pair; only the Op chosen
// differs.
template <class Op, class A, class B>
using IntCompare = NumericOp<Op, A, B, qint64>;
template <class Op, class A, class B>
using FloatCompare = NumericOp<Op, A, B, double>;

template <class Op>
struct StrCompare final : Expr {
    Expr *a, *b;
    bool evalBool(Context &ctx) override
    {
        const QString x = a->evalStr(ctx);
        // QString::compare gives a negative, zero or positive result by UTF-16 code unit,
        // case-sensitive, and Op tests it against 0: "a" against "b" gives a negative result, so
        // CLt answers true.
        return Op::apply(x.compare(b->evalStr(ctx)), 0);
    }
};

template <class Op>
struct BoolCompare final : Expr {
    Expr *a, *b;
    bool evalBool(Context &ctx) override
    {
        // Booleans compare as 0 and 1, so False < True.
        const int x = a->evalBool(ctx);
        return Op::apply(x, int(b->evalBool(ctx)));
    }
};

template <class Op>
struct VarCompare final : Expr {
    Expr *a, *b;
    bool evalBool(Context &ctx) override;
};

// ---- strings, booleans, variants -------------------------------------------

struct StrConcat final : Expr {
    Expr *a, *b;
    QString evalStr(Context &ctx) override
    {
        // Left operand first, then right.
        QString x = a->evalStr(ctx);
        return x + b->evalStr(ctx);
    }
};

struct BoolAnd final : Expr {
    Expr *a, *b;
    // && skips the right operand when the left is False, so its side effects don't happen.
    bool evalBool(Context &ctx) override { return a->evalBool(ctx) && b->evalBool(ctx); }
};
struct BoolOr final : Expr {
    Expr *a, *b;
    // || skips the right operand when the left is True.
    bool evalBool(Context &ctx) override { return a->evalBool(ctx) || b->evalBool(ctx); }
};
struct BoolXor final : Expr {
    Expr *a, *b;
    bool evalBool(Context &ctx) override
    {
        // Xor needs both values, so both operands are always evaluated.
        const bool x = a->evalBool(ctx);
        return x != b->evalBool(ctx);
    }
};
struct BoolNot final : Expr {
    Expr *a;
    bool evalBool(Context &ctx) override { return !a->evalBool(ctx); }
};
struct IntNegate final : Expr {
    Expr *a;
    // Negation goes through unsigned arithmetic, so the lowest Int64 negates to itself.
    qint64 evalInt(Context &ctx) override { return qint64(0 - quint64(a->evalInt(ctx))); }
};
struct IntNot final : Expr {
    Expr *a;
    // Bitwise complement: not 0 is -1 and not 5 is -6.
    qint64 evalInt(Context &ctx) override { return ~a->evalInt(ctx); }
};
struct FloatNegate final : Expr {
    Expr *a;
    double evalFloat(Context &ctx) override { return -a->evalFloat(ctx); }
};

struct VarBinary final : Expr {
    // Applied to both operand values; it may throw, and evalVar then adds this node's position.
    Variant (*op)(const Variant &, const Variant &) = nullptr;
    Expr *a, *b;
    Variant evalVar(Context &ctx) override;
};

struct VarUnary final : Expr {
    Variant (*op)(const Variant &) = nullptr;
    Expr *a;
    Variant evalVar(Context &ctx) override { return op(a->evalVar(ctx)); }
};

// ---- set membership --------------------------------------------------------

// x in [a, b..c]: ordinals (Integer, Char) against ranges; the bounds are
// expressions so that variables may appear in the set.
struct InOrdinal final : Expr {
    Expr *value = nullptr;
    std::vector<std::pair<Expr *, Expr *>> ranges;   // second == nullptr: a single value
    bool evalBool(Context &ctx) override
    {
        const qint64 v = value->evalInt(ctx);
        for (const auto &[lo, hi] : ranges) {
            // Ranges are tested in order and the first match returns; bounds are evaluated on each
            // test, hi only when v >= lo. 5 in [1, 3..7] fails the single 1, then passes 3..7; a
            // range with lo above hi never matches.
            if (hi ? (v >= lo->evalInt(ctx) && v <= hi->evalInt(ctx)) : v == lo->evalInt(ctx))
                return true;
        }
        return false;
    }
};

struct InString final : Expr {
    Expr *value = nullptr;
    std::vector<Expr *> items;
    bool evalBool(Context &ctx) override
    {
        const QString v = value->evalStr(ctx);
        // Exact, case-sensitive text equality against each item in turn.
        for (Expr *item : items)
            if (item->evalStr(ctx) == v)
                return true;
        return false;
    }
};

struct InVariant final : Expr {
    Expr *value = nullptr;
    std::vector<Expr *> items;   // Variant-typed
    bool evalBool(Context &ctx) override
    {
        const Variant v = value->evalVar(ctx);
        for (Expr *item : items)
            if (Variant::equals(v, item->evalVar(ctx)))
                return true;
        return false;
    }
};

} // namespace kt::script
