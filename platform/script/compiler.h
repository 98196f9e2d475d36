#pragma once

#include "platform/script/ast.h"
#include "platform/script/callnodes.h"

#include <QHash>
#include <memory>

// Turns the syntax tree into typed code: resolves every name to a frame
// slot, a routine or a constant, checks types, inserts conversions, folds
// constant expressions and picks specialised nodes for the common shapes.
namespace kt::script {

// What the host registered, as the compiler sees it.
struct HostSymbols {
    QHash<QString, const HostRoutine *> routines;   // by upper-case name
    QHash<QString, Variant *> variables;
    QHash<QString, Variant> constants;
};

// A compiled script: owns all its nodes.
struct CompiledProgram {
    std::vector<std::unique_ptr<Expr>> exprs;
    std::vector<std::unique_ptr<Stmt>> stmts;
    std::vector<std::unique_ptr<RoutineCode>> routines;
    FrameLayout globals;
    Stmt *main = nullptr;
};

class Compiler {
public:
    explicit Compiler(const HostSymbols &host);

    // Throws CompileError.
    std::unique_ptr<CompiledProgram> compile(const ast::Program &program);

    // ---- for the standard routines (builtins.cpp) ----
    Expr *compileExpr(const ast::Expr &e);
    // An expression that must be a variable (var parameters, Inc, SetLength …).
    Expr *compileLvalue(const ast::Expr &e);
    Expr *coerce(Expr *e, const Type &to, SourcePos pos);
    Expr *toVariant(Expr *e);
    Expr *constant(const Variant &value, const Type &type, SourcePos pos);
    // Evaluates an expression made of constants now (operands checked by the
    // caller). A failure is a compile error, or with keepOnError the
    // expression is left to fail when it runs (a routine in try … except).
    Expr *fold(Expr *e, bool keepOnError = false);

    template <class N, class... A>
    N *node(const Type &type, SourcePos pos, A &&...args)
    {
        auto n = std::make_unique<N>(std::forward<A>(args)...);
        n->type = type;
        n->pos = pos;
        N *raw = n.get();
        m_program->exprs.push_back(std::move(n));
        return raw;
    }
    template <class N, class... A>
    N *stmt(SourcePos pos, A &&...args)
    {
        auto n = std::make_unique<N>(std::forward<A>(args)...);
        n->pos = pos;
        N *raw = n.get();
        m_program->stmts.push_back(std::move(n));
        return raw;
    }
    [[noreturn]] void fail(SourcePos pos, const QString &message) const;
    [[noreturn]] void incompatible(SourcePos pos, const Type &to, const Type &from) const;

private:
    struct Symbol {
        enum class What { Var, Const, Type, Routine, ExceptionVar };
        What what = What::Var;
        Type type;
        int level = 0;          // of the routine whose frame holds the variable; 0 for a global
        bool byRef = false;
        int slot = 0;
        Expr *constant = nullptr;
        RoutineCode *routine = nullptr;
    };
    using SymbolTable = QHash<QString, Symbol>;

    // declarations (compiler.cpp)
    void declare(const ast::Decl &decl, std::vector<Stmt *> &initializers);
    void declareVar(const ast::VarDecl &decl, std::vector<Stmt *> &initializers);
    void declareConst(const ast::ConstDecl &decl);
    RoutineCode *declareRoutine(const ast::Routine &routine);
    void compileRoutineBody(const ast::Routine &routine, RoutineCode *code);
    void requireBodies(size_t firstRoutine) const;
    void addSymbol(const QString &name, SourcePos pos, Symbol symbol);
    Type resolveType(const ast::TypeSpec &written);
    qint64 constantInt(const ast::Expr &e);
    const Symbol *lookup(const QString &name) const;
    FrameLayout &layout();
    RoutineCode *routine() const { return m_nesting.empty() ? nullptr : m_nesting.back(); }
    int level() const { return int(m_nesting.size()); }
    Expr *variableNode(const Symbol &s, SourcePos pos);
    Symbol newVariable(const Type &type);
    Symbol resultVariable(const RoutineCode &code) const;
    const RoutineCode *resultOwner(const ast::Expr &target) const;

    // statements (compiler.cpp)
    Stmt *compileStmt(const ast::Stmt &s);
    Stmt *compileBlock(const std::vector<ast::StmtPtr> &list, SourcePos pos);
    Stmt *compileAssign(const ast::Stmt &s);
    Stmt *assignTo(Expr *target, Expr *value, SourcePos pos);
    Stmt *compileCallStmt(const ast::Stmt &s);
    Stmt *compileFor(const ast::Stmt &s);
    Stmt *compileCase(const ast::Stmt &s);
    Stmt *compileTryExcept(const ast::Stmt &s);
    Stmt *compileRaise(const ast::Stmt &s);
    Stmt *compileExit(const ast::Stmt &s);
    Stmt *loopBody(const ast::Stmt &body);

    // expressions (compile_expr.cpp)
    Expr *compileName(const ast::Expr &e);
    Expr *compileUnary(const ast::Expr &e);
    Expr *compileBinary(const ast::Expr &e);
    Expr *compileComparison(Tok op, Expr *a, Expr *b, SourcePos pos);
    Expr *compileArithmetic(Tok op, Expr *a, Expr *b, SourcePos pos);
    Expr *compileIn(const ast::Expr &e);
    Expr *compileIndex(const ast::Expr &e);
    Expr *compileCall(const ast::Expr &callee, const std::vector<ast::ExprPtr> *args, SourcePos pos);
    Expr *compileUserCall(RoutineCode *routine, const std::vector<ast::ExprPtr> *args, SourcePos pos);
    Expr *compileHostCall(const HostRoutine *routine, const std::vector<ast::ExprPtr> *args, SourcePos pos);
    Expr *compileTypeCast(const Type &to, const std::vector<ast::ExprPtr> *args, SourcePos pos);
    bool predefinedConstant(const QString &name, SourcePos pos, Expr *&out);

    const HostSymbols &m_host;
    std::vector<SymbolTable> m_scopes;        // [0] globals, then per routine its own and its handler scopes
    std::vector<RoutineCode *> m_nesting;     // the routine being compiled last, the ones it is nested in before it
    int m_loopDepth = 0;
    std::vector<Expr *> m_handledMessage;     // innermost except part's message slot
    std::unique_ptr<CompiledProgram> m_owner;
    CompiledProgram *m_program = nullptr;
};

} // namespace kt::script
