/*
 * Turns parsed expressions into typed, executable Expr nodes: literals and names, unary and binary
 * operators, 'in' tests, indexing, type casts and calls to script, host and standard routines.
 * Each operator checks its operand kinds and picks a node for them; a Variant on either side sends
 * the operation to nodes that work on Variants, and coerce inserts the implicit conversions. When
 * every operand is a constant the new node is run at once by fold and replaced with a ConstNode.
 * Several functions end in a call to fail or incompatible with no return after it, so they rely on
 * those calls not coming back.
 */
#include "platform/script/builtins.h"
#include "platform/script/compiler.h"
#include "platform/script/opnodes.h"

#include <numbers>

namespace kt::script {

using ast::ExprKind;
using ast::ExprPtr;

namespace {

// Gives a host constant its static type from the Variant it holds; a Date becomes a Float with the
// DateTime sub, and any other kind, such as null, stays Variant.
Type typeOfValue(const Variant &v)
{
    switch (v.type()) {
    case Variant::Type::Int: return Type::integer();
    case Variant::Type::Float: return Type::floating();
    case Variant::Type::Date: return Type::floating(Sub::DateTime);
    case Variant::Type::Bool: return Type::boolean();
    case Variant::Type::Str: return Type::string();
    default: return Type::variant();
    }
}

// True when e reads a numeric local variable; the slot is handed back so numericNode can build a
// node that reads the frame directly.
bool isLocalNum(Expr *e, int &slot)
{
    if (auto *v = dynamic_cast<NumVar<LocalScope> *>(e)) {
        slot = v->slot;
        return true;
    }
    return false;
}

// The same test for a numeric global variable.
bool isGlobalNum(Expr *e, int &slot)
{
    if (auto *v = dynamic_cast<NumVar<GlobalScope> *>(e)) {
        slot = v->slot;
        return true;
    }
    return false;
}

// Picks the node whose operands read a slot or a constant directly when
// they can, for the arithmetic and comparisons of inner loops.
template <template <class, class, class> class N, class Op>
Expr *numericNode(Compiler &c, const Type &t, SourcePos pos, Expr *a, Expr *b)
{
    // Chooses the second operand's form once the first is fixed: local slot, global slot, constant
    // or any expression. For `i < 10` with i local this gives N<CLt, LocalOperand, ConstOperand>;
    // a constant on the left is never specialized and becomes AnyOperand.
    auto withA = [&](auto A) -> Expr * {
        int slot;
        if (isLocalNum(b, slot))
            return c.node<N<Op, decltype(A), LocalOperand>>(t, pos, A, LocalOperand{slot});
        if (isGlobalNum(b, slot))
            return c.node<N<Op, decltype(A), GlobalOperand>>(t, pos, A, GlobalOperand{slot});
        if (b->isConst) {
            auto *k = static_cast<ConstNode *>(b);
            // Both fields of the constant are passed; constant() fills d for Integer constants
            // too, so a float node can use the same operand.
            return c.node<N<Op, decltype(A), ConstOperand>>(t, pos, A, ConstOperand{k->i, k->d});
        }
        return c.node<N<Op, decltype(A), AnyOperand>>(t, pos, A, AnyOperand{b});
    };
    int slot;
    if (isLocalNum(a, slot))
        return withA(LocalOperand{slot});
    if (isGlobalNum(a, slot))
        return withA(GlobalOperand{slot});
    return withA(AnyOperand{a});
}

// Always builds the generic operand form; used for the integer and/or/xor/shl/shr nodes, which are
// not specialized by operand.
template <template <class, class, class> class N, class Op>
Expr *plainNode(Compiler &c, const Type &t, SourcePos pos, Expr *a, Expr *b)
{
    return c.node<N<Op, AnyOperand, AnyOperand>>(t, pos, AnyOperand{a}, AnyOperand{b});
}

// For nodes that keep their operands in the fields a and b.
template <class N>
Expr *pairNode(Compiler &c, const Type &t, SourcePos pos, Expr *a, Expr *b)
{
    auto *n = c.node<N>(t, pos);
    n->a = a;
    n->b = b;
    return n;
}

// The default branch yields CGe, so only the six comparison tokens that compileBinary routes here
// must reach it.
template <template <class> class N>
Expr *comparisonNode(Compiler &c, Tok op, SourcePos pos, Expr *a, Expr *b)
{
    const Type t = Type::boolean();
    switch (op) {
    case Tok::Eq: return pairNode<N<CEq>>(c, t, pos, a, b);
    case Tok::NotEq: return pairNode<N<CNe>>(c, t, pos, a, b);
    case Tok::Less: return pairNode<N<CLt>>(c, t, pos, a, b);
    case Tok::Greater: return pairNode<N<CGt>>(c, t, pos, a, b);
    case Tok::LessEq: return pairNode<N<CLe>>(c, t, pos, a, b);
    default: return pairNode<N<CGe>>(c, t, pos, a, b);
    }
}

template <template <class, class, class> class N>
Expr *numericComparison(Compiler &c, Tok op, SourcePos pos, Expr *a, Expr *b)
{
    const Type t = Type::boolean();
    switch (op) {
    case Tok::Eq: return numericNode<N, CEq>(c, t, pos, a, b);
    case Tok::NotEq: return numericNode<N, CNe>(c, t, pos, a, b);
    case Tok::Less: return numericNode<N, CLt>(c, t, pos, a, b);
    case Tok::Greater: return numericNode<N, CGt>(c, t, pos, a, b);
    case Tok::LessEq: return numericNode<N, CLe>(c, t, pos, a, b);
    default: return numericNode<N, CGe>(c, t, pos, a, b);
    }
}

} // namespace

// ---- constants and conversions ---------------------------------------------------

Expr *Compiler::constant(const Variant &value, const Type &type, SourcePos pos)
{
    // isConst is what coerce, toVariant, numericNode, fold and the callers of fold test to treat a
    // node as a ConstNode.
    auto *n = node<ConstNode>(type, pos);
    n->isConst = true;
    switch (type.kind) {
    // The double copy of an integer lets ConstOperand and later float conversion read d without
    // converting again.
    case Kind::Integer: n->i = value.toInt(); n->d = double(n->i); break;
    case Kind::Float: n->d = value.toFloat(); break;
    case Kind::Boolean: n->i = value.toBool(); break;
    // A Char from an Int is taken as its code; from text it is the first code unit, so 'A' gives
    // 65 and an empty string gives 0.
    case Kind::Char:
        if (value.type() == Variant::Type::Int) {
            n->i = value.toInt();
        } else {
            const QString s = value.toStr();
            n->i = s.isEmpty() ? 0 : s.at(0).unicode();
        }
        break;
    case Kind::String: n->s = value.toStr(); break;
    // Variant (and any other kind) keeps the value as it is.
    default: n->v = value; break;
    }
    return n;
}

// A constant is converted now through its value(), so no ToVariant node is left in the tree.
Expr *Compiler::toVariant(Expr *e)
{
    if (e->type.kind == Kind::Variant)
        return e;
    if (e->isConst)
        return constant(static_cast<ConstNode *>(e)->value(), Type::variant(), e->pos);
    auto *n = node<ToVariant>(Type::variant(), e->pos);
    n->from = e;
    return n;
}

// Rules: a procedure call has no value; anything converts to Variant; a same-kind value is
// returned unchanged (arrays must also have the same type); Variant converts to any non-array
// kind; Integer widens to Float and Char to String. Everything else, such as Float to Integer, is
// incompatible.
Expr *Compiler::coerce(Expr *e, const Type &to, SourcePos pos)
{
    const Type &from = e->type;
    if (from.kind == Kind::Void)
        fail(pos, QStringLiteral("Expression expected but procedure call found"));
    if (to.kind == Kind::Variant)
        return toVariant(e);
    if (from.kind == to.kind) {
        if (to.kind == Kind::Array && !from.sameAs(to))
            incompatible(pos, to, from);
        return e;
    }
    if (from.kind == Kind::Variant && to.kind != Kind::Array) {
        if (e->isConst) {
            // A constant Variant is converted at compile time, and a conversion error becomes a
            // compile error at pos.
            try {
                return constant(static_cast<ConstNode *>(e)->v, to, e->pos);
            } catch (const RuntimeError &err) {
                fail(pos, err.message);
            }
        }
        auto *n = node<FromVariant>(to, e->pos);
        n->from = e;
        return n;
    }
    if (from.kind == Kind::Integer && to.kind == Kind::Float) {
        if (e->isConst)
            return constant(Variant(static_cast<ConstNode *>(e)->i), to, e->pos);
        auto *n = node<IntToFloat>(to, e->pos);
        n->from = e;
        return n;
    }
    if (from.kind == Kind::Char && to.kind == Kind::String) {
        if (e->isConst)
            return constant(static_cast<ConstNode *>(e)->value(), to, e->pos);
        auto *n = node<CharToStr>(to, e->pos);
        n->from = e;
        return n;
    }
    incompatible(pos, to, from);
}

// ---- expressions ----------------------------------------------------------------

Expr *Compiler::compileExpr(const ast::Expr &e)
{
    // Literals return at once; the other cases set r so the Void check below applies to them.
    Expr *r = nullptr;
    switch (e.kind) {
    case ExprKind::IntLit: return constant(Variant(e.intValue), Type::integer(), e.pos);
    case ExprKind::FloatLit: return constant(Variant(e.floatValue), Type::floating(), e.pos);
    case ExprKind::StrLit:
        // A one-character literal is typed Char, so it compares as a code with other Chars and
        // still becomes a String through coerce where one is needed.
        return constant(Variant(e.strValue), e.strValue.size() == 1 ? Type::character() : Type::string(), e.pos);
    case ExprKind::Nil: return constant(Variant::null(), Type::variant(), e.pos);
    case ExprKind::Name: r = compileName(e); break;
    case ExprKind::Unary: r = compileUnary(e); break;
    // 'in' is compiled apart because its right side must be a set constructor, which compileExpr
    // itself rejects.
    case ExprKind::Binary: r = e.op == Tok::In ? compileIn(e) : compileBinary(e); break;
    case ExprKind::Call: r = compileCall(*e.a, &e.items, e.pos); break;
    case ExprKind::Index: r = compileIndex(e); break;
    case ExprKind::Member: {
        // The only member access accepted is Message on an exception variable; every other member
        // expression ends as an undeclared identifier.
        if (e.a->kind == ExprKind::Name && e.name == QLatin1String("MESSAGE")) {
            const Symbol *s = lookup(e.a->name);
            if (s && s->what == Symbol::What::ExceptionVar)
                return variableNode(*s, e.pos);
        }
        fail(e.pos, QStringLiteral("Undeclared identifier: '%1'").arg(e.spelling));
    }
    // Reaching a set constructor, a range or a field width here is an error in expression context.
    case ExprKind::SetCtor:
        fail(e.pos, QStringLiteral("Set constructor only allowed after 'in' or as an open array argument"));
    case ExprKind::Range: fail(e.pos, QStringLiteral("Range only allowed in a set constructor or case label"));
    case ExprKind::WriteArg: fail(e.pos, QStringLiteral("Field width only allowed in Write and WriteLn"));
    }
    // A name or call can compile to a procedure call of Void type, which cannot stand where a
    // value is needed.
    if (r->type.kind == Kind::Void)
        fail(e.pos, QStringLiteral("Expression expected but procedure call found"));
    return r;
}

Expr *Compiler::compileLvalue(const ast::Expr &e)
{
    // Used for var arguments; isLvalue is set only by variable, host variable and array element
    // nodes in this code.
    Expr *r = compileExpr(e);
    if (!r->isLvalue)
        fail(e.pos, QStringLiteral("Variable required"));
    return r;
}

bool Compiler::predefinedConstant(const QString &name, SourcePos pos, Expr *&out)
{
    // Names arrive upper case. NULL is a null Variant while UNASSIGNED is a default-constructed
    // one, and MAXINT carries the Int32 sub.
    if (name == QLatin1String("TRUE") || name == QLatin1String("FALSE"))
        out = constant(Variant(name == QLatin1String("TRUE")), Type::boolean(), pos);
    else if (name == QLatin1String("NULL"))
        out = constant(Variant::null(), Type::variant(), pos);
    else if (name == QLatin1String("UNASSIGNED"))
        out = constant(Variant(), Type::variant(), pos);
    else if (name == QLatin1String("PI"))
        out = constant(Variant(std::numbers::pi), Type::floating(), pos);
    else if (name == QLatin1String("MAXINT"))
        out = constant(Variant(qint64(2147483647)), Type::integer(Sub::Int32), pos);
    else
        return false;
    return true;
}

Expr *Compiler::compileName(const ast::Expr &e)
{
    // Script symbols come first, so a declaration hides a predefined constant, a host name or a
    // standard routine of the same name.
    if (const Symbol *s = lookup(e.name)) {
        switch (s->what) {
        case Symbol::What::Var:
        case Symbol::What::ExceptionVar: return variableNode(*s, e.pos);
        case Symbol::What::Const: return s->constant;
        case Symbol::What::Type: fail(e.pos, QStringLiteral("Expression expected but type '%1' found").arg(e.spelling));
        // A bare routine name is a call with no argument list.
        case Symbol::What::Routine: return compileUserCall(s->routine, nullptr, e.pos);
        }
    }
    Expr *predefined = nullptr;
    if (predefinedConstant(e.name, e.pos, predefined))
        return predefined;
    // The node points at the host's own Variant and is an lvalue, so the script can assign to it.
    if (Variant *v = m_host.variables.value(e.name)) {
        auto *n = node<HostVarNode>(Type::variant(), e.pos);
        n->target = v;
        n->isLvalue = true;
        return n;
    }
    if (m_host.constants.contains(e.name)) {
        const Variant v = m_host.constants.value(e.name);
        return constant(v, typeOfValue(v), e.pos);
    }
    // Anything not yet resolved is tried as a call without parentheses, which also reaches the
    // standard routines.
    return compileCall(e, nullptr, e.pos);
}

Expr *Compiler::compileUnary(const ast::Expr &e)
{
    Expr *a = compileExpr(*e.a);
    const Kind k = a->type.kind;
    Expr *r = nullptr;
    // Unary plus on a number or Variant adds no node.
    if (e.op == Tok::Plus && (a->type.isNumeric() || k == Kind::Variant))
        return a;
    if (e.op == Tok::Minus && k == Kind::Integer) {
        r = node<IntNegate>(a->type, e.pos);
        static_cast<IntNegate *>(r)->a = a;
    } else if (e.op == Tok::Minus && k == Kind::Float) {
        r = node<FloatNegate>(a->type, e.pos);
        static_cast<FloatNegate *>(r)->a = a;
    } else if (e.op == Tok::Not && k == Kind::Boolean) {
        r = node<BoolNot>(a->type, e.pos);
        static_cast<BoolNot *>(r)->a = a;
    } else if (e.op == Tok::Not && k == Kind::Integer) {
        r = node<IntNot>(a->type, e.pos);
        static_cast<IntNot *>(r)->a = a;
    } else if (k == Kind::Variant && e.op != Tok::Plus) {
        auto *n = node<VarUnary>(Type::variant(), e.pos);
        n->op = e.op == Tok::Minus ? &Variant::negate : &Variant::logicalNot;
        n->a = a;
        r = n;
    } else {
        fail(e.pos, QStringLiteral("Operator not applicable to this operand type"));
    }
    // A constant operand is folded at once, so -5 ends as one ConstNode.
    if (a->isConst)
        return fold(r);
    return r;
}

Expr *Compiler::compileBinary(const ast::Expr &e)
{
    // The left operand is compiled before the right, so errors on the left are reported first.
    Expr *a = compileExpr(*e.a);
    Expr *b = compileExpr(*e.b);
    Expr *r = nullptr;
    switch (e.op) {
    case Tok::Eq: case Tok::NotEq: case Tok::Less: case Tok::Greater: case Tok::LessEq: case Tok::GreaterEq:
        r = compileComparison(e.op, a, b, e.pos);
        break;
    default:
        r = compileArithmetic(e.op, a, b, e.pos);
        break;
    }
    // Only when both sides are constants; 2 * 3 becomes the constant 6.
    if (a->isConst && b->isConst)
        return fold(r);
    return r;
}

Expr *Compiler::compileComparison(Tok op, Expr *a, Expr *b, SourcePos pos)
{
    // Order matters: a Variant side wins over every other kind, and mixed Integer and Float
    // compare as floats, so 1 < 2.5 compares 1.0 with 2.5.
    const Kind x = a->type.kind, y = b->type.kind;
    if (x == Kind::Variant || y == Kind::Variant) {
        if (a->type.kind == Kind::Array || b->type.kind == Kind::Array)
            incompatible(pos, a->type, b->type);
        return comparisonNode<VarCompare>(*this, op, pos, toVariant(a), toVariant(b));
    }
    if (x == Kind::Integer && y == Kind::Integer)
        return numericComparison<IntCompare>(*this, op, pos, a, b);
    if (a->type.isNumeric() && b->type.isNumeric())
        return numericComparison<FloatCompare>(*this, op, pos, coerce(a, Type::floating(), pos), coerce(b, Type::floating(), pos));
    // Two Chars compare by code through the integer nodes; a Char with a String goes to the string
    // comparison after the Char is made a String.
    if (x == Kind::Char && y == Kind::Char)
        return numericComparison<IntCompare>(*this, op, pos, a, b);
    if (a->type.isText() && b->type.isText())
        return comparisonNode<StrCompare>(*this, op, pos, coerce(a, Type::string(), pos), coerce(b, Type::string(), pos));
    if (x == Kind::Boolean && y == Kind::Boolean)
        return comparisonNode<BoolCompare>(*this, op, pos, a, b);
    incompatible(pos, a->type, b->type);
}

Expr *Compiler::compileArithmetic(Tok op, Expr *a, Expr *b, SourcePos pos)
{
    const Kind x = a->type.kind, y = b->type.kind;
    const bool variant = x == Kind::Variant || y == Kind::Variant;
    const Type intType = Type::integer();
    const Type floatType = Type::floating();
    auto notApplicable = [&]() -> Expr * { fail(pos, QStringLiteral("Operator not applicable to this operand type")); };
    // Every Variant operation goes through one VarBinary with the Variant method as its operation;
    // arrays and procedure calls are rejected first.
    auto variantOp = [&](Variant (*fn)(const Variant &, const Variant &)) -> Expr * {
        if (x == Kind::Array || y == Kind::Array || x == Kind::Void || y == Kind::Void)
            notApplicable();
        auto *n = node<VarBinary>(Type::variant(), pos);
        n->op = fn;
        n->a = toVariant(a);
        n->b = toVariant(b);
        return n;
    };
    switch (op) {
    case Tok::And: case Tok::Or: case Tok::Xor:
        // and/or/xor are logical on Booleans and bitwise on Integers.
        if (x == Kind::Boolean && y == Kind::Boolean) {
            if (op == Tok::And) return pairNode<BoolAnd>(*this, Type::boolean(), pos, a, b);
            if (op == Tok::Or) return pairNode<BoolOr>(*this, Type::boolean(), pos, a, b);
            return pairNode<BoolXor>(*this, Type::boolean(), pos, a, b);
        }
        if (x == Kind::Integer && y == Kind::Integer) {
            if (op == Tok::And) return plainNode<IntBinary, IAnd>(*this, intType, pos, a, b);
            if (op == Tok::Or) return plainNode<IntBinary, IOr>(*this, intType, pos, a, b);
            return plainNode<IntBinary, IXor>(*this, intType, pos, a, b);
        }
        if (variant)
            return variantOp(op == Tok::And ? &Variant::logicalAnd : op == Tok::Or ? &Variant::logicalOr : &Variant::logicalXor);
        return notApplicable();
    case Tok::Shl: case Tok::Shr:
        if (x == Kind::Integer && y == Kind::Integer)
            return op == Tok::Shl ? plainNode<IntBinary, IShl>(*this, intType, pos, a, b)
                                  : plainNode<IntBinary, IShr>(*this, intType, pos, a, b);
        if (variant)
            return variantOp(op == Tok::Shl ? &Variant::shiftLeft : &Variant::shiftRight);
        return notApplicable();
    default:
        break;
    }
    // Checked before the Variant case, so 'a' + 'b' concatenates to a String rather than adding
    // Variants; a Variant with text goes to Variant::add.
    if (op == Tok::Plus && a->type.isText() && b->type.isText())
        return pairNode<StrConcat>(*this, Type::string(), pos, coerce(a, Type::string(), pos), coerce(b, Type::string(), pos));
    if (variant) {
        switch (op) {
        case Tok::Plus: return variantOp(&Variant::add);
        case Tok::Minus: return variantOp(&Variant::subtract);
        case Tok::Star: return variantOp(&Variant::multiply);
        case Tok::Slash: return variantOp(&Variant::divide);
        case Tok::Div: return variantOp(&Variant::intDivide);
        case Tok::Mod: return variantOp(&Variant::modulo);
        default: return notApplicable();
        }
    }
    // Booleans, Chars without '+' and strings with other operators end here.
    if (!a->type.isNumeric() || !b->type.isNumeric())
        return notApplicable();
    const bool ints = x == Kind::Integer && y == Kind::Integer;
    switch (op) {
    case Tok::Div:
    case Tok::Mod:
        // div and mod take only Integers; 7.0 div 2 is rejected.
        if (!ints)
            return notApplicable();
        return op == Tok::Div ? numericNode<IntBinary, IDiv>(*this, intType, pos, a, b)
                              : numericNode<IntBinary, IMod>(*this, intType, pos, a, b);
    case Tok::Slash:
        // '/' always divides as floats: 7 / 2 converts both and gives 3.5.
        return numericNode<FloatBinary, FDiv>(*this, floatType, pos, coerce(a, floatType, pos), coerce(b, floatType, pos));
    case Tok::Plus:
    case Tok::Minus:
    case Tok::Star:
        if (ints) {
            if (op == Tok::Plus) return numericNode<IntBinary, IAdd>(*this, intType, pos, a, b);
            if (op == Tok::Minus) return numericNode<IntBinary, ISub>(*this, intType, pos, a, b);
            return numericNode<IntBinary, IMul>(*this, intType, pos, a, b);
        } else {
            // One Float operand makes both Float, so 1 + 2.5 adds 1.0 and 2.5.
            Expr *fa = coerce(a, floatType, pos), *fb = coerce(b, floatType, pos);
            if (op == Tok::Plus) return numericNode<FloatBinary, FAdd>(*this, floatType, pos, fa, fb);
            if (op == Tok::Minus) return numericNode<FloatBinary, FSub>(*this, floatType, pos, fa, fb);
            return numericNode<FloatBinary, FMul>(*this, floatType, pos, fa, fb);
        }
    default:
        return notApplicable();
    }
}

Expr *Compiler::compileIn(const ast::Expr &e)
{
    Expr *value = compileExpr(*e.a);
    if (e.b->kind != ExprKind::SetCtor)
        fail(e.b->pos, QStringLiteral("Set constructor expected after 'in'"));
    const Type vt = value->type;
    // For an ordinal value, a range item is stored as its two bounds and a single item as the
    // value with a null upper bound.
    if (vt.kind == Kind::Integer || vt.kind == Kind::Char) {
        auto *n = node<InOrdinal>(Type::boolean(), e.pos);
        n->value = value;
        for (const ExprPtr &item : e.b->items) {
            if (item->kind == ExprKind::Range)
                n->ranges.emplace_back(coerce(compileExpr(*item->a), vt, item->a->pos), coerce(compileExpr(*item->b), vt, item->b->pos));
            else
                n->ranges.emplace_back(coerce(compileExpr(*item), vt, item->pos), nullptr);
        }
        return n;
    }
    // String and Variant values test membership item by item; ranges are not allowed for them.
    if (vt.kind == Kind::String || vt.kind == Kind::Variant) {
        std::vector<Expr *> items;
        for (const ExprPtr &item : e.b->items) {
            if (item->kind == ExprKind::Range)
                fail(item->pos, QStringLiteral("Ordinal type required"));
            Expr *x = compileExpr(*item);
            items.push_back(vt.kind == Kind::String ? coerce(x, Type::string(), item->pos) : toVariant(x));
        }
        if (vt.kind == Kind::String) {
            auto *n = node<InString>(Type::boolean(), e.pos);
            n->value = value;
            n->items = items;
            return n;
        }
        auto *n = node<InVariant>(Type::boolean(), e.pos);
        n->value = value;
        n->items = items;
        return n;
    }
    fail(e.pos, QStringLiteral("Ordinal type required"));
}

Expr *Compiler::compileIndex(const ast::Expr &e)
{
    Expr *base = compileExpr(*e.a);
    // Each index applies to the result of the previous one, so a[i, j] is compiled as a[i][j].
    for (const ExprPtr &ix : e.items) {
        Expr *index = coerce(compileExpr(*ix), Type::integer(), ix->pos);
        switch (base->type.kind) {
        case Kind::String: {
            // Indexing a String yields a Char that is not an lvalue, so it cannot be assigned.
            auto *n = node<StrIndex>(Type::character(), ix->pos);
            n->base = base;
            n->index = index;
            base = n;
            break;
        }
        case Kind::Array: {
            // Array elements are reached through the array variable itself, so the base must be an
            // lvalue; the element is one too.
            if (!base->isLvalue)
                fail(e.pos, QStringLiteral("Variable required"));
            auto *n = node<ArrayElem>(base->type.array->element, ix->pos);
            n->base = base;
            n->index = index;
            n->isLvalue = true;
            base = n;
            break;
        }
        case Kind::Variant: {
            auto *n = node<VarIndex>(Type::variant(), ix->pos);
            n->base = base;
            n->index = index;
            base = n;
            break;
        }
        default:
            fail(e.pos, QStringLiteral("Array type required"));
        }
    }
    return base;
}

// ---- calls ----------------------------------------------------------------------

Expr *Compiler::compileCall(const ast::Expr &callee, const std::vector<ExprPtr> *args, SourcePos pos)
{
    if (callee.kind != ExprKind::Name) {
        if (callee.kind == ExprKind::Member && callee.name == QLatin1String("CREATE"))
            fail(callee.pos, QStringLiteral("Exception objects can only be created in a raise statement"));
        fail(callee.pos, QStringLiteral("Routine name expected"));
    }
    const QString &name = callee.name;
    // Resolution order: script symbols, host variables and constants named without arguments, host
    // routines, built-in type names used as casts, standard routines, predefined constants. A host
    // routine therefore wins over a standard routine of the same name.
    if (const Symbol *s = lookup(name)) {
        if (s->what == Symbol::What::Routine)
            return compileUserCall(s->routine, args, pos);
        // A script type name with arguments is a cast; without arguments it goes on to
        // compileName, which reports it as a type.
        if (s->what == Symbol::What::Type && args)
            return compileTypeCast(s->type, args, pos);
        if (!args)
            return compileName(callee);
        fail(pos, QStringLiteral("'%1' is not a routine").arg(callee.spelling));
    }
    if (!args && (m_host.variables.contains(name) || m_host.constants.contains(name)))
        return compileName(callee);
    if (const HostRoutine *h = m_host.routines.value(name))
        return compileHostCall(h, args, pos);
    Type cast;
    if (args && builtinType(name, cast))
        return compileTypeCast(cast, args, pos);
    if (Expr *b = compileBuiltin(*this, name, args, pos))
        return b;
    Expr *predefined = nullptr;
    if (!args && predefinedConstant(name, pos, predefined))
        return predefined;
    fail(callee.pos, QStringLiteral("Undeclared identifier: '%1'").arg(callee.spelling));
}

Expr *Compiler::compileUserCall(RoutineCode *routine, const std::vector<ExprPtr> *args, SourcePos pos)
{
    // A call without parentheses gives no arguments, so only a routine whose parameters all have
    // defaults is accepted.
    const size_t given = args ? args->size() : 0;
    if (given > routine->params.size())
        fail(pos, QStringLiteral("Too many actual parameters"));
    auto *n = node<UserCall>(routine->result, pos);
    n->routine = routine;
    // A nested routine is visible only inside the routine it is written in,
    // which is the caller or one the caller is nested in.
    if (routine->level > 1)
        n->linkHops = level() - (routine->level - 1);
    for (size_t k = 0; k < routine->params.size(); ++k) {
        const ParamCode &p = routine->params[k];
        // Only var parameters are passed by reference; const parameters are evaluated and stored
        // like value ones.
        Argument a{nullptr, p.type.kind, p.type.sub, p.mode == ParamMode::Var, p.slot};
        if (k < given) {
            const ast::Expr &arg = *(*args)[k];
            if (a.byRef) {
                a.e = compileLvalue(arg);
                // A var argument must be a variable of exactly the parameter's type; no conversion
                // is inserted.
                if (!a.e->type.sameAs(p.type))
                    fail(arg.pos, QStringLiteral("Types of actual and formal var parameters must be identical"));
            } else {
                a.e = coerce(compileExpr(arg), p.type, arg.pos);
            }
        } else if (p.defaultValue) {
            // The default's ConstNode is shared by every call that omits this argument.
            a.e = p.defaultValue;
        } else {
            fail(pos, QStringLiteral("Not enough actual parameters"));
        }
        n->args.push_back(a);
    }
    return n;
}

Expr *Compiler::compileHostCall(const HostRoutine *routine, const std::vector<ExprPtr> *args, SourcePos pos)
{
    const size_t given = args ? args->size() : 0;
    if (given > routine->params.size())
        fail(pos, QStringLiteral("Too many actual parameters"));
    auto *n = node<HostCall>(routine->result, pos);
    n->routine = routine;
    for (size_t k = 0; k < routine->params.size(); ++k) {
        const HostParam &p = routine->params[k];
        if (k < given)
            n->args.push_back(coerce(compileExpr(*(*args)[k]), p.type, (*args)[k]->pos));
        else if (p.hasDefault)
            n->args.push_back(constant(p.defaultValue, p.type, pos));
        else
            fail(pos, QStringLiteral("Not enough actual parameters"));
    }
    // prepare runs after all arguments are in place, since it works on the complete args list.
    n->prepare();
    return n;
}

Expr *Compiler::compileTypeCast(const Type &to, const std::vector<ExprPtr> *args, SourcePos pos)
{
    // Exactly one argument; Integer(a, b) is an error.
    if (args->size() != 1)
        fail(pos, QStringLiteral("Type cast expects one argument"));
    Expr *e = compileExpr(*(*args)[0]);
    // Ordinal to ordinal, such as Integer('A') or Char(66), builds an OrdinalCast, folded when the
    // argument is constant; any other pair goes through coerce and allows only its implicit
    // conversions.
    if (to.isOrdinal() && e->type.isOrdinal()) {
        auto *n = node<OrdinalCast>(to, pos);
        n->from = e;
        return e->isConst ? fold(n) : n;
    }
    return coerce(e, to, pos);
}

// ---- constant folding -------------------------------------------------------------

Expr *Compiler::fold(Expr *e, bool keepOnError)
{
    // The node is run in a fresh Context, so it must read no frame or variable; callers fold only
    // nodes whose operands are all constants.
    Context ctx;
    try {
        switch (e->type.kind) {
        case Kind::Integer: case Kind::Char: return constant(Variant(e->evalInt(ctx)), e->type, e->pos);
        case Kind::Float: return constant(Variant(e->evalFloat(ctx)), e->type, e->pos);
        case Kind::Boolean: return constant(Variant(e->evalBool(ctx)), e->type, e->pos);
        case Kind::String: return constant(Variant(e->evalStr(ctx)), e->type, e->pos);
        case Kind::Variant: return constant(e->evalVar(ctx), e->type, e->pos);
        // Array and Void nodes are returned unfolded.
        default: return e;
        }
    } catch (const RuntimeError &err) {
        // With keepOnError the unfolded node is kept and the error is left for run time; otherwise
        // it is a compile error at the error's position, or at the node's when the error has no
        // line.
        if (keepOnError)
            return e;
        fail(err.pos.line ? err.pos : e->pos, err.message);
    }
}

} // namespace kt::script
