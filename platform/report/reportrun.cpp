/*
 * Lays a compiled template out over its datasets into a PreparedReport, page by page, with every
 * measure in millimetres. run compiles the template, then prints the titles, each top-level block
 * and the summaries. runBlock walks a block's rows, opens and closes groups, and recurses into
 * detail blocks. Every body band goes through printBand, which lays it out with layoutBand, breaks
 * the page when the band does not fit and hands it to place. The expression hooks read the shared
 * State, so rows, line numbers, totals and the page must be set before a band is laid out; texts
 * showing the page count keep a copy of that State and are redone once the last page is known.
 */
#include "platform/report/reportrun.h"

#include "platform/report/compiledreport.h"
#include "platform/report/expressionengines.h"
#include "platform/report/textlayout.h"
#include "platform/report/totals.h"
#include "platform/report/valuetext.h"

#include <QDateTime>
#include <unordered_set>

namespace kt::report {

namespace {

// Thrown from anywhere inside a run and caught only in ReportRun::run, so any failure stops the
// layout at once and no partial report comes back.
struct RunFailure {
    QString message;
};

// How far a band may reach past the body's bottom and still count as fitting (mm).
constexpr double kFitTolerance = 1e-6;

// The bands printed once per row or per group; wantsNewPage lets their first print stay on the
// current page.
bool isRowBand(BandKind kind)
{
    return kind == BandKind::MasterData || kind == BandKind::DetailData || kind == BandKind::GroupHeader;
}

// Objects that draw a box or a vertical line follow their band down when it grows.
bool stretchesWithBand(const PreparedItem &item)
{
    switch (item.kind) {
    case ObjectKind::Text: return item.frame != FrameNone || item.fill.isValid();
    case ObjectKind::Rect: return true;
    // A line of zero width is vertical, so it grows with its band; a horizontal one keeps its
    // place.
    case ObjectKind::Line: return item.rect.width() == 0;
    default: return false;
    }
}

} // namespace

// The progress of one run; the template and datasets are held by reference and must outlive it.
struct ReportRun::Impl {
    // Everything an expression reads while the rows go by; kept with a text
    // that shows the number of pages, to be worked out again at the end.
    struct State {
        std::vector<int> rows;     // per dataset: the current row, -1 for none
        std::vector<int> lines;    // per block: the number of the current row, from 1
        std::vector<Total> totals; // per aggregate
        int page = 0;
        int lineBlock = -1; // the block whose line Line gives
    };

    // A text waiting for the page count: where it landed, set by place, and the State it saw when
    // laid out.
    struct PendingText {
        int page = 0;
        int item = 0;
        // Points into compiled, which lives as long as the Impl.
        const CompiledObject *object = nullptr;
        State state;
    };

    struct BandInstance {
        double height = 0;
        std::vector<PreparedItem> items;  // relative to the band's top
        std::vector<PendingText> pending; // page unknown yet
    };

    // A header printed again at the top of each new page while its block or group lasts.
    struct RepeatedHeader {
        const Band *band = nullptr;
        int block = -1;
        int level = -1; // group level, -1 for a data band's header
    };

    const ReportTemplate &report;
    const std::vector<ReportDatasetPtr> &datasets;
    std::unique_ptr<ExpressionEngines> engines;
    std::optional<CompiledReport> compiled;

    State state;
    int totalPages = 0; // known once the last page is done
    // The block whose row was printed last; bands outside any block, such as page footers, take
    // their Line from it.
    int lastRowBlock = -1;
    PreparedReport out;
    QSizeF pageSize;
    // The top of the next band on the current page, measured from the paper's top edge.
    double y = 0;
    // Where page footers begin by their design heights; a body band must end above it unless it is
    // the first body band on its page.
    double bodyBottom = 0;
    // Page headers and repeated headers leave this false, so an oversized band on an otherwise
    // empty page is placed anyway instead of starting yet another page.
    bool pageHasBody = false;
    std::vector<RepeatedHeader> repeated;
    std::vector<PendingText> pending;
    // Bands placed at least once, so a row band's startNewPage skips its first print.
    std::unordered_set<const Band *> printedOnce;
    std::vector<std::vector<QVariant>> groupValues;                         // per block
    // Built on first use: a detail block's rows listed under the text of their detail field.
    std::vector<std::optional<QHash<QString, std::vector<int>>>> rowsByKey; // per detail block

