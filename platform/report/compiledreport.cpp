/*
 * Checks a report template against its datasets and compiles every expression in it, giving a
 * CompiledReport or a Chinese error message. ReportCompiler first plans the bands, then makes a
 * BlockSlot and band places for each data block, then compiles group conditions, then compiles
 * each band's objects. That order matters because the expression callbacks look up blocks and
 * places recorded earlier. Each expression goes through rewriteExpression, which calls back into
 * the compiler as an ExpressionSink to register field reads and totals, and then through the
 * script engines. Any failure throws CompileFailure, which compileReport turns into nullopt plus
 * the message.
 */
#include "platform/report/compiledreport.h"

#include "platform/report/expressionengines.h"

namespace kt::report {

namespace {

// Thrown from anywhere in compilation to stop at the first error; only compileReport catches it.
struct CompileFailure {
    QString message;
};

// Where a band belongs: its data block and group level, if any.
struct BandPlace {
    // Both stay -1 for the page's and the report's bands; level stays -1 for bands outside any
    // group.
    int block = -1;
    int level = -1;
};

class ReportCompiler : public ExpressionSink {
public:
    ReportCompiler(const std::vector<ReportDatasetPtr> &datasets, ExpressionEngines &engines)
        : m_engines(engines)
    {
        m_out.datasets = datasets;
    }

    CompiledReport compile(const ReportTemplate &report)
    {
        QString error;
        auto plan = planBands(report.bands, &error);
        if (!plan)
            throw CompileFailure{error};
        // The plan is moved into the result before any block is made, so BlockSlot::plan and the
        // place table point into the plan the result keeps. Moving the result later moves the
        // vectors without moving their elements.
        m_out.plan = std::move(*plan);
        // Each master is added before its details, so a detail's parent index already exists and
        // the block list keeps each master followed by its details.
        for (const DataBlock &master : m_out.plan.masters) {
            const int index = addBlock(master, -1);
            for (const DataBlock &detail : master.details)
                addBlock(detail, index);
        }
        for (int b = 0; b < int(m_out.blocks.size()); ++b)
            compileConditions(b);
        // Every band is compiled, page and report bands included, only after all blocks exist, so
        // a total in any band can name any data band.
        for (const Band &band : report.bands)
            compileBand(band);
        return std::move(m_out);
    }

    // ---- ExpressionSink ----

    int field(const FieldReference &ref) override
    {
        // Registers a field read and returns its id. The same dataset and field share one id
        // however the expression cases them.
        const int dataset = datasetIndex(ref.dataset);
        if (dataset < 0)
            throw CompileFailure{QStringLiteral("%1 引用的数据集 %2 不存在").arg(m_owner, ref.dataset)};
        const QString field = fieldSpelling(dataset, ref.field);
        if (field.isEmpty())
            throw CompileFailure{QStringLiteral("%1 引用的字段 %2.\"%3\" 不存在").arg(m_owner, ref.dataset, ref.field)};
        // The key uses the dataset index and the dataset's own spelling, so "orders.QTY" and
        // "Orders.qty" both become, for example, "0.Qty".
        const QString key = QString::number(dataset) + QLatin1Char('.') + field;
        if (const auto it = m_fieldIds.constFind(key); it != m_fieldIds.constEnd())
            return it.value();
        m_out.fields.push_back({dataset, field});
        const int id = int(m_out.fields.size()) - 1;
        m_fieldIds.insert(key, id);
        return id;
    }

    // Each call makes a new total, even when the argument repeats an earlier one.
    int aggregate(const AggregateCall &call) override
    {
        TotalSlot total;
        total.kind = call.kind;
        total.owner = m_owner;
        total.source = call.source;
        // An empty argument means COUNT and leaves the expression at -1. A given argument is
        // compiled as it is, without another rewrite.
        if (!call.argument.isEmpty())
            total.argument = compileScript(call.argument, call.source);
        // A named band that is not a data band gives block -1, a total fed by no block's rows.
        total.block = call.band.isEmpty() ? blockSummedBy(call.datasets) : m_dataBlocks.value(call.band, -1);
        // The reset follows the band the total prints in: page bands reset per page, title and
        // summary never, group bands per group, and every other band at each start of its block.
        switch (m_kind) {
        case BandKind::PageHeader:
        case BandKind::PageFooter: total.reset = TotalReset::PageStart; break;
        case BandKind::ReportTitle:
        case BandKind::Summary: total.reset = TotalReset::Never; break;
        case BandKind::GroupHeader:
        case BandKind::GroupFooter: total.reset = TotalReset::GroupStart; break;
        default: total.reset = TotalReset::BlockStart; break;
        }
        total.resetBlock = m_place.block;
        total.resetLevel = m_place.level;
        m_out.totals.push_back(total);
        const int id = int(m_out.totals.size()) - 1;
        // The block keeps the ids of the totals its rows feed.
        if (total.block >= 0)
            m_out.blocks[size_t(total.block)].totals.push_back(id);
        return id;
    }

