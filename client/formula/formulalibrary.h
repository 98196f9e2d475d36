#pragma once

#include "client/formula/formulahost.h"

#include <QStringList>

namespace kt::script {
class Engine;
}

namespace kt::formula {

// The script function library: the declaration of every function as
// scripts see it, and the dispatcher that answers them. The functions that
// need no window are answered here; the rest go to the FormulaHost.
class FormulaLibrary {
public:
    explicit FormulaLibrary(FormulaHost &host) : m_host(host) {}

    // Every declaration text, exactly as registered.
    static const QStringList &declarations();

    // Registers the library and the variable "result" (Variant, 0) in an
    // engine; false when a declaration was refused (engine.error() says why).
    bool install(kt::script::Engine &engine);

    // The single callback of all registered functions.
    QVariant call(const QString &upperName, std::span<const QVariant> args);

    // Compiles and runs a script in an engine that has only "result"
    // (XScript and "check_script"). On a compile or run error shows the
    // error with caption "脚本错误" unless `silent`, and returns false.
    bool runScript(const QString &script, bool silent, QVariant &result);

private:
    QVariant xScript(std::span<const QVariant> args);
    QVariant xFunction(std::span<const QVariant> args);

    FormulaHost &m_host;
};

} // namespace kt::formula
