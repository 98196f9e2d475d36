/*
 * Collects the datasets, host functions and variables a report can read, and hands them with a
 * template to a ReportRun that lays the report out; each prepare call starts a fresh run over
 * whatever has been added so far.
 */
#include "platform/report/reportengine.h"

#include "platform/report/reportrun.h"

#include <QHash>

namespace kt::report {

struct ReportEngine::Impl {
    std::vector<ReportDatasetPtr> datasets;
    std::vector<ReportFunction> functions;
    QHash<QString, QVariant> variables;
};

ReportEngine::ReportEngine()
    : d(std::make_unique<Impl>())
{}
ReportEngine::~ReportEngine() = default;

void ReportEngine::addDataset(ReportDatasetPtr dataset)
{
    // A dataset added again under the same name takes the place of the first.
    std::erase_if(d->datasets, [&](const ReportDatasetPtr &old) { return old->name().compare(dataset->name(), Qt::CaseInsensitive) == 0; });
    // Appended after the erase, so a replacement moves to the end: adding "Orders" and then
    // "orders" leaves only the second, and it is last in the list.
    d->datasets.push_back(std::move(dataset));
}

void ReportEngine::addFunction(const ReportFunction &function)
{
    d->functions.push_back(function);
}

void ReportEngine::setVariable(const QString &name, const QVariant &value)
{
    d->variables.insert(name, value);
}

std::optional<PreparedReport> ReportEngine::prepare(const ReportTemplate &report, QString *error)
{
    return ReportRun(report, d->datasets, d->functions, d->variables).run(error);
}

const std::vector<ReportDatasetPtr> &ReportEngine::datasets() const
{
    return d->datasets;
}
const std::vector<ReportFunction> &ReportEngine::functions() const
{
    return d->functions;
}

} // namespace kt::report
