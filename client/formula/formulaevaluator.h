#pragma once

#include "client/formula/formulalibrary.h"

#include <map>
#include <memory>

namespace kt::script {
class Engine;
}

namespace kt::formula {

// Evaluates formulas the way a document window does: either in the shared
// engine, cleared and given the library anew for each formula, or in a
// component's own engine, compiled the first time and afterwards only run.
// The value is the script's "result"; on any error it is −1 and the host's
// formulaFailed hears of it with one of these prefixes:
//   "makeFormula4 " shared engine, compile error   "makeFormula5 " shared engine, run error
//   "makeFormula2 " component engine, compile error "makeFormula3 " first run   "makeFormula1 " later runs
// A formula may cause another to be evaluated while it runs; when the engine
// it needs is busy, the inner one runs in an engine of its own.
class FormulaEvaluator {
public:
    explicit FormulaEvaluator(FormulaHost &host);
    ~FormulaEvaluator();

    QVariant evaluateShared(const QString &formula);
    // `slot` names the component's engine (its script array index).
    QVariant evaluateCompiled(int slot, const QString &formula);
    bool isCompiled(int slot) const;

private:
    struct Compiled;
    QVariant runCompiled(Compiled &c, bool firstRun);
    QVariant evaluateIn(kt::script::Engine &engine, const QString &formula);

    FormulaHost &m_host;
    FormulaLibrary m_library;
    std::unique_ptr<kt::script::Engine> m_shared;
    bool m_sharedRunning = false;
    std::map<int, std::unique_ptr<Compiled>> m_compiled;
};

} // namespace kt::formula