    bool isDataBand(const QString &name) const override { return m_dataBlocks.contains(name); }

private:
    int datasetIndex(const QString &name) const
    {
        // Dataset names match case-insensitively, and the first match wins.
        for (int i = 0; i < int(m_out.datasets.size()); ++i)
            if (m_out.datasets[size_t(i)]->name().compare(name, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }

    // The field's name as the dataset spells it, or empty when it has none such.
    QString fieldSpelling(int dataset, const QString &name) const
    {
        for (const QString &field : m_out.datasets[size_t(dataset)]->fieldNames())
            if (field.compare(name, Qt::CaseInsensitive) == 0)
                return field;
        return {};
    }

    int addBlock(const DataBlock &plan, int parent)
    {
        const Band &band = *plan.data;
        BlockSlot block;
        block.plan = &plan;
        block.parent = parent;
        // Depth counts master links: 0 for a master, and one more than its parent for a detail.
        block.depth = parent < 0 ? 0 : m_out.blocks[size_t(parent)].depth + 1;
        if (band.dataset.isEmpty())
            throw CompileFailure{QStringLiteral("数据带区 %1 没有选择数据集").arg(band.name)};
        block.dataset = datasetIndex(band.dataset);
        if (block.dataset < 0)
            throw CompileFailure{QStringLiteral("带区 %1 的数据集 %2 不存在").arg(band.name, band.dataset)};
        // The master and detail fields must both be set or both be empty.
        if (band.masterField.isEmpty() != band.detailField.isEmpty())
            throw CompileFailure{QStringLiteral("明细数据带区 %1 的主表字段和明细字段要同时设置").arg(band.name)};
        // Link fields are resolved only for detail blocks; a master block's link fields are not
        // looked up.
        if (!band.masterField.isEmpty() && parent >= 0) {
            const int masterDataset = m_out.blocks[size_t(parent)].dataset;
            block.masterField = fieldSpelling(masterDataset, band.masterField);
            block.detailField = fieldSpelling(block.dataset, band.detailField);
            if (block.masterField.isEmpty())
                throw CompileFailure{QStringLiteral("带区 %1 的主表字段 %2 在数据集 %3 中不存在")
                                         .arg(band.name, band.masterField, m_out.datasets[size_t(masterDataset)]->name())};
            if (block.detailField.isEmpty())
                throw CompileFailure{
                    QStringLiteral("带区 %1 的明细字段 %2 在数据集 %3 中不存在").arg(band.name, band.detailField, band.dataset)};
        }
        // The new block's index is the current size, recorded in the parent's detail list before
        // the block is appended.
        const int index = int(m_out.blocks.size());
        if (parent >= 0)
            m_out.blocks[size_t(parent)].details.push_back(index);
        m_out.blocks.push_back(block);
        // Data band names map to blocks for aggregate and isDataBand; a repeated name keeps the
        // later block.
        m_dataBlocks.insert(band.name, index);
        m_places[plan.data] = {index, -1};
        for (const Band *b : plan.headers)
            m_places[b] = {index, -1};
        for (const Band *b : plan.footers)
            m_places[b] = {index, -1};
        // Group headers and footers carry their level, outermost 0, so a total in a group band
        // knows which level resets it.
        for (int level = 0; level < int(plan.groups.size()); ++level) {
            m_places[plan.groups[size_t(level)].header] = {index, level};
            if (const Band *footer = plan.groups[size_t(level)].footer)
                m_places[footer] = {index, level};
        }
        return index;
    }

    void compileConditions(int b)
    {
        // One compiled condition per group level, in the plan's outermost-first order, so each
        // condition's index equals its level.
        for (const GroupLevel &group : m_out.blocks[size_t(b)].plan->groups) {
            const Band &header = *group.header;
            enter(header, QStringLiteral("带区 %1").arg(header.name));
            const QString condition = unbracketed(header.condition);
            if (condition.isEmpty())
                throw CompileFailure{QStringLiteral("分组页眉 %1 没有设置分组条件").arg(header.name)};
            // A condition belongs to no object, so its page reads are not recorded anywhere.
            m_out.blocks[size_t(b)].conditions.push_back(compileSource(condition, nullptr));
        }
    }

    // Sets the state the sink callbacks read while an expression is rewritten: the band kind for
    // the reset, the place for scope, and the owner for messages.
    void enter(const Band &band, const QString &owner)
    {
        m_kind = band.kind;
        m_place = m_places.value(&band);
        m_owner = owner;
    }

    // The block a total without a named band counts: of the blocks the band
    // closes (every block for the page's and the report's bands), the
    // deepest whose dataset the summed expression reads; else the band's own
    // block, or the last data band of the report.
    int blockSummedBy(const QStringList &datasets) const
    {
        // Example: a footer of master block 0, whose detail block 1 reads dataset lines, sums a
        // lines field. Block 0 is in scope but does not read lines, while block 1 does and is
        // deeper, so block 1 counts. Among equally deep matches the first one wins.
        int best = -1;
        for (int b = 0; b < int(m_out.blocks.size()); ++b) {
            const BlockSlot &block = m_out.blocks[size_t(b)];
            const bool inScope = m_place.block < 0 || b == m_place.block || block.parent == m_place.block;
            if (!inScope || !datasets.contains(m_out.datasets[size_t(block.dataset)]->name(), Qt::CaseInsensitive))
                continue;
            if (best < 0 || block.depth > m_out.blocks[size_t(best)].depth)
                best = b;
        }
        if (best >= 0)
            return best;
        // With no match and no block of its own, the total takes the last block in the list, or -1
        // when the report has no data band.
        return m_place.block >= 0 ? m_place.block : int(m_out.blocks.size()) - 1;
    }

    int compileScript(const QString &script, const QString &source)
    {
        QString error;
        const int id = m_engines.compile(script, &error);
        if (id < 0)
            throw CompileFailure{QStringLiteral("%1 的表达式 [%2] 有错误：%3").arg(m_owner, source, error)};
        return id;
    }

    int compileSource(const QString &source, CompiledObject *object)
    {
        QString error;
        // rewriteExpression calls field and aggregate on this compiler, and these may throw before
        // it returns.
        const auto rewritten = rewriteExpression(source, *this, &error);
        if (!rewritten)
            throw CompileFailure{QStringLiteral("%1 的表达式 [%2] 有错误：%3").arg(m_owner, source, error)};
        // The object's page flags are OR-ed over all its parts.
        if (object) {
            object->readsPage |= rewritten->readsPage;
            object->readsTotalPages |= rewritten->readsTotalPages;
        }
        return compileScript(rewritten->script, source);
    }

    void compileBand(const Band &band)
    {
        CompiledBand compiled;
        compiled.band = &band;
        // Page and report bands have no place and get block -1.
        compiled.block = m_places.value(&band).block;
        for (const ReportObject &object : band.objects) {
            // The owner is set per object so that a message names the object rather than the band.
            enter(band, QStringLiteral("报表对象 %1").arg(object.name));
            CompiledObject o;
            o.object = &object;
            std::vector<TextPart> parts;
            // Text and barcode content is split into literal and bracketed parts; a picture's
            // non-blank text is one whole expression.
            if (object.kind == ObjectKind::Text || object.kind == ObjectKind::Barcode)
                parts = splitText(object.text);
            else if (object.kind == ObjectKind::Picture && !object.text.trimmed().isEmpty())
                parts = {{unbracketed(object.text), true}};
            for (const TextPart &part : parts) {
                if (part.expression)
                    o.parts.push_back({QString(), compileSource(part.text, &o), part.text});
                else
                    o.parts.push_back({part.text, -1, QString()});
            }
            // A band reads the page when any of its objects does; total-page reads stay on the
            // objects.
            compiled.readsPage |= o.readsPage;
            compiled.objects.push_back(std::move(o));
        }
        // Bands are keyed by their address in the template, so the template must outlive the
        // compiled report.
        m_out.bands[&band] = std::move(compiled);
    }

    ExpressionEngines &m_engines;
    CompiledReport m_out;
    QHash<QString, int> m_fieldIds;
    QHash<QString, int> m_dataBlocks; // data band name → block
    QHash<const Band *, BandPlace> m_places;
    // The band and object being compiled.
    BandKind m_kind = BandKind::Summary;
    BandPlace m_place;
    QString m_owner;
};

} // namespace

// A fresh compiler is built for each call, so its lookup tables never carry over between reports.
std::optional<CompiledReport> compileReport(const ReportTemplate &report, const std::vector<ReportDatasetPtr> &datasets,
                                            ExpressionEngines &engines, QString *error)
{
    try {
        return ReportCompiler(datasets, engines).compile(report);
    } catch (const CompileFailure &failure) {
        // error may be null, in which case the message is dropped.
        if (error)
            *error = failure.message;
        return std::nullopt;
    }
}

} // namespace kt::report
