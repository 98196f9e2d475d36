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
// row number in its data band, also [Line#]), the aggregates SUM(expr),
// COUNT(), MIN(expr), MAX(expr) and AVG(expr) over the rows of the data
// band below the footer they stand in (all rows of the report's last data
// band in the summary and the title, the page's rows in the page header and
// footer), and the host's
// functions and variables by their names. An aggregate sums the rows of the
// deepest data band whose dataset its expression reads (SUM(<item."金额">)
// in a master footer adds up the detail lines), else of the band it
// closes; a data band's name as last argument chooses it: SUM(<a."x">,
// DetailData1), COUNT(DetailData1). MIN and MAX with two values and no band
// are the script's own. Dataset and field names are matched ignoring case.
//
// Band order on a page: page header, report title (first page), then the
// data bands in the template's order, group headers and footers around
// them, the summary after the last row, the page footer at the bottom. A
// band that does not fit on the page starts the next page (a header keeps
// its first row with it); headers marked repeatOnEveryPage are repeated
// there. A data band or group header with startNewPage starts every row or
// group but the first on a new page, any other band when the page has body.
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
