#pragma once

#include "platform/report/reportmodel.h"

#include <optional>
#include <vector>

// The bands of a template sorted into what they print around: each data
// band with its headers, its groups and its footers, detail bands under
// their master band, and the bands of the page and of the whole report.
namespace kt::report {

struct GroupLevel {
    const Band *header = nullptr;
    const Band *footer = nullptr; // may be missing
};

struct DataBlock {
    const Band *data = nullptr;        // MasterData or DetailData
    std::vector<const Band *> headers; // MasterHeader / DetailHeader
    std::vector<GroupLevel> groups;    // outermost first
    std::vector<const Band *> footers; // MasterFooter / DetailFooter
    std::vector<DataBlock> details;    // DetailData blocks under a master
};

struct BandPlan {
    std::vector<const Band *> pageHeaders;
    std::vector<const Band *> titles;
    std::vector<DataBlock> masters;
    std::vector<const Band *> summaries;
    std::vector<const Band *> pageFooters;
};

// Headers and group headers belong to the next data band below them; a
// group footer closes the innermost group header still open; a footer
// belongs to the data band above it, a detail footer or a new data band
// closing the groups of the detail band before it. nullopt with a Chinese
// message when a band has nothing to belong to.
std::optional<BandPlan> planBands(const std::vector<Band> &bands, QString *error);

} // namespace kt::report
