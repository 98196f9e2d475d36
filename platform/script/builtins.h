#pragma once

#include "platform/script/ast.h"

namespace kt::script {

class Compiler;
struct Expr;

// The standard routines (Length, Copy, IntToStr, Format, Inc, WriteLn, …).
// Returns null when `upperName` is not one of them; otherwise compiles the
// call (args may be null for a call written without parentheses).
Expr *compileBuiltin(Compiler &c, const QString &upperName, const std::vector<ast::ExprPtr> *args, SourcePos pos);

} // namespace kt::script
