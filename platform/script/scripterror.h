#pragma once

#include <QString>
#include <exception>

namespace kt::script {

// A position in the script text, 1-based.
struct SourcePos {
    int line = 0;
    int column = 0;
};

// What the engine reports for a compile or run-time failure. `near` is the
// text of the token at the position, so that a message can point at it.
struct Error {
    int line = 0;
    int column = 0;
    QString message;
    QString near;

    bool isSet() const { return !message.isEmpty(); }
    // "line:column: message near 'token'"
    QString toString() const;
};

// Thrown by the lexer, the parser and the compiler.
class CompileError : public std::exception {
public:
    CompileError(SourcePos pos, QString message, QString near = QString())
        : pos(pos), message(std::move(message)), near(std::move(near)) {}
    const char *what() const noexcept override { return "script compile error"; }

    SourcePos pos;
    QString message;
    QString near;
};

// Thrown while a script runs. A script's try … except catches it.
class RuntimeError : public std::exception {
public:
    explicit RuntimeError(QString message, SourcePos pos = {}) : message(std::move(message)), pos(pos) {}
    const char *what() const noexcept override { return "script runtime error"; }

    QString message;
    SourcePos pos;   // line 0: not yet known; the innermost statement fills it in
};

// Thrown when a script exceeds its step or call-depth limit. Deliberately not
// a RuntimeError: a script must not be able to swallow it with try … except.
class AbortError : public RuntimeError {
public:
    using RuntimeError::RuntimeError;
};

} // namespace kt::script