    Impl(const ReportTemplate &report, const std::vector<ReportDatasetPtr> &datasets, const std::vector<ReportFunction> &functions,
         const QHash<QString, QVariant> &variables)
        : report(report)
        , datasets(datasets)
    {
        ExpressionHooks hooks;
        // Reads the field on the current row of its dataset; no current row (-1) gives an invalid
        // QVariant.
        hooks.field = [this](int id) {
            const FieldSlot &field = compiled->fields[size_t(id)];
            const int row = state.rows[size_t(field.dataset)];
            return row < 0 ? QVariant() : compiled->datasets[size_t(field.dataset)]->value(row, field.field);
        };
        hooks.total = [this](int id) { return state.totals[size_t(id)].value(); };
        hooks.page = [this] { return state.page; };
        // Until the last page is done the count reads as the current page; finishPendingTexts
        // redoes the texts that use it.
        hooks.totalPages = [this] { return totalPages > 0 ? totalPages : state.page; };
        hooks.line = [this] { return state.lineBlock < 0 ? 0 : state.lines[size_t(state.lineBlock)]; };
        engines = std::make_unique<ExpressionEngines>(hooks, functions, variables, QDateTime::currentDateTime());
    }

    // ---- values ----

    // The value of a compiled expression; `owner` names what it stands in,
    // asked for only when the expression fails.
    template <typename Owner>
    QVariant evaluate(int expression, const QString &source, const Owner &owner)
    {
        QVariant value;
        QString error;
        // The owner lambda is called only here, on failure, so the text naming the owner is built
        // only when an error message needs it.
        if (!engines->evaluate(expression, &value, &error))
            throw RunFailure{QStringLiteral("%1 的表达式 [%2] 无法计算：%3").arg(owner(), source, error)};
        return value;
    }

    QVariant evaluate(const CompiledObject &object, const CompiledPart &part)
    {
        return evaluate(part.expression, part.source, [&] { return QStringLiteral("报表对象 %1").arg(object.object->name); });
    }

    QString textOf(const CompiledObject &object)
    {
        // A single-expression object passes the value with its type to formattedText and the
        // object's format; a mixed one joins literals and values through valueText and does not
        // use the format.
        if (object.single())
            return formattedText(evaluate(object, object.parts.front()), object.object->format);
        QString text;
        for (const CompiledPart &part : object.parts)
            text += part.expression < 0 ? part.literal : valueText(evaluate(object, part));
        return text;
    }

    // ---- bands ----

    BandInstance layoutBand(const CompiledBand &band)
    {
        // Bands of a block give that block's line number; others, such as page footers, give the
        // line of the last row printed.
        state.lineBlock = band.block >= 0 ? band.block : lastRowBlock;
        BandInstance instance;
        instance.height = band.band->height;
        instance.items.reserve(band.objects.size());
        for (const CompiledObject &compiledObject : band.objects) {
            const ReportObject &object = *compiledObject.object;
            PreparedItem item = preparedItemOf(object);
            // Only the left margin is added here; the vertical place comes from y in place.
            item.rect.translate(report.page.marginLeft, 0);
            // Text and picture are computed below, so whatever preparedItemOf copied of them is
            // dropped first.
            item.text.clear();
            item.picture.clear();
            switch (object.kind) {
            case ObjectKind::Text: {
                item.text = textOf(compiledObject);
                // The fit gives the font to draw with and, for a canGrow object, the height the
                // text needs: a 5 mm box whose text needs 12 mm becomes 12 mm high.
                const textlayout::Fit fit =
                    textlayout::fitText(item.text, object.font, object.rect.size(), object.wordWrap, object.canGrow);
                item.font = fit.font;
                if (object.canGrow && fit.height > item.rect.height())
                    item.rect.setHeight(fit.height);
                break;
            }
            case ObjectKind::Barcode: item.text = textOf(compiledObject); break;
            case ObjectKind::Picture:
                // A picture with no expression shows the bytes stored in the template.
                item.picture =
                    compiledObject.parts.empty() ? object.picture : evaluate(compiledObject, compiledObject.parts.front()).toByteArray();
                break;
            case ObjectKind::Line:
            case ObjectKind::Rect: break;
            }
            // The band grows to its lowest item: a 10 mm band holding a text grown to end at 16 mm
            // becomes 16 mm.
            instance.height = std::max(instance.height, item.rect.bottom());
            if (compiledObject.readsTotalPages)
                instance.pending.push_back({0, int(instance.items.size()), &compiledObject, state});
            instance.items.push_back(std::move(item));
        }
        // Only when the band grew do boxes and vertical lines stretch to its new bottom, keeping
        // frames closed around grown text.
        if (instance.height > band.band->height)
            for (PreparedItem &item : instance.items)
                if (stretchesWithBand(item))
                    item.rect.setBottom(instance.height);
        return instance;
    }

