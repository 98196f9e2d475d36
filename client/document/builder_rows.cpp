// Vertical grids, one record (6) or several side by side (21), with their
// category rows (22) and editor rows (25–33, 53). Each editor row takes the
// editor of its template kind (check box, date, currency, text, search,
// lookup) from the shared item editors.

#include "client/document/buildcontext.h"
#include "client/document/builderregistry.h"
#include "client/document/documentstyles.h"
#include "client/document/viewitems.h"
#include "platform/widgets/verticalgrid.h"

namespace kt::document::builder {

using widgets::EditorKind;

namespace {

// Vertical-grid row types, each routed to buildEditorRow, which passes the kind and flags to
// editorOf and settleItem.
const ItemSpec kRows[] = {
    {ComponentType::CheckBoxRow, EditorKind::CheckBox, 0},
    {ComponentType::DateRow, EditorKind::Date, 0},
    {ComponentType::DateTimeRow, EditorKind::DateTime, 0},
    {ComponentType::CurrencyRow, EditorKind::Currency, 0},
    {ComponentType::TextRow, EditorKind::Text, PasswordStyle},
    {ComponentType::PlainRow, EditorKind::Text, 0},
    {ComponentType::SearchRow, EditorKind::ButtonEdit, BindEditButtonField | ButtonClick | SearchChange | TagNumber | NewModifyButtons | UnableHidesCursor},
    {ComponentType::ButtonRow, EditorKind::ButtonEdit, ButtonClick | CanNotEditStyle | SearchChangeIfSearching},
    {ComponentType::LookupRow, EditorKind::Lookup, 0},
    {ComponentType::EditListLookupRow, EditorKind::Lookup, EditList},
};

widgets::ViewStyles verticalGridStyles(const ComponentRow &row)
{
    // Starts from the document view styles with the inactive selection in the caption colour. The
    // background follows the first style present: gridtoolbar gives the group colour,
    // PanelBackGround the panel colour, DefaultBackGround keeps the view background, and none of
    // them gives the form background.
    widgets::ViewStyles styles = documentStyles().view;
    styles.inactiveSelection = styles.caption;
    if (row.style("gridtoolbar"))
        styles.background = documentStyles().view.group;
    else if (row.style("PanelBackGround"))
        styles.background = documentStyles().view.panel;
    else if (!row.style("DefaultBackGround"))
        styles.background = formBackground();
    return styles;
}

void buildVerticalGrid(BuildContext &ctx)
{
    auto *grid = new widgets::VerticalGrid;
    ctx.placeOnParent(grid);
    grid->setFrameShape(QFrame::NoFrame);
    grid->setProperty("tag", ctx.number);
    grid->setStyles(verticalGridStyles(ctx.row));
    // A disabled grid row turns off editing for the whole grid.
    if (ctx.row.unable())
        grid->setEditing(false);
    if (const int width = ctx.row.integer("caption_width"); width > 0)
        grid->setRowHeaderWidth(width);
    // Both grid types share this builder; only the multi-record one is switched to several
    // records, and only the one-record grid limits its scroll bars.
    if (ctx.type == ComponentType::MultiRecordVerticalGrid)
        grid->setMultiRecord(true);
    else
        grid->setScrollBars(2); // vertical only
    grid->setDataSource(ctx.source(ctx.row.table()));
    ctx.applyGeometry(grid, TopRule::XpAware);
    ctx.applyAlign(grid);
    wireVerticalGridEvents(ctx.window, grid);
    ctx.takeOwnTable();
    ctx.record(grid, grid);
}

// The grid a row goes into, and its category when the parent is a category row.
std::pair<widgets::VerticalGrid *, widgets::VerticalGridRow *> placeOfRow(const TKTCom &container)
{
    // A row directly under the grid has no category. Otherwise the container must be a category
    // row whose parent object is a vertical grid; if the cast fails, grid is null and the throw
    // comes before category is used.
    if (auto *grid = qobject_cast<widgets::VerticalGrid *>(container.com))
        return {grid, nullptr};
    auto *category = qobject_cast<widgets::VerticalGridRow *>(container.com);
    auto *grid = category ? qobject_cast<widgets::VerticalGrid *>(category->parent()) : nullptr;
    if (!grid || !category->isCategory())
        throw std::runtime_error("a vertical-grid row needs a vertical grid or a category as parent");
    return {grid, category};
}

void buildCategory(BuildContext &ctx)
{
    TKTCom &container = containerOf(ctx, "vertical grid");
    // Only the grid is used, so a category placed under another category is still added through
    // the grid's addCategory.
    widgets::VerticalGridRow *row = placeOfRow(container).first->addCategory(ctx.row.caption());
    // The category is settled with a text spec without flags, as it has no entry in kRows.
    settleItem(ctx, row, ItemSpec{ctx.type, EditorKind::Text, 0}, container);
}

void buildEditorRow(BuildContext &ctx)
{
    const ItemSpec &itemKind = *findSpec(kRows, ctx.type);
    TKTCom &container = containerOf(ctx, "vertical grid");
    auto [grid, category] = placeOfRow(container);
    widgets::EditorProperties editor = editorOf(itemKind, ctx);
    // In a one-record grid the buttons of an editable row are always there.
    if (!ctx.row.unable() && componentTypeOf(grid) == ComponentType::VerticalGrid)
        editor.buttonsAlwaysShown = true;
    // The row goes under its category, or at grid level when the category is null.
    widgets::VerticalGridRow *row = grid->addRow(boundFieldOf(itemKind, ctx.row), ctx.row.caption(), editor, category);
    settleItem(ctx, row, itemKind, container);
    // The 非空 style marks the row as required.
    if (ctx.row.style("非空"))
        row->setRequired(true);
}

} // namespace

void addVerticalGridParts(FactoryTable &table)
{
    table.insert(ComponentType::VerticalGrid, buildVerticalGrid);
    table.insert(ComponentType::MultiRecordVerticalGrid, buildVerticalGrid);
    table.insert(ComponentType::CategoryRow, buildCategory);
    for (const ItemSpec &s : kRows)
        table.insert(s.type, buildEditorRow);
}

} // namespace kt::document::builder
