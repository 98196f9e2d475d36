/*
 * Turns a host routine's declaration text into a HostRoutine. The text is tokenized and parsed as
 * a routine heading, and each written type is mapped to a builtin scalar type. Each default is
 * evaluated from a literal, a negated literal, True/False or a host constant, then test-converted
 * to its parameter's type, so a bad default fails when the routine is registered rather than at a
 * call.
 */
#include "platform/script/declaration.h"

#include "platform/script/parser.h"

namespace kt::script {

namespace {

// Only these literal shapes are accepted. For example "-5" is a Unary Minus over IntLit 5 and
// gives Variant(-5), while "-X" with X a constant falls through to the error at the end.
// usesConstants is only ever set here, never cleared, so one flag can collect the answer across
// all parameters.
Variant defaultValue(const ast::Expr &e, const QHash<QString, Variant> &constants, bool &usesConstants)
{
    switch (e.kind) {
    case ast::ExprKind::IntLit: return Variant(e.intValue);
    case ast::ExprKind::FloatLit: return Variant(e.floatValue);
    case ast::ExprKind::StrLit: return Variant(e.strValue);
    case ast::ExprKind::Unary:
        if (e.op == Tok::Minus && e.a->kind == ast::ExprKind::IntLit)
            return Variant(-e.a->intValue);
        if (e.op == Tok::Minus && e.a->kind == ast::ExprKind::FloatLit)
            return Variant(-e.a->floatValue);
        break;
    case ast::ExprKind::Name:
        // True and False are tested before the host constants, so a constant with either name is
        // never reached; e.spelling gives the error the name as written.
        if (e.name == QLatin1String("TRUE") || e.name == QLatin1String("FALSE"))
            return Variant(e.name == QLatin1String("TRUE"));
        if (constants.contains(e.name)) {
            usesConstants = true;
            return constants.value(e.name);
        }
        throw CompileError(e.pos, QStringLiteral("Undeclared identifier: '%1'").arg(e.spelling), e.spelling);
    default:
        break;
    }
    throw CompileError(e.pos, QStringLiteral("Default value must be a number, a text or a constant"));
}

// Checks that the default converts to the parameter's type now, not at a call.
void checkConvertible(const Variant &v, const Type &t, SourcePos pos)
{
    // The converted values are thrown away; all that matters is whether the conversion throws.
    // Kinds not listed accept any default.
    try {
        switch (t.kind) {
        case Kind::Integer: v.toInt(); break;
        case Kind::Float: v.toFloat(); break;
        case Kind::Boolean: v.toBool(); break;
        case Kind::String: case Kind::Char: v.toStr(); break;
        default: break;
        }
    } catch (const RuntimeError &e) {
        throw CompileError(pos, e.message);
    }
}

Type typeByName(const ast::TypeSpec &written)
{
    Type t;
    // Arrays and names that builtinType does not know are rejected; builtinType fills t on
    // success.
    if (written.isArray || !builtinType(written.name, t))
        throw CompileError(written.pos, QStringLiteral("Unknown parameter type '%1'").arg(written.name), written.name);
    return t;
}

} // namespace

HostRoutine readDeclaration(const QString &text, const QHash<QString, Variant> &constants, bool *usesConstants)
{
    // The flag is kept locally so that callers may pass a null usesConstants.
    bool fromConstants = false;
    const std::shared_ptr<ast::Routine> heading = parseHostHeading(tokenize(text));
    HostRoutine r;
    r.name = heading->name;
    r.spelling = heading->spelling;
    // A heading without a result type gives the void type here.
    r.result = heading->result ? typeByName(*heading->result) : Type::voidType();
    for (const ast::Param &p : heading->params) {
        HostParam hp;
        hp.name = p.name;
        hp.type = typeByName(*p.type);
        if (p.defaultValue) {
            hp.hasDefault = true;
            hp.defaultValue = defaultValue(*p.defaultValue, constants, fromConstants);
            checkConvertible(hp.defaultValue, hp.type, p.defaultValue->pos);
        } else if (!r.params.empty() && r.params.back().hasDefault) {
            throw CompileError(p.pos, QStringLiteral("Default value required for '%1'").arg(p.spelling), p.spelling);
        }
        r.params.push_back(hp);
    }
    if (usesConstants)
        *usesConstants = fromConstants;
    return r;
}

} // namespace kt::script