    void place(BandInstance &&instance)
    {
        PreparedPage &page = out.pages.back();
        // Index of the first item added, so pending texts can find their own item on this page.
        const int first = int(page.items.size());
        for (PreparedItem &item : instance.items) {
            item.rect.translate(0, y);
            page.items.push_back(std::move(item));
        }
        for (PendingText &text : instance.pending) {
            text.page = int(out.pages.size()) - 1;
            text.item += first;
            pending.push_back(std::move(text));
        }
        // The next band starts right under this one.
        y += instance.height;
    }

    bool wantsNewPage(const Band &band) const
    {
        // A band asking for a new page while no body band is on the page yet stays where it is, so
        // no blank page appears.
        if (!band.startNewPage || !pageHasBody)
            return false;
        // A data band or group starts each of its rows or groups but the first on a new page.
        return !isRowBand(band.kind) || printedOnce.contains(&band);
    }

    // A band of the body: on a new page when it asks for one or does not fit
    // with `keepWith` mm of what follows it (a header with its first row).
    void printBand(const Band *band, double keepWith = 0)
    {
        const CompiledBand &compiledBand = compiled->band(band);
        if (wantsNewPage(*band))
            newPage();
        BandInstance instance = layoutBand(compiledBand);
        // The tolerance keeps a band ending exactly on bodyBottom from being pushed over by
        // rounding. keepWith moves a header along with its first row: at y 270 with an 8 mm
        // header, a 6 mm row and bodyBottom 280, 284 > 280, so the header goes to the next page.
        if (pageHasBody && y + instance.height + keepWith > bodyBottom + kFitTolerance) {
            newPage();
            // The page number changed, so only a band that shows it is laid out again; the rest
            // keep their first layout.
            if (compiledBand.readsPage)
                instance = layoutBand(compiledBand);
        }
        place(std::move(instance));
        pageHasBody = true;
        printedOnce.insert(band);
    }

    // ---- pages ----

    void startPage()
    {
        out.pages.emplace_back();
        // Pages are numbered from 1.
        ++state.page;
        y = report.page.marginTop;
        pageHasBody = false;
        // Page totals restart before the page headers are placed, so a page total shown in them
        // starts from zero.
        resetTotals(TotalReset::PageStart, -1, -1);
        for (const Band *band : compiled->plan.pageHeaders)
            place(layoutBand(compiled->band(band)));
        // Headers of blocks and groups still running follow the page headers, in the order they
        // were opened.
        for (const RepeatedHeader &header : repeated)
            place(layoutBand(compiled->band(header.band)));
    }

    void finishPage()
    {
        std::vector<BandInstance> footers;
        double height = 0;
        for (const Band *band : compiled->plan.pageFooters) {
            footers.push_back(layoutBand(compiled->band(band)));
            height += footers.back().height;
        }
        // Footers are stacked up from the bottom margin at their laid-out heights: two 10 mm
        // footers on a 297 mm page with a 10 mm margin start at 267.
        y = pageSize.height() - report.page.marginBottom - height;
        for (BandInstance &footer : footers)
            place(std::move(footer));
    }

    void newPage()
    {
        // The footers are laid out before the page number goes up, so they show the page they
        // close.
        finishPage();
        startPage();
    }

    // ---- totals ----

    void resetTotals(TotalReset reset, int block, int level)
    {
        for (size_t i = 0; i < compiled->totals.size(); ++i) {
            const TotalSlot &slot = compiled->totals[i];
            // PageStart resets every page total whatever its block; BlockStart and GroupStart must
            // match the block, and GroupStart also the level.
            if (slot.reset == reset && (reset == TotalReset::PageStart || slot.resetBlock == block)
                && (reset != TotalReset::GroupStart || slot.resetLevel == level))
                state.totals[i].reset();
        }
    }

    void feedTotals(int block)
    {
        // Called once per row after its data band is placed, so a total shown in that data band
        // does not yet count its own row.
        for (const int id : compiled->blocks[size_t(block)].totals) {
            const TotalSlot &slot = compiled->totals[size_t(id)];
            // A total with no argument is fed an invalid QVariant for each row.
            state.totals[size_t(id)].addRow(slot.argument < 0 ? QVariant()
                                                              : evaluate(slot.argument, slot.source, [&] { return slot.owner; }));
        }
    }

    // ---- rows ----

