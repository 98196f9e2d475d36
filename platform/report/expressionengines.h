#pragma once

#include "platform/report/reportdata.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

namespace kt::script {
class Engine;
}

// The compiled expressions of one report run: every distinct expression is
// compiled once into its own interpreter and run for each row it is shown
// in. What changes from row to row (fields, totals, the page and line
// numbers) is asked of the run through the hooks when an expression reads it.
namespace kt::report {

struct ExpressionHooks {
    std::function<QVariant(int field)> field;
    std::function<QVariant(int aggregate)> total;
    std::function<int()> page;
    std::function<int()> totalPages;
    std::function<int()> line;
};

class ExpressionEngines {
public:
    // `now` is what Date and Time give for the whole run.
    ExpressionEngines(ExpressionHooks hooks, const std::vector<ReportFunction> &functions, const QHash<QString, QVariant> &variables,
                      const QDateTime &now);
    ~ExpressionEngines();

    // The number of the compiled script (the same for the same script), or
    // -1 with the interpreter's message in *error.
    int compile(const QString &script, QString *error);
    // The value of a compiled script; false with the message in *error.
    bool evaluate(int id, QVariant *value, QString *error);

private:
    std::unique_ptr<script::Engine> newEngine(QString *error) const;

    ExpressionHooks m_hooks;
    std::vector<ReportFunction> m_functions;
    QHash<QString, QVariant> m_variables;
    QDateTime m_now;
    QHash<QString, int> m_ids;
    std::vector<std::unique_ptr<script::Engine>> m_engines;
};

} // namespace kt::report
