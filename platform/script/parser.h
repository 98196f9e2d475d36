#pragma once

#include "platform/script/ast.h"

namespace kt::script {

// Builds the syntax tree of a whole script. Throws CompileError with the
// position of the offending token.
ast::Program parseProgram(const std::vector<Token> &tokens);

// A routine heading alone, as host declarations are written:
//   ("function" | "procedure") ident [ "(" params ")" ] [ ":" type ] [ ";" ]
// Read leniently: after a parameter's type (and default), any one token
// separates it from the next group.
std::shared_ptr<ast::Routine> parseHostHeading(const std::vector<Token> &tokens);

} // namespace kt::script