    std::vector<int> allRows(int block) const
    {
        std::vector<int> rows(size_t(compiled->datasets[size_t(compiled->blocks[size_t(block)].dataset)]->rowCount()));
        for (size_t i = 0; i < rows.size(); ++i)
            rows[i] = int(i);
        return rows;
    }

    // The rows of a detail block under the current row of its master.
    std::vector<int> detailRows(int block)
    {
        const BlockSlot &slot = compiled->blocks[size_t(block)];
        // A detail block with no master field shows all its rows under every master row.
        if (slot.masterField.isEmpty())
            return allRows(block);
        const ReportDataset &detail = *compiled->datasets[size_t(slot.dataset)];
        auto &index = rowsByKey[size_t(block)];
        // The index is built once per block and reused for every master row; keys compare as text,
        // so a number 7 and a string "7" match.
        if (!index) {
            index.emplace();
            for (int row = 0; row < detail.rowCount(); ++row)
                (*index)[detail.value(row, slot.detailField).toString()].push_back(row);
        }
        const int masterDataset = compiled->blocks[size_t(slot.parent)].dataset;
        const int masterRow = state.rows[size_t(masterDataset)];
        // No current master row means no detail rows.
        if (masterRow < 0)
            return {};
        // A key with no detail rows gives an empty list.
        return index->value(compiled->datasets[size_t(masterDataset)]->value(masterRow, slot.masterField).toString());
    }

    // What a master row keeps on its page: its detail's headers and first row.
    double firstRowsHeight(int block, const std::vector<int> &rows) const
    {
        // Uses design heights, not laid-out ones: a 6 mm data band, an 8 mm header and one 7 mm
        // group header make 21 mm.
        if (rows.empty())
            return 0;
        const DataBlock &plan = *compiled->blocks[size_t(block)].plan;
        double height = plan.data->height;
        for (const Band *header : plan.headers)
            height += header->height;
        for (const GroupLevel &group : plan.groups)
            height += group.header->height;
        return height;
    }

    void pushRepeated(const Band *header, int block, int level)
    {
        if (header->repeatOnEveryPage)
            repeated.push_back({header, block, level});
    }

    void openGroup(int block, int level)
    {
        // The group's totals restart before its header prints, so the header shows them from zero.
        resetTotals(TotalReset::GroupStart, block, level);
        const DataBlock &plan = *compiled->blocks[size_t(block)].plan;
        const Band *header = plan.groups[size_t(level)].header;
        // The header keeps one data row's height with it so it is not left alone at the bottom of
        // a page.
        printBand(header, plan.data->height);
        pushRepeated(header, block, level);
    }

    // Closes the groups from the innermost open one out to `level`.
    void closeGroups(int block, int level, int open)
    {
        const DataBlock &plan = *compiled->blocks[size_t(block)].plan;
        // Innermost first, so footers nest: with three groups open and level 1, the footers of
        // groups 2 and then 1 print.
        for (int g = open - 1; g >= level; --g) {
            if (const Band *footer = plan.groups[size_t(g)].footer)
                printBand(footer);
            // A closed group's header is dropped from the repeated list, so later pages no longer
            // show it.
            std::erase_if(repeated, [&](const RepeatedHeader &h) { return h.block == block && h.level == g; });
        }
    }

