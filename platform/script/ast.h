#pragma once

#include "platform/script/lexer.h"

#include <memory>
#include <variant>
#include <vector>

// The syntax tree the parser builds. It is untyped: names are not resolved
// and nothing is checked here; the compiler does both.
namespace kt::script::ast {

struct Expr;
struct Stmt;
struct TypeSpec;
struct Routine;
using ExprPtr = std::unique_ptr<Expr>;
using StmtPtr = std::unique_ptr<Stmt>;
using TypeSpecPtr = std::shared_ptr<TypeSpec>;

struct TypeSpec {
    SourcePos pos;
    QString name;          // upper-case name of a named type; empty for an array
    bool isArray = false;
    bool dynamic = false;  // array of T
    std::vector<std::pair<std::shared_ptr<Expr>, std::shared_ptr<Expr>>> bounds;  // array[lo..hi, …]
    TypeSpecPtr element;
};

enum class ExprKind {
    IntLit, FloatLit, StrLit, Nil,
    Name,       // name
    Unary,      // op a
    Binary,     // a op b
    Call,       // a(items)
    Index,      // a[items]
    Member,     // a.name
    SetCtor,    // [items]
    Range,      // a..b inside a set constructor or case label
    WriteArg,   // a:b[:c] inside Write/WriteLn
};

struct Expr {
    ExprKind kind;
    SourcePos pos;
    Tok op = Tok::End;
    QString name;        // upper-case, for Name and Member
    QString spelling;    // as written, for messages
    qint64 intValue = 0;
    double floatValue = 0;
    QString strValue;
    ExprPtr a, b, c;
    std::vector<ExprPtr> items;
    int height = 1;      // of the tree below; bounded so that compiling and running it cannot exhaust the stack
};

enum class StmtKind {
    Empty, Assign, Call, Compound, If, Case, For, While, Repeat,
    Break, Continue, Exit, TryExcept, TryFinally, Raise,
};

struct CaseBranch {
    std::vector<ExprPtr> labels;   // values or Range expressions
    StmtPtr body;
};

struct Handler {                   // on E: Exception do …
    SourcePos pos;
    QString variable;              // upper-case, may be empty
    QString typeName;              // upper-case
    StmtPtr body;
};

struct Stmt {
    StmtKind kind;
    SourcePos pos;
    ExprPtr target, value;        // Assign, Call (value), For (target = variable), Exit (value), Raise (value)
    ExprPtr cond;                  // If, While, Repeat, Case (selector)
    ExprPtr limit;                 // For: the final value
    bool downto = false;
    std::vector<StmtPtr> body;     // Compound, Repeat, TryExcept, TryFinally (the guarded part)
    StmtPtr thenBranch, elseBranch;// If; For/While body in thenBranch
    std::vector<CaseBranch> branches;
    std::vector<StmtPtr> otherwise;// Case else; TryExcept bare handler or else part; TryFinally finally part
    std::vector<Handler> handlers; // TryExcept "on" handlers
};

struct VarDecl {
    SourcePos pos;
    std::vector<std::pair<QString, SourcePos>> names;   // upper-case
    std::vector<QString> spellings;
    TypeSpecPtr type;
    ExprPtr init;
};

struct ConstDecl {
    SourcePos pos;
    QString name;
    QString spelling;
    TypeSpecPtr type;   // may be null
    ExprPtr value;
};

struct TypeDecl {
    SourcePos pos;
    QString name;
    TypeSpecPtr type;
};

enum class ParamMode { Value, Var, Const, Out };

struct Param {
    SourcePos pos;
    QString name;
    QString spelling;
    ParamMode mode = ParamMode::Value;
    TypeSpecPtr type;
    std::shared_ptr<Expr> defaultValue;
};

using Decl = std::variant<VarDecl, ConstDecl, TypeDecl, std::shared_ptr<Routine>>;

struct Routine {
    SourcePos pos;
    QString name;
    QString spelling;
    bool isFunction = false;
    std::vector<Param> params;
    TypeSpecPtr result;           // null for a procedure
    bool forward = false;
    std::vector<Decl> decls;      // local const/var/type and nested routines, in written order
    StmtPtr body;                 // Compound
};

struct Program {
    std::vector<Decl> decls;
    std::vector<StmtPtr> main;
};

} // namespace kt::script::ast
