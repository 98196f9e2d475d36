#pragma once

#include "platform/script/scripterror.h"

#include <QString>
#include <vector>

namespace kt::script {

enum class Tok : quint8 {
    End, Ident, Int, Float, Str,
    // symbols
    Plus, Minus, Star, Slash, Eq, NotEq, Less, Greater, LessEq, GreaterEq, Assign,
    LParen, RParen, LBracket, RBracket, Comma, Semicolon, Colon, Dot, DotDot, Caret, At,
    // reserved words
    And, Array, Begin, Case, Const, Div, Do, Downto, Else, EndKw, Except, Finally, For,
    Function, Goto, If, In, Label, Mod, Nil, Not, Of, Or, Out, Procedure, Program, Raise,
    Record, Repeat, Set, Shl, Shr, Then, To, Try, Type, Until, Uses, Var, While, With, Xor,
};

struct Token {
    Tok kind = Tok::End;
    SourcePos pos;
    QString text;    // as written (for messages); upper-cased for identifiers in `name`
    QString name;    // identifiers: the upper-case name used for look-up
    qint64 intValue = 0;
    double floatValue = 0;
    QString strValue;   // string literals, with '' and #nn resolved
};

// Splits a script into tokens. Identifiers and reserved words are matched
// without regard to case; comments are //, { } and (* *). A string literal
// may not run over a line end. Throws CompileError.
std::vector<Token> tokenize(const QString &source);

// The text shown in "near '…'" for a token.
QString tokenDisplay(const Token &token);
// How a token kind is written ("'then'", "';'"), for "expected" messages.
QString tokenKindText(Tok kind);

} // namespace kt::script
