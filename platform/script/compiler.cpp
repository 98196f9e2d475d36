/*
 * Translates a parsed script program into a tree of executable nodes owned by a CompiledProgram.
 * compile declares every top-level routine heading before compiling any of their bodies, then
 * builds the main block from the variable initializers followed by the main statements. A stack of
 * symbol tables (m_scopes) follows the nesting of routines, and m_nesting holds the routines whose
 * bodies are being compiled. Each variable gets a slot in either the global layout or the current
 * routine's frame, and variableNode picks a global, local or outer-frame node by comparing the
 * variable's level with the current one. Every error throws a CompileError, so compilation stops
 * at the first one.
 */
#include "platform/script/compiler.h"

#include "platform/script/opnodes.h"
#include "platform/script/stmtnodes.h"

namespace kt::script {

using ast::CaseBranch;
using ast::ConstDecl;
using ast::Decl;
using ast::ExprKind;
using ast::ExprPtr;
using ast::Handler;
using ast::Param;
using ast::Routine;
using ast::StmtKind;
using ast::StmtPtr;
using ast::TypeDecl;
using ast::TypeSpec;
using ast::VarDecl;

Compiler::Compiler(const HostSymbols &host) : m_host(host) {}

void Compiler::fail(SourcePos pos, const QString &message) const
{
    // Throws, so no caller continues past a call to fail, and functions that end with it need no
    // return.
    throw CompileError(pos, message);
}

void Compiler::incompatible(SourcePos pos, const Type &to, const Type &from) const
{
    // The target type is named first and the source type second.
    fail(pos, QStringLiteral("Incompatible types: '%1' and '%2'").arg(to.name(), from.name()));
}

std::unique_ptr<CompiledProgram> Compiler::compile(const ast::Program &program)
{
    // Each call starts from a fresh program with a single, global scope; m_program is a raw view
    // of m_owner, which is moved out at the end.
    m_owner = std::make_unique<CompiledProgram>();
    m_program = m_owner.get();
    m_scopes.assign(1, SymbolTable());

    std::vector<Stmt *> initializers;
    // Routine headings first, so that the routines of the top level may call
    // each other in any order.
    std::vector<std::pair<const Routine *, RoutineCode *>> bodies;
    // Routine bodies are deferred until every top-level declaration is in, so a top-level body
    // also sees globals declared after its routine; other declarations are handled in order,
    // collecting variable initializers.
    for (const Decl &decl : program.decls) {
        if (const auto *r = std::get_if<std::shared_ptr<Routine>>(&decl)) {
            RoutineCode *code = declareRoutine(**r);
            // A forward heading queues no body; a later full declaration of the same name gets the
            // same RoutineCode back from declareRoutine and queues the body then.
            if (!(*r)->forward)
                bodies.emplace_back(r->get(), code);
        } else {
            declare(decl, initializers);
        }
    }
    for (const auto &[r, code] : bodies)
        compileRoutineBody(*r, code);
    // Starting at 0 checks every routine the program has, nested ones included.
    requireBodies(0);

    // Initializers run before the main statements, in declaration order.
    auto *main = stmt<Block>({1, 1});
    main->list = initializers;
    for (const StmtPtr &s : program.main)
        main->list.push_back(compileStmt(*s));
    m_program->main = main;
    m_program = nullptr;
    return std::move(m_owner);
}

// ---- symbols ----------------------------------------------------------------

FrameLayout &Compiler::layout()
{
    // Inside a routine new variables go into its frame, otherwise into the globals.
    return routine() ? routine()->layout : m_program->globals;
}

const Compiler::Symbol *Compiler::lookup(const QString &name) const
{
    // The innermost scope is searched first, so a nearer declaration hides an outer one; returns
    // nullptr when no scope has the name.
    for (auto it = m_scopes.rbegin(); it != m_scopes.rend(); ++it) {
        const auto found = it->constFind(name);
        if (found != it->constEnd())
            return &found.value();
    }
    return nullptr;
}

void Compiler::addSymbol(const QString &name, SourcePos pos, Symbol symbol)
{
    // Only the innermost scope is checked: hiding an outer name is allowed, but a parameter and a
    // local of the same routine, which share one scope, clash.
    SymbolTable &scope = m_scopes.back();
    if (scope.contains(name))
        fail(pos, QStringLiteral("Identifier redeclared: '%1'").arg(name));
    scope.insert(name, symbol);
}

// Allocates a slot without naming it; callers add the symbol themselves or keep it anonymous, as
// the try/except message slot does.
Compiler::Symbol Compiler::newVariable(const Type &type)
{
    Symbol s;
    s.what = Symbol::What::Var;
    s.type = type;
    s.level = level();
    s.slot = layout().add(type);
    return s;
}

Compiler::Symbol Compiler::resultVariable(const RoutineCode &code) const
{
    // The level is the function's own, so when a nested routine uses it, variableNode yields an
    // outer-frame access; byRef stays false.
    Symbol s;
    s.type = code.result;
    s.level = code.level;
    s.slot = code.resultSlot;
    return s;
}

namespace {

template <template <class> class N, class Scope>
Expr *slotNode(Compiler &c, const Type &type, int slot, Scope scope, SourcePos pos)
{
    auto *n = c.node<N<Scope>>(type, pos);
    n->scope = scope;
    n->slot = slot;
    return n;
}

// The node for a slot of the frame `scope` selects, by the slot's storage
// (a var parameter's slot holds an address).
template <class Scope>
Expr *slotVariable(Compiler &c, const Type &type, bool byRef, int slot, Scope scope, SourcePos pos)
{
    // A var parameter's slot holds an address, so the reference node is used whatever the type's
    // storage.
    if (byRef)
        return slotNode<RefVar>(c, type, slot, scope, pos);
    switch (type.storage()) {
    case Storage::Num: return slotNode<NumVar>(c, type, slot, scope, pos);
    case Storage::Str: return slotNode<StrVar>(c, type, slot, scope, pos);
    case Storage::Var: return slotNode<VarVar>(c, type, slot, scope, pos);
    case Storage::Arr: return slotNode<ArrVar>(c, type, slot, scope, pos);
    }
    // Reached only for a storage value outside the handled cases.
    internalError("slotVariable");
}

} // namespace

Expr *Compiler::variableNode(const Symbol &s, SourcePos pos)
{
    Expr *e = nullptr;
    // Level 0 is global and the current level is local; otherwise the distance is passed, e.g. a
    // level-1 variable used from a level-3 routine gives OuterScope{2}.
    if (s.level == 0)
        e = slotVariable(*this, s.type, s.byRef, s.slot, GlobalScope{}, pos);
    else if (s.level == level())
        e = slotVariable(*this, s.type, s.byRef, s.slot, LocalScope{}, pos);
    else
        e = slotVariable(*this, s.type, s.byRef, s.slot, OuterScope{level() - s.level}, pos);
    // compileAssign and compileFor rely on variable nodes being marked assignable here.
    e->isLvalue = true;
    return e;
}

// ---- declarations -------------------------------------------------------------

void Compiler::declare(const Decl &decl, std::vector<Stmt *> &initializers)
{
    if (const auto *v = std::get_if<VarDecl>(&decl)) {
        declareVar(*v, initializers);
    } else if (const auto *c = std::get_if<ConstDecl>(&decl)) {
        declareConst(*c);
    } else if (const auto *t = std::get_if<TypeDecl>(&decl)) {
        Symbol s;
        s.what = Symbol::What::Type;
        // The written type is resolved now, so the alias refers to what is visible at this point.
        s.type = resolveType(*t->type);
        addSymbol(t->name, t->pos, s);
    } else if (const auto *r = std::get_if<std::shared_ptr<Routine>>(&decl)) {
        // A nested routine is compiled where it stands, so that, as in
        // Pascal, it sees only what is declared before it.
        RoutineCode *code = declareRoutine(**r);
        // A forward heading waits for its full declaration later in the same declaration part,
        // which requireBodies checks.
        if (!(*r)->forward)
            compileRoutineBody(**r, code);
    }
}

void Compiler::declareVar(const VarDecl &decl, std::vector<Stmt *> &initializers)
{
    const Type type = resolveType(*decl.type);
    // Rejected before any of the names is declared.
    if (decl.init && decl.names.size() != 1)
        fail(decl.pos, QStringLiteral("Only one variable can be initialized"));
    for (const auto &[name, pos] : decl.names) {
        const Symbol s = newVariable(type);
        addSymbol(name, pos, s);
        // The symbol is added before the initializer is compiled, so the initializer can already
        // see the variable's own name.
        if (decl.init)
            initializers.push_back(assignTo(variableNode(s, pos), compileExpr(*decl.init), pos));
    }
}

void Compiler::declareConst(const ConstDecl &decl)
{
    // The value is coerced to a written type before the constant check, so the symbol takes the
    // coerced type.
    Expr *value = compileExpr(*decl.value);
    if (decl.type)
        value = coerce(value, resolveType(*decl.type), decl.pos);
    if (!value->isConst)
        fail(decl.value->pos, QStringLiteral("Constant expression expected"));
    Symbol s;
    s.what = Symbol::What::Const;
    s.type = value->type;
    s.constant = value;
    addSymbol(decl.name, decl.pos, s);
}

Type Compiler::resolveType(const TypeSpec &written)
{
    if (written.isArray) {
        const Type element = resolveType(*written.element);
        // A dynamic array has no bounds, only an element type.
        if (written.dynamic) {
            auto info = std::make_shared<ArrayInfo>();
            info->dynamic = true;
            info->element = element;
            return Type::arrayOf(info);
        }
        // array[a..b, c..d] of T is array[a..b] of array[c..d] of T
        Type t = element;
        // Bounds are walked from last to first so the innermost array is built first: for
        // array[1..2, 0..9] of Integer, Integer is wrapped by 0..9, then that by 1..2.
        for (auto it = written.bounds.rbegin(); it != written.bounds.rend(); ++it) {
            auto info = std::make_shared<ArrayInfo>();
            info->low = constantInt(*it->first);
            info->high = constantInt(*it->second);
            info->element = t;
            // An equal low and high gives one element; more than 10,000,001 elements in one
            // dimension is rejected.
            if (info->high < info->low || info->high - info->low > 10'000'000)
                fail(written.pos, QStringLiteral("Invalid array bounds"));
            t = Type::arrayOf(info);
        }
        return t;
    }
    Type t;
    // A declared type is preferred to a builtin of the same name; a symbol of another kind with
    // that name is passed over.
    if (const Symbol *s = lookup(written.name); s && s->what == Symbol::What::Type)
        return s->type;
    if (builtinType(written.name, t))
        return t;
    fail(written.pos, QStringLiteral("Undeclared identifier: '%1'").arg(written.name));
}

qint64 Compiler::constantInt(const ast::Expr &e)
{
    Expr *value = compileExpr(e);
    // Only integer and character constants qualify; the cast relies on every constant expression
    // compiling to a ConstNode.
    if (!value->isConst || !(value->type.kind == Kind::Integer || value->type.kind == Kind::Char))
        fail(e.pos, QStringLiteral("Constant expression expected"));
    return static_cast<ConstNode *>(value)->i;
}

RoutineCode *Compiler::declareRoutine(const ast::Routine &r)
{
    // Only the current scope can hold the heading this declaration completes.
    const auto earlier = m_scopes.back().constFind(r.name);
    if (earlier != m_scopes.back().constEnd() && earlier->what == Symbol::What::Routine) {
        RoutineCode *existing = earlier->routine;
        // A heading is completed only when it has no body yet, this declaration is not forward and
        // the parameter counts agree; anything else with the same name, such as a second forward
        // heading, is a redeclaration.
        if (!existing->body && !r.forward && existing->params.size() == r.params.size())
            return existing;   // the body of an earlier forward declaration
        fail(r.pos, QStringLiteral("Identifier redeclared: '%1'").arg(r.spelling));
    }
    auto code = std::make_unique<RoutineCode>();
    code->name = r.name;
    code->spelling = r.spelling;
    code->pos = r.pos;
    // A top-level routine is at level 1, one below the globals at 0.
    code->level = level() + 1;
    code->result = r.result ? resolveType(*r.result) : Type::voidType();
    bool defaultsStarted = false;
    for (const Param &p : r.params) {
        ParamCode pc;
        pc.name = p.name;
        pc.type = resolveType(*p.type);
        // Out parameters are passed like var parameters.
        pc.mode = p.mode == ast::ParamMode::Var || p.mode == ast::ParamMode::Out ? ParamMode::Var
                : p.mode == ast::ParamMode::Const ? ParamMode::Const : ParamMode::Value;
        // Var parameters are numbered in their own sequence (layout.refs); other parameters take a
        // frame slot sized by their type.
        pc.slot = pc.mode == ParamMode::Var ? code->layout.refs++ : code->layout.add(pc.type);
        // Once one parameter has a default, every later one must have one too, and var parameters
        // can never have one.
        if (p.defaultValue) {
            if (pc.mode == ParamMode::Var)
                fail(p.pos, QStringLiteral("Default value not allowed for var parameter '%1'").arg(p.spelling));
            pc.defaultValue = coerce(compileExpr(*p.defaultValue), pc.type, p.pos);
            if (!pc.defaultValue->isConst)
                fail(p.defaultValue->pos, QStringLiteral("Constant expression expected"));
            defaultsStarted = true;
        } else if (defaultsStarted) {
            fail(p.pos, QStringLiteral("Default value required for '%1'").arg(p.spelling));
        }
        code->params.push_back(pc);
    }
    // The result slot follows the parameters; a procedure keeps the resultSlot value that the
    // checks against 0 treat as no result.
    if (code->result.kind != Kind::Void)
        code->resultSlot = code->layout.add(code->result);

    RoutineCode *raw = code.get();
    // The object lives behind a unique_ptr, so raw stays valid as the routine list grows.
    m_program->routines.push_back(std::move(code));
    Symbol s;
    s.what = Symbol::What::Routine;
    s.type = raw->result;
    s.routine = raw;
    // The heading's symbol is added before any body is compiled, which lets a routine call itself.
    addSymbol(r.name, r.pos, s);
    return raw;
}

// A routine declared forward is completed in the declaration part its
// heading stands in: checks those declared since `firstRoutine`.
void Compiler::requireBodies(size_t firstRoutine) const
{
    // Every routine at index firstRoutine or later must have a body by now.
    for (size_t k = firstRoutine; k < m_program->routines.size(); ++k)
        if (const RoutineCode &r = *m_program->routines[k]; !r.body)
            fail(r.pos, QStringLiteral("Unsatisfied forward or external declaration: '%1'").arg(r.spelling));
}

void Compiler::compileRoutineBody(const ast::Routine &r, RoutineCode *code)
{
    // At the top level bodies are deferred, so two full declarations after one forward heading
    // both get the same RoutineCode; this rejects the second body.
    if (code->body)
        fail(r.pos, QStringLiteral("Identifier redeclared: '%1'").arg(r.spelling));
    m_nesting.push_back(code);
    m_scopes.emplace_back();
    for (size_t k = 0; k < code->params.size(); ++k) {
        const ParamCode &pc = code->params[k];
        Symbol s;
        s.type = pc.type;
        s.level = code->level;
        // Var parameters are read through the address their slot holds.
        s.byRef = pc.mode == ParamMode::Var;
        s.slot = pc.slot;
        addSymbol(pc.name, r.params[k].pos, s);
    }
    // RESULT names the function's result unless a parameter already uses it; since it sits in the
    // routine's scope, a local named RESULT is a redeclaration.
    if (code->resultSlot >= 0 && !m_scopes.back().contains(QStringLiteral("RESULT")))
        m_scopes.back().insert(QStringLiteral("RESULT"), resultVariable(*code));
    // Routines from this index on are the ones declared inside this routine.
    const size_t firstNested = m_program->routines.size();
    std::vector<Stmt *> initializers;
    for (const Decl &decl : r.decls)
        declare(decl, initializers);
    requireBodies(firstNested);
    Stmt *body = compileStmt(*r.body);
    // Local initializers are placed ahead of the routine's statements in one block.
    if (!initializers.empty()) {
        auto *block = stmt<Block>(r.pos);
        block->list = initializers;
        block->list.push_back(body);
        body = block;
    }
    code->body = body;
    m_scopes.pop_back();
    m_nesting.pop_back();
}

const RoutineCode *Compiler::resultOwner(const ast::Expr &target) const
{
    if (target.kind != ExprKind::Name || !routine())
        return nullptr;
    // A function's own name, even where a parameter has it; the name of a
    // function it is nested in unless a nearer declaration hides it.
    const RoutineCode *owner = routine();
    // The routine's own name is matched before any lookup, so a parameter sharing it does not hide
    // it; any other name must resolve to a routine still being compiled.
    if (target.name != owner->name) {
        const Symbol *s = lookup(target.name);
        owner = s && s->what == Symbol::What::Routine ? s->routine : nullptr;
        if (std::find(m_nesting.begin(), m_nesting.end(), owner) == m_nesting.end())
            return nullptr;
    }
    // A procedure has no result, so its name cannot be assigned.
    return owner->resultSlot >= 0 ? owner : nullptr;
}

// ---- statements -----------------------------------------------------------------

Stmt *Compiler::compileBlock(const std::vector<StmtPtr> &list, SourcePos pos)
{
    auto *block = stmt<Block>(pos);
    // Empty statements add nothing to the block.
    for (const StmtPtr &s : list)
        if (s->kind != StmtKind::Empty)
            block->list.push_back(compileStmt(*s));
    return block;
}

Stmt *Compiler::loopBody(const ast::Stmt &body)
{
    ++m_loopDepth;
    Stmt *s = compileStmt(body);
    --m_loopDepth;
    return s;
}

Stmt *Compiler::compileStmt(const ast::Stmt &s)
{
    switch (s.kind) {
    // An empty block stands for an empty statement.
    case StmtKind::Empty: return compileBlock({}, s.pos);
    case StmtKind::Assign: return compileAssign(s);
    case StmtKind::Call: return compileCallStmt(s);
    case StmtKind::Compound: return compileBlock(s.body, s.pos);
    case StmtKind::If: {
        auto *n = stmt<IfStmt>(s.pos);
        // Conditions are coerced to Boolean, so a condition that cannot convert is an error here.
        n->cond = coerce(compileExpr(*s.cond), Type::boolean(), s.cond->pos);
        n->thenBranch = compileStmt(*s.thenBranch);
        if (s.elseBranch)
            n->elseBranch = compileStmt(*s.elseBranch);
        return n;
    }
    case StmtKind::Case: return compileCase(s);
    case StmtKind::For: return compileFor(s);
    case StmtKind::While: {
        auto *n = stmt<WhileStmt>(s.pos);
        n->cond = coerce(compileExpr(*s.cond), Type::boolean(), s.cond->pos);
        n->body = loopBody(*s.thenBranch);
        return n;
    }
    case StmtKind::Repeat: {
        auto *n = stmt<RepeatStmt>(s.pos);
        // Only the body counts as inside the loop, not the until condition.
        ++m_loopDepth;
        n->body = compileBlock(s.body, s.pos);
        --m_loopDepth;
        n->cond = coerce(compileExpr(*s.cond), Type::boolean(), s.cond->pos);
        return n;
    }
    case StmtKind::Break:
    case StmtKind::Continue: {
        if (m_loopDepth == 0)
            fail(s.pos, QStringLiteral("BREAK or CONTINUE outside of loop"));
        auto *n = stmt<FlowStmt>(s.pos);
        n->flow = s.kind == StmtKind::Break ? Flow::Break : Flow::Continue;
        return n;
    }
    case StmtKind::Exit: return compileExit(s);
    case StmtKind::TryExcept: return compileTryExcept(s);
    case StmtKind::TryFinally: {
        auto *n = stmt<TryFinally>(s.pos);
        n->body = compileBlock(s.body, s.pos);
        n->finally = compileBlock(s.otherwise, s.pos);
        return n;
    }
    case StmtKind::Raise: return compileRaise(s);
    }
    // Reached only for a statement kind not handled above.
    fail(s.pos, QStringLiteral("Statement expected"));
}

Stmt *Compiler::compileAssign(const ast::Stmt &s)
{
    const ast::Expr &target = *s.target;
    // Inside a function, and inside the routines nested in it, its name
    // stands for its result.
    if (const RoutineCode *owner = resultOwner(target))
        return assignTo(variableNode(resultVariable(*owner), target.pos), compileExpr(*s.value), s.pos);
    // s[i] := c changes one character of a string variable.
    if (target.kind == ExprKind::Index && target.items.size() == 1) {
        // When the base is not a string, compilation falls through to the general assignment path.
        Expr *base = compileExpr(*target.a);
        if (base->type.kind == Kind::String) {
            if (!base->isLvalue)
                fail(target.pos, QStringLiteral("Left side cannot be assigned to"));
            auto *n = stmt<AssignStrChar>(s.pos);
            n->base = base;
            // The index is taken as an integer and the stored value as a character.
            n->index = coerce(compileExpr(*target.items[0]), Type::integer(), target.items[0]->pos);
            n->value = coerce(compileExpr(*s.value), Type::character(), s.value->pos);
            return n;
        }
    }
    Expr *lhs = compileLvalue(target);
    // s := s + a + b … appends in place when every added part is text.
    if (lhs->type.kind == Kind::String && s.value->kind == ExprKind::Binary && s.value->op == Tok::Plus) {
        std::vector<const ast::Expr *> parts;
        const ast::Expr *left = s.value.get();
        while (left->kind == ExprKind::Binary && left->op == Tok::Plus) {
            parts.push_back(left->b.get());
            left = left->a.get();
        }
        // The leftmost operand must be the same plain name as the target; otherwise the general
        // assignment is used.
        if (left->kind == ExprKind::Name && target.kind == ExprKind::Name && left->name == target.name) {
            std::vector<Expr *> compiled;
            for (auto it = parts.rbegin(); it != parts.rend(); ++it)
                compiled.push_back(compileExpr(**it));
            const bool allText = std::all_of(compiled.begin(), compiled.end(), [](Expr *e) { return e->type.isText(); });
            if (allText) {
                auto *block = stmt<Block>(s.pos);
                for (Expr *part : compiled)
                    block->list.push_back(stmt<Assign<AppendStr>>(s.pos, lhs, coerce(part, Type::string(), part->pos)));
                // A single part needs no enclosing block.
                return block->list.size() == 1 ? block->list.front() : block;
            }
        }
    }
    return assignTo(lhs, compileExpr(*s.value), s.pos);
}

Stmt *Compiler::assignTo(Expr *target, Expr *value, SourcePos pos)
{
    const Type &t = target->type;
    // The value is coerced to the target's type before any node is chosen.
    value = coerce(value, t, pos);
    // Numeric variables of the running routine or the globals get a slot-addressed target;
    // anything else is stored through the target expression.
    auto numTarget = [&](auto make) -> Stmt * {
        if (auto *local = dynamic_cast<NumVar<LocalScope> *>(target))
            return make(LocalTarget{local->slot});
        if (auto *global = dynamic_cast<NumVar<GlobalScope> *>(target))
            return make(GlobalTarget{global->slot});
        return make(AnyTarget{target});
    };
    switch (t.kind) {
    case Kind::Integer:
    case Kind::Char:
        return numTarget([&](auto tgt) -> Stmt * {
            // Characters are stored with Sub::None; integers keep their type's sub.
            return stmt<AssignNum<decltype(tgt), qint64>>(pos, tgt, value, t.kind == Kind::Char ? Sub::None : t.sub);
        });
    case Kind::Float:
        return numTarget([&](auto tgt) -> Stmt * { return stmt<AssignNum<decltype(tgt), double>>(pos, tgt, value, t.sub); });
    case Kind::Boolean: return stmt<Assign<StoreBool>>(pos, target, value);
    case Kind::String: return stmt<Assign<StoreStr>>(pos, target, value);
    case Kind::Variant: return stmt<Assign<StoreVariant>>(pos, target, value);
    case Kind::Array: return stmt<Assign<StoreArray>>(pos, target, value);
    // A void target falls through to the error.
    case Kind::Void: break;
    }
    fail(pos, QStringLiteral("Left side cannot be assigned to"));
}

Stmt *Compiler::compileCallStmt(const ast::Stmt &s)
{
    const ast::Expr &e = *s.value;
    // Only a call or a bare name can stand alone as a statement.
    const bool callShape = e.kind == ExprKind::Call || e.kind == ExprKind::Name;
    if (!callShape)
        fail(e.pos, QStringLiteral("Statement expected but expression found"));
    if (e.kind == ExprKind::Name) {
        const Symbol *sym = lookup(e.name);
        // A known name that is not a routine is rejected here; an unknown name is left for
        // compileCall to report.
        if (sym && sym->what != Symbol::What::Routine)
            fail(e.pos, QStringLiteral("Statement expected but expression found"));
    }
    auto *n = stmt<ExprStmt>(s.pos);
    // A bare name is compiled with no argument list (nullptr), unlike a call with empty
    // parentheses.
    n->e = e.kind == ExprKind::Call ? compileCall(*e.a, &e.items, e.pos) : compileCall(e, nullptr, e.pos);
    return n;
}

Stmt *Compiler::compileFor(const ast::Stmt &s)
{
    Expr *var = compileLvalue(*s.target);
    // As in Pascal, the counter is a variable of the running routine or a
    // global one: neither a var parameter nor a variable of an enclosing routine.
    auto *local = dynamic_cast<NumVar<LocalScope> *>(var);
    auto *global = dynamic_cast<NumVar<GlobalScope> *>(var);
    // The casts fail for var parameters (reference nodes) and enclosing routines' variables
    // (outer-frame nodes), so those counters are rejected along with non-ordinal and Boolean ones.
    if (!var->type.isOrdinal() || var->type.kind == Kind::Boolean || (!local && !global))
        fail(s.target->pos, QStringLiteral("Illegal counter variable"));
    Expr *from = coerce(compileExpr(*s.value), var->type, s.value->pos);
    Expr *to = coerce(compileExpr(*s.limit), var->type, s.limit->pos);
    Stmt *body = loopBody(*s.thenBranch);
    if (local)
        return stmt<ForStmt<LocalTarget>>(s.pos, LocalTarget{local->slot}, from, to, s.downto, body);
    return stmt<ForStmt<GlobalTarget>>(s.pos, GlobalTarget{global->slot}, from, to, s.downto, body);
}

Stmt *Compiler::compileCase(const ast::Stmt &s)
{
    Expr *selector = compileExpr(*s.cond);
    bool byText = selector->type.kind == Kind::String;
    if (selector->type.kind == Kind::Variant) {
        // A Variant selector is matched as text when the labels are texts.
        byText = !s.branches.empty() && !s.branches[0].labels.empty()
            && s.branches[0].labels[0]->kind == ExprKind::StrLit && s.branches[0].labels[0]->strValue.size() != 1;
        selector = coerce(selector, byText ? Type::string() : Type::integer(), s.cond->pos);
    }
    // Text selectors are exempt; every other selector must be ordinal.
    if (!byText && !selector->type.isOrdinal())
        fail(s.cond->pos, QStringLiteral("Ordinal type required"));
    const Type labelType = byText ? Type::string() : selector->type;
    auto constantLabel = [&](const ast::Expr &e) {
        Expr *v = coerce(compileExpr(e), labelType, e.pos);
        if (!v->isConst)
            fail(e.pos, QStringLiteral("Constant expression expected"));
        return static_cast<ConstNode *>(v);
    };
    // Fills a CaseOrdinal or CaseString: one label (low..high) per value or range.
    auto fill = [&](auto *n, auto valueOf) -> Stmt * {
        n->selector = selector;
        // The otherwise part is compiled before the branches.
        n->otherwise = s.otherwise.empty() ? nullptr : compileBlock(s.otherwise, s.pos);
        for (const CaseBranch &b : s.branches) {
            // Each label records the number of the branch it selects.
            const int index = int(n->branches.size());
            for (const ExprPtr &label : b.labels) {
                const bool range = label->kind == ExprKind::Range;
                const auto low = valueOf(constantLabel(range ? *label->a : *label));
                const auto high = range ? valueOf(constantLabel(*label->b)) : low;
                // Overlap is checked only for integer labels: after 1..5, the label 3 fails
                // because 3 <= 5 and 1 <= 3; string labels are not compared.
                if constexpr (std::is_same_v<decltype(low), const qint64>) {
                    for (const auto &l : n->labels)
                        if (low <= l.high && l.low <= high)
                            fail(label->pos, QStringLiteral("Duplicate case label"));
                }
                n->labels.push_back({low, high, index});
            }
            n->branches.push_back(compileStmt(*b.body));
        }
        return n;
    };
    if (byText)
        return fill(stmt<CaseString>(s.pos), [](ConstNode *c) { return c->s; });
    return fill(stmt<CaseOrdinal>(s.pos), [](ConstNode *c) { return c->i; });
}

Stmt *Compiler::compileTryExcept(const ast::Stmt &s)
{
    auto *n = stmt<TryExcept>(s.pos);
    n->body = compileBlock(s.body, s.pos);
    // The message goes to an anonymous string variable of the current frame.
    const Symbol message = newVariable(Type::string());
    n->messageSlot = variableNode(message, s.pos);
    // Pushed only after the body is compiled, so a bare raise is accepted in the handler part but
    // not in the protected body; nested handlers use the innermost slot.
    m_handledMessage.push_back(n->messageSlot);
    if (!s.handlers.empty()) {
        // Scripts have one exception class: the first handler takes every exception.
        const Handler &h = s.handlers.front();
        m_scopes.emplace_back();
        if (!h.variable.isEmpty()) {
            Symbol e = message;
            e.what = Symbol::What::ExceptionVar;
            // The exception variable is an alias of the message slot, visible only in the
            // handler's own scope.
            m_scopes.back().insert(h.variable, e);
        }
        n->handler = compileStmt(*h.body);
        m_scopes.pop_back();
    } else if (!s.otherwise.empty()) {
        n->handler = compileBlock(s.otherwise, s.pos);
    }
    m_handledMessage.pop_back();
    return n;
}

Stmt *Compiler::compileRaise(const ast::Stmt &s)
{
    auto *n = stmt<RaiseStmt>(s.pos);
    if (!s.value) {
        if (m_handledMessage.empty())
            fail(s.pos, QStringLiteral("Re-raising an exception only allowed in exception handler"));
        // A bare raise reuses the message of the innermost handled exception.
        n->current = m_handledMessage.back();
        return n;
    }
    const ast::Expr &v = *s.value;
    // raise Exception.Create('text') — any class name is accepted
    if (v.kind == ExprKind::Call && v.a->kind == ExprKind::Member && v.a->name == QLatin1String("CREATE")) {
        if (v.items.size() != 1)
            fail(v.pos, QStringLiteral("Exception.Create expects one argument"));
        n->message = coerce(compileExpr(*v.items[0]), Type::string(), v.items[0]->pos);
        return n;
    }
    // Any other expression is raised as its text.
    n->message = coerce(compileExpr(v), Type::string(), v.pos);
    return n;
}

Stmt *Compiler::compileExit(const ast::Stmt &s)
{
    auto *exit = stmt<FlowStmt>(s.pos);
    exit->flow = Flow::Exit;
    if (!s.value)
        return exit;
    // A value is accepted only in a function, where it is stored in the running routine's result
    // before the exit.
    if (!routine() || routine()->resultSlot < 0)
        fail(s.pos, QStringLiteral("Exit with a value is only allowed in a function"));
    auto *block = stmt<Block>(s.pos);
    block->list = {assignTo(variableNode(resultVariable(*routine()), s.pos), compileExpr(*s.value), s.pos), exit};
    return block;
}

} // namespace kt::script
