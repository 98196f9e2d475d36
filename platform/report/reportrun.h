#pragma once

#include "platform/report/preparedreport.h"
#include "platform/report/reportdata.h"
#include "platform/report/reportmodel.h"

#include <QHash>
#include <memory>
#include <optional>
#include <vector>

// One laying out of a template over its datasets, from the first page to
// the last; ReportEngine::prepare runs one for each call.
namespace kt::report {

class ReportRun {
public:
    ReportRun(const ReportTemplate &report, const std::vector<ReportDatasetPtr> &datasets, const std::vector<ReportFunction> &functions,
              const QHash<QString, QVariant> &variables);
    ~ReportRun();

    std::optional<PreparedReport> run(QString *error);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace kt::report
