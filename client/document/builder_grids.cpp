// Grids (4) with their bands (7) and columns (42–52, 71).

#include "client/document/buildcontext.h"
#include "client/document/builderregistry.h"
#include "client/document/documentstyles.h"
#include "client/document/filedrop.h"
#include "client/document/viewitems.h"
#include "client/foundation/session.h"
#include "platform/widgets/grid.h"

namespace kt::document::builder {

using foundation::Session;
using widgets::EditorKind;
using widgets::SummaryKind;

namespace {

// Grid column types, each routed to buildGridColumn; the kind and flags go to addViewColumn, and
// the kind also decides in buildGridColumn whether a footer may carry Edit_Format.
const ItemSpec kGridColumns[] = {
    {ComponentType::GridCheckBoxColumn, EditorKind::CheckBox, 0},
    {ComponentType::GridDateColumn, EditorKind::Date, 0},
    {ComponentType::GridDateTimeColumn, EditorKind::DateTime, 0},
    {ComponentType::GridCurrencyColumn, EditorKind::Currency, 0},
    {ComponentType::GridPictureColumn, EditorKind::Picture, 0},
    {ComponentType::GridColumn, EditorKind::Text, NeverEditable},
    {ComponentType::GridSearchColumn, EditorKind::ButtonEdit, BindEditButtonField | ButtonClick | SearchChange | TagNumber | ButtonsAlwaysShown | UnableHidesCursor},
    {ComponentType::GridLookupColumn, EditorKind::Lookup, 0},
    {ComponentType::GridButtonColumn, EditorKind::ButtonEdit, ButtonClick | CanNotEditStyle | ButtonsAlwaysShown | SearchChangeIfSearching},
    {ComponentType::GridEditListLookupColumn, EditorKind::Lookup, EditList},
    {ComponentType::GridTextColumn, EditorKind::Text, ImmediatePost | RightWhenNumber | PasswordStyle},
    {ComponentType::GridProgressColumn, EditorKind::ProgressBar, 0},
};

// Whether any band row names this grid as its parent.
bool hasBandRows(TKTOrder &w, int grid_number)
{
    // Scans a clone of cds_component so the walk has its own cursor position; row reads whichever
    // record the clone is on, and the scan stops at the first band whose parent is this grid.
    dataset::TClientDataSet rows;
    rows.cloneCursor(w.model().cds_component, true);
    const ComponentRow row(rows);
    for (rows.first(); !rows.eof(); rows.next())
        if (row.type() == ComponentType::GridBand && row.parent() == grid_number)
            return true;
    return false;
}

void applyGridStyles(const ComponentRow &row, widgets::Grid *grid)
{
    // The three grid-line styles are checked in order and a later one wins: GridLinesV with
    // GridLinesH gives horizontal lines, and GridLinesNone overrides both.
    if (row.style("GridLinesV"))
        grid->setGridLines(widgets::GridLines::Vertical);
    if (row.style("GridLinesH"))
        grid->setGridLines(widgets::GridLines::Horizontal);
    if (row.style("GridLinesNone"))
        grid->setGridLines(widgets::GridLines::None);
    if (row.style("HideSelection"))
        grid->setHideSelection(true);
    if (row.style("HideHeader"))
        grid->setShowHeader(false);
    if (row.style("NotSorting"))
        grid->setSortingEnabled(false);
    // From here each setting is written whether or not its style is present; ShowFooter drives
    // both the footer and the group footers.
    grid->setShowBands(row.style("ShowBand"));
    grid->setShowFooter(row.style("ShowFooter"));
    grid->setShowGroupFooters(row.style("ShowFooter"));
    grid->setShowGroupByBox(row.style("GroupByBox"));
    grid->setShowIndicator(row.style("Indicator"));
    grid->setMultiSelect(row.style("MultiSelect"));
    grid->setCellSelect(row.style("CellSelect"));
}

void wirePaintingRules(BuildContext &ctx, widgets::Grid *grid)
{
    TKTOrder &w = ctx.window;
    const int number = ctx.number;
    if (ctx.row.style("GridCellColor"))
        grid->onCellColor = [&w, number](int dataRow, widgets::ViewColumn *, const QString &text) {
            return w.ComEvents_CustomDrawCell(number, dataRow, text);
        };
    if (ctx.row.style("RowColorBySecondCol"))
        grid->onRowColor = [&w, number](int dataRow) { return w.ComEvents_GridGetContentStyle(number, dataRow); };
}

void wireGridEvents(BuildContext &ctx, widgets::Grid *grid)
{
    TKTOrder &w = ctx.window;
    const int number = ctx.number;
    wireViewEvents(w, grid);
    // Column events look up the number of the column itself, not of the grid, so the window learns
    // which column was resized or moved.
    QObject::connect(grid, &widgets::BandedView::columnSizeChanged, grid, [&w](widgets::ViewColumn *column) {
        const int n = componentNumberOf(column);
        announceEvent(w, "GridViewColumnSizeChanged", n);
        w.GridViewColumnSizeChanged(n);
    });
    QObject::connect(grid, &widgets::BandedView::columnPosChanged, grid, [&w](widgets::ViewColumn *column) {
        const int n = componentNumberOf(column);
        announceEvent(w, "GridViewColumnPosChanged", n);
        w.GridViewColumnPosChanged(n);
    });
    // The double click is connected only when the row names a dblclick component, yet the handler
    // gets the grid's own number.
    if (ctx.row.integer("dblclick_component_number") > 0)
        QObject::connect(grid, &widgets::BandedView::cellDoubleClicked, grid, [&w, number] {
            announceEvent(w, "ComEvents_GridCellDblClick", number);
            w.ComEvents_GridCellDblClick(number);
        });
    if (ctx.row.integer("file_drag_component_number") > 0) {
        // The window keeps one drop grid; a later grid with this setting replaces the earlier
        // number.
        w.iDrag_com_number1 = number; // the grid that takes dropped files
        new FileDropTarget(grid->view()->viewport(), [&w](const QStringList &files) { w.DragFileProc1(files); });
    }
}

void buildGrid(BuildContext &ctx)
{
    auto *grid = new widgets::Grid;
    ctx.placeOnParent(grid);
    grid->setFrameShape(QFrame::NoFrame);
    grid->setProperty("tag", ctx.number);
    grid->setStyles(documentStyles().view);
    grid->setColumnFiltersEnabled(true);
    grid->setImmediatePost(true);
    grid->setEnterMovesToNextCell(true);
    applyGridStyles(ctx.row, grid);
    wirePaintingRules(ctx, grid);
    // Without any band rows the grid gets one unnamed band, so the fallback index 0 used by
    // bandOfColumn exists.
    if (!hasBandRows(ctx.window, ctx.number))
        grid->addBand(QString());
    grid->setDataSource(ctx.source(ctx.row.table()));
    ctx.applyGeometry(grid, TopRule::Design);
    ctx.applyAlign(grid);
    wireGridEvents(ctx, grid);
    ctx.takeOwnTable();
    ctx.record(grid, grid);
}

void buildBand(BuildContext &ctx)
{
    // Throws when the parent is not a grid.
    TKTCom &container = containerOf(ctx, "grid");
    auto *grid = qobject_cast<widgets::Grid *>(container.com);
    if (!grid)
        throw std::runtime_error("a band needs a grid as parent");
    addViewBand(ctx, *grid, container);
}

// The band of a column: the user's saved band, else the designed one, else the first.
int bandOfColumn(const ComponentRow &row, int bands)
{
    // A saved band index counts only when ss_grid_index is at least 1 and it lies within the
    // bands. Example with 3 bands: saved 5 is out of range, so band_index decides; band_index 2
    // gives 2, while 0 or 4 gives 0.
    const int saved = row.integer("ss_grid_band_Index");
    if (row.integer("ss_grid_index") >= 1 && saved >= 0 && saved < bands)
        return saved;
    const int designed = row.integer("band_index");
    return designed > 0 && designed < bands ? designed : 0;
}

SummaryKind footerKind(const ComponentRow &row)
{
    // Keywords are checked in list order and the last match wins: footersum together with
    // footeravg gives Average.
    SummaryKind kind = SummaryKind::None;
    const std::pair<const char *, SummaryKind> keywords[] = {{"footersum", SummaryKind::Sum}, {"footercount", SummaryKind::Count},
                                                             {"footermax", SummaryKind::Max}, {"footermin", SummaryKind::Min},
                                                             {"footeravg", SummaryKind::Average}};
    for (const auto &[keyword, k] : keywords)
        if (row.style(keyword))
            kind = k;
    return kind;
}

void buildGridColumn(BuildContext &ctx)
{
    const ItemSpec &itemKind = *findSpec(kGridColumns, ctx.type);
    TKTCom &container = containerOf(ctx, "grid");
    auto *grid = qobject_cast<widgets::Grid *>(container.com);
    if (!grid)
        throw std::runtime_error("a grid column needs a grid as parent");
    widgets::ViewColumn *column = addViewColumn(ctx, *grid, itemKind, container);
    const ComponentRow &row = ctx.row;
    if (row.style("非空"))
        column->setRequired(true);
    column->setBandIndex(bandOfColumn(row, grid->bandCount()));
    // Grouping applies only to a visible column with a positive group_index.
    if (row.integer("group_index") > 0 && !row.hidden())
        column->setGroupIndex(row.integer("group_index")); // a grouped column leaves the header
    if (const int width = row.integer("component_width"); width > 0)
        column->setWidth(width);
    // Applied after the designed width, so it scales that or the default width: 100 gives (1300 +
    // 9) / 10 = 130, and 101 gives 1322 / 10 = 132.
    if (Session.font_size == 11 || Session.font_size == 12)
        column->setWidth((column->width() * 13 + 9) / 10); // × 1.3, rounded up
    if (const SummaryKind kind = footerKind(row); kind != SummaryKind::None) {
        // Only a currency column with a non-blank Edit_Format passes a format, and it passes the
        // untrimmed text; any other column passes an empty format.
        const QString format = itemKind.kind == EditorKind::Currency ? row.text("Edit_Format").trimmed() : QString();
        column->setSummary(kind, kind, format.isEmpty() ? QString() : row.text("Edit_Format"));
    }
    if (row.style("cellmerging"))
        column->setMerging(true);
    if (row.style("cellmergingByIndex")) {
        column->setMergingByCallback(true);
        TKTOrder &w = ctx.window;
        // The merge callback lives on the grid, so every cellmergingByIndex column sets it again
        // with the same grid number; the last one set is kept.
        const int gridNumber = container.number;
        grid->onCompareForMerging = [&w, gridNumber](widgets::ViewColumn *, int rowA, int rowB) {
            return w.GridViewColumnCompareRowValuesForCellMering(gridNumber, rowA, rowB);
        };
    }
}

} // namespace

void addGridParts(FactoryTable &table)
{
    table.insert(ComponentType::Grid, buildGrid);
    table.insert(ComponentType::GridBand, buildBand);
    for (const ItemSpec &s : kGridColumns)
        table.insert(s.type, buildGridColumn);
}

} // namespace kt::document::builder
