/*
 * Builds banded-view columns, bands and vertical-grid rows from the build context's current row,
 * and forwards their edit signals to the window. containerOf supplies the parent component, the
 * add functions create an item, and settleItem applies the row's editing and visibility to it. The
 * two wire functions connect each container's signals to passItemEvents. That function picks one
 * of three window handlers by the item's component number.
 */
#include "client/document/viewitems.h"
#include "client/document/buildcontext.h"
#include "platform/widgets/bandedview.h"
#include "platform/widgets/verticalgrid.h"

#include <optional>
#include <stdexcept>

namespace kt::document::builder {

namespace {

// An item whose component number is zero or below is ignored. A button index selects the
// edit-button handler, a typing flag the search-properties handler, and neither selects the
// value-changed handler. Each event is announced before its handler runs.
template <class Item>
void passItemEvents(TKTOrder &w, Item *item, std::optional<int> button, bool typing)
{
    const int number = componentNumberOf(item);
    if (number <= 0)
        return;
    // The callers in this file never pass a button and typing together. If they did, the button
    // branch would win.
    if (button) {
        if (!passesButtonClicks(item))
            return;
        announceEvent(w, "ComEvents_EditButtonClick", number);
        w.ComEvents_EditButtonClick(number, *button);
    } else if (typing) {
        if (!passesTyping(item))
            return;
        announceEvent(w, "searchEditPropertiesChange", number);
        w.searchEditPropertiesChange(number);
    } else {
        announceEvent(w, "ComEvents_RowEditValueChanged", number);
        w.ComEvents_RowEditValueChanged(number);
    }
}

} // namespace

// Throws when the context has no parent or the parent has no com. The message carries the row's
// parent number and the expected kind.
TKTCom &containerOf(BuildContext &ctx, const char *kind)
{
    TKTCom *p = ctx.parent();
    if (!p || !p->com)
        throw std::runtime_error(std::string("parent component ") + std::to_string(ctx.row.parent()) + " is no " + kind);
    return *p;
}

void settleItem(BuildContext &ctx, widgets::BoundItem *item, const ItemSpec &itemKind, const TKTCom &container)
{
    ctx.record(item, nullptr);
    ctx.inheritTable(container, true);
    markItem(item, itemKind, ctx.row);
    // NeverEditable is tested first, so such items lose editing whether or not the row is unable.
    // The unable branch applies only to the remaining kinds.
    if (itemKind.has(NeverEditable))
        item->setEditing(false);
    else if (ctx.row.unable()) {
        // Search items keep their buttons working: only typing stops.
        if (itemKind.has(UnableHidesCursor))
            item->setHiddenCursor(true);
        else
            item->setEditing(false);
    }
    // Visibility is applied separately from the editing choice, so a hidden item keeps whatever
    // editing state was set above.
    if (ctx.row.hidden())
        item->setVisible(false);
}

widgets::ViewColumn *addViewColumn(BuildContext &ctx, widgets::BandedView &view, const ItemSpec &itemKind,
                                   const TKTCom &container)
{
    // The column gets its bound field, caption and editor at creation; settleItem then applies the
    // row's remaining settings.
    widgets::ViewColumn *column = view.addColumn(boundFieldOf(itemKind, ctx.row), ctx.row.caption(), editorOf(itemKind, ctx));
    settleItem(ctx, column, itemKind, container);
    return column;
}

widgets::ViewBand *addViewBand(BuildContext &ctx, widgets::BandedView &view, const TKTCom &container)
{
    widgets::ViewBand *band = view.addBand(ctx.row.caption());
    // Alignment values other than Left and Right leave the band unfixed.
    const int align = ctx.row.integer("align_type_number");
    if (align == AlignType::Left)
        band->setFixed(widgets::BandFixed::Left);
    else if (align == AlignType::Right)
        band->setFixed(widgets::BandFixed::Right);
    if (ctx.row.hidden())
        band->setVisible(false);
    // This is written after addBand, so bandCount()-1 is the new band's index: the third band
    // stores 2.
    writeComponentColumn(ctx.rows, "tag", view.bandCount() - 1);
    // The current component's com points at the view, not the band, and the table is inherited
    // with false, unlike settleItem's true.
    ctx.com().com = &view;
    ctx.inheritTable(container, false);
    return band;
}

void wireViewEvents(TKTOrder &w, widgets::BandedView *view)
{
    using widgets::BandedView;
    using widgets::ViewColumn;
    // The view is the context object, so each connection ends when the view is destroyed. The
    // lambdas hold the window by reference, so the window must outlive the view.
    QObject::connect(view, &BandedView::editValueChanged, view,
                     [&w](ViewColumn *column, int) { passItemEvents(w, column, std::nullopt, false); });
    QObject::connect(view, &BandedView::editButtonClicked, view,
                     [&w](ViewColumn *column, int, int button) { passItemEvents(w, column, button, false); });
    QObject::connect(view, &BandedView::cellTextEdited, view,
                     [&w](ViewColumn *column, int) { passItemEvents(w, column, std::nullopt, true); });
    // The key is accepted only when the window's handler returns true; otherwise it propagates to
    // the editor as usual.
    QObject::connect(view, &BandedView::cellEditorKeyPressed, view, [&w](ViewColumn *column, int, QKeyEvent *key) {
        if (const int number = componentNumberOf(column); number > 0 && w.searchEditorKeyDown(number, key))
            key->accept();
    });
}

// Mirrors wireViewEvents for vertical-grid rows, whose signals carry no row or record index.
void wireVerticalGridEvents(TKTOrder &w, widgets::VerticalGrid *grid)
{
    using widgets::VerticalGrid;
    using widgets::VerticalGridRow;
    QObject::connect(grid, &VerticalGrid::editValueChanged, grid,
                     [&w](VerticalGridRow *row) { passItemEvents(w, row, std::nullopt, false); });
    QObject::connect(grid, &VerticalGrid::editButtonClicked, grid,
                     [&w](VerticalGridRow *row, int button) { passItemEvents(w, row, button, false); });
    QObject::connect(grid, &VerticalGrid::rowTextEdited, grid,
                     [&w](VerticalGridRow *row) { passItemEvents(w, row, std::nullopt, true); });
    QObject::connect(grid, &VerticalGrid::rowEditorKeyPressed, grid, [&w](VerticalGridRow *row, QKeyEvent *key) {
        if (const int number = componentNumberOf(row); number > 0 && w.searchEditorKeyDown(number, key))
            key->accept();
    });
}

} // namespace kt::document::builder