    void runBlock(int block, const std::vector<int> &rows)
    {
        const BlockSlot &slot = compiled->blocks[size_t(block)];
        const DataBlock &plan = *slot.plan;
        const int levels = int(plan.groups.size());
        // A reference into state.rows: setting it is what makes the field hooks read this row.
        int &currentRow = state.rows[size_t(slot.dataset)];
        state.lines[size_t(block)] = 0;
        resetTotals(TotalReset::BlockStart, block, -1);
        for (const Band *header : plan.headers) {
            printBand(header, rows.empty() ? 0 : plan.data->height);
            pushRepeated(header, block, -1);
        }
        std::vector<QVariant> &values = groupValues[size_t(block)];
        values.assign(size_t(levels), QVariant());
        int open = 0;
        int previous = -1;
        for (const int row : rows) {
            currentRow = row;
            if (levels > 0) {
                std::vector<QVariant> now(static_cast<size_t>(levels));
                // changed ends as the outermost level that is not open or whose value differs, and
                // stays levels when nothing changed. With [A, X] open, a row giving [A, Y] yields
                // 1, so group 1 closes and reopens while group 0 stays.
                int changed = levels;
                for (int g = 0; g < levels; ++g) {
                    const Band &header = *plan.groups[size_t(g)].header;
                    // Every level is evaluated on each row, even after the change is found; only
                    // the first difference sets changed.
                    now[size_t(g)] =
                        evaluate(slot.conditions[size_t(g)], header.condition, [&] { return QStringLiteral("带区 %1").arg(header.name); });
                    if (changed == levels && (g >= open || now[size_t(g)] != values[size_t(g)]))
                        changed = g;
                }
                if (changed < levels) {
                    // On the first row nothing is open yet, so no footers print.
                    if (open > changed) {
                        // The footers show the group that ends: its last row.
                        currentRow = previous;
                        closeGroups(block, changed, open);
                        currentRow = row;
                    }
                    // Every level inside the changed one opens afresh, even when its own value is
                    // the same.
                    for (int g = changed; g < levels; ++g) {
                        values[size_t(g)] = now[size_t(g)];
                        openGroup(block, g);
                    }
                    open = levels;
                }
            }
            ++state.lines[size_t(block)];
            lastRowBlock = block;
            std::vector<std::vector<int>> details;
            for (const int detail : slot.details)
                details.push_back(detailRows(detail));
            // A master row keeps with the start of its first detail block only.
            printBand(plan.data, details.empty() ? 0 : firstRowsHeight(slot.details.front(), details.front()));
            feedTotals(block);
            // Details run after the master row is printed and counted, with the master's row still
            // current for their headers and key lookups.
            for (size_t i = 0; i < details.size(); ++i)
                runBlock(slot.details[i], details[i]);
            previous = row;
        }
        // The current row stays at the last one, so the closing group footers show the last
        // group's row.
        closeGroups(block, 0, open);
        for (const Band *footer : plan.footers)
            printBand(footer);
        // Drops the block's own repeated headers and any of its group headers still listed.
        std::erase_if(repeated, [&](const RepeatedHeader &h) { return h.block == block; });
    }

    // ---- the whole report ----

    // Texts that show the number of pages, now that it is known. They keep
    // the place they were given; a longer text is shrunk into it.
    void finishPendingTexts()
    {
        for (PendingText &text : pending) {
            // Restores the rows, totals, lines and page the text first saw, so only the page count
            // reads differently.
            state = std::move(text.state);
            PreparedItem &item = out.pages[size_t(text.page)].items[size_t(text.item)];
            item.text = textOf(*text.object);
            if (item.kind == ObjectKind::Text)
                item.font = textlayout::fitText(item.text, text.object->object->font, item.rect.size(), item.wordWrap, false).font;
        }
        pending.clear();
    }

    PreparedReport run()
    {
        QString error;
        compiled = compileReport(report, datasets, *engines, &error);
        if (!compiled)
            throw RunFailure{error};
        for (const ReportDatasetPtr &dataset : compiled->datasets)
            state.rows.push_back(dataset->rowCount() > 0 ? 0 : -1);
        state.lines.assign(compiled->blocks.size(), 0);
        for (const TotalSlot &slot : compiled->totals)
            state.totals.emplace_back(slot.kind);
        groupValues.resize(compiled->blocks.size());
        rowsByKey.resize(compiled->blocks.size());

        out.name = report.name;
        out.page = report.page;
        pageSize = out.pageSize();
        double footerHeight = 0;
        for (const Band *band : compiled->plan.pageFooters)
            footerHeight += band->height;
        // The body ends where the page footers begin by their design heights.
        bodyBottom = pageSize.height() - report.page.marginBottom - footerHeight;

        startPage();
        for (const Band *band : compiled->plan.titles)
            printBand(band);
        for (int block = 0; block < int(compiled->blocks.size()); ++block)
            if (compiled->blocks[size_t(block)].parent < 0)
                runBlock(block, allRows(block));
        for (const Band *band : compiled->plan.summaries)
            printBand(band);
        // The last page's footers are placed before the page count is taken.
        finishPage();
        totalPages = int(out.pages.size());
        finishPendingTexts();
        return std::move(out);
    }
};

ReportRun::ReportRun(const ReportTemplate &report, const std::vector<ReportDatasetPtr> &datasets,
                     const std::vector<ReportFunction> &functions, const QHash<QString, QVariant> &variables)
    : d(std::make_unique<Impl>(report, datasets, functions, variables))
{}

ReportRun::~ReportRun() = default;

std::optional<PreparedReport> ReportRun::run(QString *error)
{
    try {
        return d->run();
    } catch (const RunFailure &failure) {
        if (error)
            *error = failure.message;
        return std::nullopt;
    }
}

} // namespace kt::report
