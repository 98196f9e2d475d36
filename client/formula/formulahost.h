#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <span>

namespace kt::formula {

// What the formula library needs from the document window. The window
// implements it; ktscript implements it without a window.
class FormulaHost {
public:
    virtual ~FormulaHost() = default;

    // A data, form or control function of the library ("XGETDATA",
    // "XFIELDASVAR", "XSETPROP", "XFUNCTION" with a named operation other
    // than those the library answers itself, …), with the arguments in
    // declaration order, defaults filled in. To fail the script, throw
    // kt::script::RuntimeError.
    virtual QVariant callWindowFunction(const QString &upperName, std::span<const QVariant> args) = 0;

    // The application's message box: text, caption (empty: the window's own),
    // Windows message-box flags; returns the button pressed.
    virtual int showMessage(const QString &text, const QString &caption, int flags) = 0;

    // The database server's current time.
    virtual QDateTime serverTime() = 0;

    // A formula failed to compile or to run: `prefix` is "makeFormula1 " …
    // "makeFormula5 " (see FormulaEvaluator), `errorText` the engine's message.
    virtual void formulaFailed(const QString &prefix, const QString &errorText) = 0;
};

} // namespace kt::formula
