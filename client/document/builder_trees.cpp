// Tree lists (5) with their bands (67) and columns (34–41, 54, 63).

#include "client/document/buildcontext.h"
#include "client/document/builderregistry.h"
#include "client/document/documentstyles.h"
#include "client/document/viewitems.h"
#include "platform/widgets/treelist.h"

namespace kt::document::builder {

using widgets::EditorKind;
using widgets::SummaryKind;

namespace {

// Tree column types, each routed to buildTreeColumn; the kind and flags go to addViewColumn.
const ItemSpec kTreeColumns[] = {
    {ComponentType::TreeCheckBoxColumn, EditorKind::CheckBox, 0},
    {ComponentType::TreeDateColumn, EditorKind::Date, 0},
    {ComponentType::TreeDateTimeColumn, EditorKind::DateTime, 0},
    {ComponentType::TreeCurrencyColumn, EditorKind::Currency, 0},
    {ComponentType::TreeTextColumn, EditorKind::Text, RightWhenNumber},
    {ComponentType::TreeColumn, EditorKind::Text, 0},
    {ComponentType::TreeSearchColumn, EditorKind::ButtonEdit, BindEditButtonField | ButtonClick | SearchChange},
    {ComponentType::TreeLookupColumn, EditorKind::Lookup, 0},
    {ComponentType::TreeButtonColumn, EditorKind::ButtonEdit, ButtonClick | CanNotEditStyle},
    {ComponentType::TreePictureColumn, EditorKind::Picture, 0},
};

// Every tree band and column must sit directly under a tree list; any other parent throws.
widgets::TreeList *treeOf(const TKTCom &container)
{
    auto *tree = qobject_cast<widgets::TreeList *>(container.com);
    if (!tree)
        throw std::runtime_error("a tree column or band needs a tree list as parent");
    return tree;
}

void buildTreeList(BuildContext &ctx)
{
    auto *tree = new widgets::TreeList;
    ctx.placeOnParent(tree);
    tree->setFrameShape(QFrame::NoFrame);
    // Horizontal grid lines are fixed here; unlike grids, no style switches them.
    tree->setGridLines(widgets::GridLines::Horizontal);
    tree->setStyles(documentStyles().view);
    tree->setShowBands(ctx.row.style("ShowBand"));
    tree->setShowFooter(ctx.row.style("ShowFooter"));
    tree->setCellSelect(ctx.row.style("CellSelect"));
    tree->setProperty("tag", ctx.number);
    // The key and parent field names are read from the row and set before the data source is
    // attached.
    tree->setKeyField(ctx.row.text("tree_key_field"));
    tree->setParentField(ctx.row.text("tree_parent_field"));
    tree->setDataSource(ctx.source(ctx.row.table()));
    ctx.applyGeometry(tree, TopRule::Design);
    ctx.applyAlign(tree);
    TKTOrder &w = ctx.window;
    wireViewEvents(w, tree);
    // The user's column widths and order are kept when the window closes.
    QObject::connect(tree, &widgets::BandedView::columnSizeChanged, tree, [&w](widgets::ViewColumn *column) {
        // The number is that of the column, found from the column object, not that of the tree.
        const int n = componentNumberOf(column);
        announceEvent(w, "GridViewColumnSizeChanged", n);
        w.GridViewColumnSizeChanged(n);
    });
    QObject::connect(tree, &widgets::BandedView::columnPosChanged, tree, [&w](widgets::ViewColumn *column) {
        const int n = componentNumberOf(column);
        announceEvent(w, "GridViewColumnPosChanged", n);
        w.GridViewColumnPosChanged(n);
    });
    // Connected only when a dblclick component is named; the handler passes the tree's own number.
    if (ctx.row.integer("dblclick_component_number") > 0) {
        const int number = ctx.number;
        QObject::connect(tree, &widgets::BandedView::cellDoubleClicked, tree, [&w, number] {
            announceEvent(w, "ComEvents_TreeDblClick", number);
            w.ComEvents_TreeDblClick(number);
        });
    }
    ctx.takeOwnTable();
    ctx.record(tree, tree);
}

void buildTreeBand(BuildContext &ctx)
{
    TKTCom &container = containerOf(ctx, "tree list");
    // Unlike grid bands, tree band captions are centred.
    addViewBand(ctx, *treeOf(container), container)->setCaptionAlignment(Qt::AlignCenter);
}

void buildTreeColumn(BuildContext &ctx)
{
    const ItemSpec &itemKind = *findSpec(kTreeColumns, ctx.type);
    TKTCom &container = containerOf(ctx, "tree list");
    widgets::ViewColumn *column = addViewColumn(ctx, *treeOf(container), itemKind, container);
    const ComponentRow &row = ctx.row;
    // The band index is taken as designed, with no saved index and no range check; 0 or less
    // leaves the band as addViewColumn set it.
    if (row.integer("band_index") > 0)
        column->setBandIndex(row.integer("band_index"));
    if (row.integer("component_width") > 0)
        column->setWidth(row.integer("component_width"));
    // Only the footer summary is set, the second kind being None; footercount is applied after
    // footersum, so a row with both gets Count.
    if (row.style("footersum"))
        column->setSummary(SummaryKind::Sum, SummaryKind::None);
    if (row.style("footercount"))
        column->setSummary(SummaryKind::Count, SummaryKind::None);
}

} // namespace

void addTreeParts(FactoryTable &table)
{
    table.insert(ComponentType::TreeList, buildTreeList);
    table.insert(ComponentType::TreeBand, buildTreeBand);
    for (const ItemSpec &s : kTreeColumns)
        table.insert(s.type, buildTreeColumn);
}

} // namespace kt::document::builder
