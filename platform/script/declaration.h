#pragma once

#include "platform/script/hostroutine.h"

#include <QHash>

namespace kt::script {

// Reads a host routine from its declaration text, e.g.
//   "function  XFieldAsVar(s_table,s_field:string;i_flag:integer=0): Variant"
// leniently: after a parameter's type (and default) any single character
// separates it from the next group; a function without a result type
// returns a Variant, a procedure with one is a function; a default is a
// number, a negative number, a quoted text, True/False or the name of a
// constant in `constants` (upper-case keys). Throws CompileError.
// `usesConstants` tells whether a default came from `constants`.
HostRoutine readDeclaration(const QString &text, const QHash<QString, Variant> &constants, bool *usesConstants = nullptr);

} // namespace kt::script
