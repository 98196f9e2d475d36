#include "client/formula/formulaevaluator.h"

#include "platform/script/engine.h"

#include <QScopedValueRollback>

namespace kt::formula {

struct FormulaEvaluator::Compiled {
    kt::script::Engine engine;
    bool running = false;
};

FormulaEvaluator::FormulaEvaluator(FormulaHost &host)
    : m_host(host), m_library(host), m_shared(std::make_unique<kt::script::Engine>())
{
}

FormulaEvaluator::~FormulaEvaluator() = default;

QVariant FormulaEvaluator::evaluateShared(const QString &formula)
{
    // A formula started by a running one (a value change or a cursor move it
    // causes) must not clear the engine the running one executes in.
    if (m_sharedRunning) {
        kt::script::Engine nested;
        return evaluateIn(nested, formula);
    }
    QScopedValueRollback running(m_sharedRunning, true);
    m_shared->clear();
    return evaluateIn(*m_shared, formula);
}

QVariant FormulaEvaluator::evaluateIn(kt::script::Engine &engine, const QString &formula)
{
    m_library.install(engine);
    if (!engine.compile(formula)) {
        m_host.formulaFailed(QStringLiteral("makeFormula4 "), engine.error().toString());
        return -1;
    }
    if (!engine.run()) {
        m_host.formulaFailed(QStringLiteral("makeFormula5 "), engine.error().toString());
        return -1;
    }
    return engine.variable(QStringLiteral("result"));
}

QVariant FormulaEvaluator::evaluateCompiled(int slot, const QString &formula)
{
    std::unique_ptr<Compiled> &c = m_compiled[slot];
    if (c && c->running) {
        // The component's formula runs already and started itself again:
        // this evaluation gets an engine of its own.
        kt::script::Engine nested;
        return evaluateIn(nested, formula);
    }
    if (c)
        return runCompiled(*c, false);
    auto fresh = std::make_unique<Compiled>();
    m_library.install(fresh->engine);
    if (!fresh->engine.compile(formula)) {
        m_host.formulaFailed(QStringLiteral("makeFormula2 "), fresh->engine.error().toString());
        m_compiled.erase(slot);
        return -1;
    }
    c = std::move(fresh);
    return runCompiled(*c, true);
}

QVariant FormulaEvaluator::runCompiled(Compiled &c, bool firstRun)
{
    QScopedValueRollback running(c.running, true);
    // Every evaluation starts from result 0, as a fresh engine would.
    c.engine.setVariable(QStringLiteral("result"), 0);
    if (!c.engine.run()) {
        m_host.formulaFailed(firstRun ? QStringLiteral("makeFormula3 ") : QStringLiteral("makeFormula1 "), c.engine.error().toString());
        return -1;
    }
    return c.engine.variable(QStringLiteral("result"));
}

bool FormulaEvaluator::isCompiled(int slot) const
{
    return m_compiled.count(slot) > 0;
}

} // namespace kt::formula
