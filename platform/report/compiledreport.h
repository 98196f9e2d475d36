#pragma once

#include "platform/report/bandplan.h"
#include "platform/report/expressiontext.h"
#include "platform/report/reportdata.h"

#include <QHash>
#include <optional>
#include <unordered_map>
#include <vector>

// A template made ready to run over its datasets: every band placed in its
// data block, every dataset and field it names found, every expression
// compiled. What is wrong is found here, before the first page is laid out.
namespace kt::report {

class ExpressionEngines;

struct CompiledPart {
    QString literal;
    int expression = -1; // compiled expression, or -1 for a literal
    QString source;      // the expression as written, for messages
};

struct CompiledObject {
    const ReportObject *object = nullptr;
    std::vector<CompiledPart> parts;
    bool readsPage = false;
    bool readsTotalPages = false;
    bool single() const { return parts.size() == 1 && parts.front().expression >= 0; }
};

struct CompiledBand {
    const Band *band = nullptr;
    int block = -1; // the data block the band belongs to, or -1 for the page's and the report's bands
    std::vector<CompiledObject> objects;
    bool readsPage = false;
};

// A field an expression reads: call number → dataset and field.
struct FieldSlot {
    int dataset = 0;
    QString field;
};

// When a total starts again from nothing.
enum class TotalReset { Never, BlockStart, GroupStart, PageStart };

struct TotalSlot {
    AggregateKind kind = AggregateKind::Sum;
    int argument = -1; // compiled expression; -1 for COUNT
    int block = -1;    // the data block whose rows it counts; -1: none
    TotalReset reset = TotalReset::Never;
    int resetBlock = -1; // BlockStart, GroupStart
    int resetLevel = -1; // GroupStart
    QString owner;       // "报表对象 Memo3", for messages
    QString source;      // the summed argument as written, for messages
};

struct BlockSlot {
    const DataBlock *plan = nullptr;
    int parent = -1; // the master block of a detail block
    int dataset = 0;
    int depth = 0;               // 0 for a master block
    std::vector<int> details;    // detail blocks
    std::vector<int> conditions; // per group level: the compiled condition
    QString masterField;         // in the parent's dataset
    QString detailField;         // in this block's dataset
    std::vector<int> totals;     // totals this block's rows feed
};

struct CompiledReport {
    BandPlan plan;
    std::vector<ReportDatasetPtr> datasets;
    std::vector<FieldSlot> fields;
    std::vector<TotalSlot> totals;
    std::vector<BlockSlot> blocks; // each master followed by its details
    std::unordered_map<const Band *, CompiledBand> bands;

    const CompiledBand &band(const Band *band) const { return bands.at(band); }
};

// nullopt with a Chinese message naming the band or object at fault.
std::optional<CompiledReport> compileReport(const ReportTemplate &report, const std::vector<ReportDatasetPtr> &datasets,
                                            ExpressionEngines &engines, QString *error);

} // namespace kt::report
