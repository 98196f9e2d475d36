#pragma once

#include "platform/report/preparedreport.h"
#include "platform/report/reportdata.h"
#include "platform/report/reportmodel.h"

#include <memory>
#include <optional>
#include <vector>

// Lays a template out over its datasets into pages.
//
// Expressions are PascalScript expressions inside square brackets of a
// text: fields as <dataset."field"> (or <dataset.field>), the variables
// Page, TotalPages (also [Page#] and [TotalPages#]), Date, Time, Line (the
// row number in its data band), the aggregates SUM(expr), COUNT(), MIN,
// MAX and AVG over the rows of the data band below the footer they stand in
// (or of the whole report in the summary), and the host's functions.
//
// Band order on a page: page header, report title (first page), then the
// data bands in the template's order, group headers and footers around
// them, the summary after the last row, the page footer at the bottom. A
// band that does not fit on the page starts the next page; headers marked
// repeatOnEveryPage are repeated there.
namespace kt::report {

class ReportEngine {
public:
    ReportEngine();
    ~ReportEngine();

    void addDataset(ReportDatasetPtr dataset);
    void addFunction(const ReportFunction &function);
    // A value every expression can read by name (e.g. "公司名称").
    void setVariable(const QString &name, const QVariant &value);

    // The laid-out report, or nullopt with a Chinese message in *error: a
    // field or dataset the template names but the data does not have, an
    // expression that does not compile or run (the object's name is given).
    std::optional<PreparedReport> prepare(const ReportTemplate &report, QString *error);

    const std::vector<ReportDatasetPtr> &datasets() const;
    const std::vector<ReportFunction> &functions() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace kt::report
