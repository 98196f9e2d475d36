#pragma once

// What grid columns, tree columns and vertical-grid rows share: the item
// made from its row (editor, bound column, table of the container, editing,
// visibility) and the container's events passed on to the window by the
// component number stamped on each item.

#include "client/document/itemeditors.h"

namespace kt::widgets {
class BandedView;
class BoundItem;
class VerticalGrid;
class ViewBand;
class ViewColumn;
}

namespace kt::document {
class TKTOrder;
struct TKTCom;
}

namespace kt::document::builder {

class BuildContext;

// The container component of a column or row; an exception when the parent
// is not of the kind the item needs (nothing to create the item in).
TKTCom &containerOf(BuildContext &ctx, const char *kind);

// Settings every item takes from its row once it exists: the record in
// aCom, the table of its container, the marks for the event wiring,
// editing (f_unable) and visibility (f_invisible = 1).
void settleItem(BuildContext &ctx, widgets::BoundItem *item, const ItemSpec &itemKind, const TKTCom &container);

// A column of a grid or tree list made from the row.
widgets::ViewColumn *addViewColumn(BuildContext &ctx, widgets::BandedView &view, const ItemSpec &itemKind,
                                   const TKTCom &container);

// A band of a grid or tree list made from the row: fixed at the left (3) or
// right (4), hidden, its index kept in the row's tag column (scripts reach
// the band by it); the band's com is the view.
widgets::ViewBand *addViewBand(BuildContext &ctx, widgets::BandedView &view, const TKTCom &container);

// Passes value changes, edit buttons and typing of a grid's or tree list's
// columns, or of a vertical grid's rows, to the window's handlers.
void wireViewEvents(TKTOrder &window, widgets::BandedView *view);
void wireVerticalGridEvents(TKTOrder &window, widgets::VerticalGrid *grid);

} // namespace kt::document::builder
