/*
 * Draws and drives the scrolling tree of a BandedView. Group rows and group-footer rows are
 * painted by hand across the whole viewport, while data rows go through QTreeView's own drawing
 * and the owner's delegate. Row kind, depth and dataset row come from the model's custom roles, so
 * the view never needs to know how the subclass arranges its rows. Navigation on Enter and Tab
 * walks the header's visual order, skipping hidden sections and rows that are not data rows. The
 * owning BandedView supplies styles, bands and fixed-column widths, and it is told about
 * current-cell changes, double clicks on data cells and resizes.
 */
#include "platform/widgets/bandedtreeview.h"
#include "platform/widgets/bandedheader.h"
#include "platform/widgets/bandedview.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

namespace kt::widgets {

namespace {
// Grey used for the rule under each group row and for the boxes round group-footer values.
const QColor kLineColor(0xC8, 0xC8, 0xC8);

// An index without a RowKindRole value converts to 0, which is RowKind::Data, so such rows are
// drawn and navigated as data rows.
BandedModel::RowKind kindOf(const QModelIndex &index)
{
    return BandedModel::RowKind(index.data(BandedModel::RowKindRole).toInt());
}
} // namespace

BandedTreeView::BandedTreeView(BandedView *owner)
    : QTreeView(owner)
    , m_owner(owner)
{
    // Branch decorations and expand-on-double-click are off because group rows draw their own
    // plus/minus sign and a single left click toggles them in mousePressEvent.
    setUniformRowHeights(true); // 100 000 rows stay cheap to lay out
    setRootIsDecorated(false);
    // Each grouping level indents by 16 pixels; both group-row painters multiply LevelRole by this
    // value.
    setIndentation(16);
    setExpandsOnDoubleClick(false);
    setAllColumnsShowFocus(false);
    setFrameShape(QFrame::NoFrame);
    // Pixel scrolling lets scrollTo shift the view by the exact overlap between a cell and the
    // fixed columns.
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
}

// Group and footer rows skip QTreeView's per-cell painting, so only data rows ever reach the item
// delegate.
void BandedTreeView::drawRow(QPainter *painter, const QStyleOptionViewItem &options, const QModelIndex &index) const
{
    switch (kindOf(index)) {
    case BandedModel::RowKind::Group:
        drawGroupRow(painter, options.rect, index);
        return;
    case BandedModel::RowKind::GroupFooter:
        drawGroupFooterRow(painter, options.rect, index);
        return;
    case BandedModel::RowKind::Data:
        break;
    }
    QTreeView::drawRow(painter, options, index);
}

void BandedTreeView::drawBranches(QPainter *painter, const QRect &rect, const QModelIndex &) const
{
    // The indentation of grouped rows shows the group colour, not tree lines.
    painter->fillRect(rect, m_owner->styles().group);
}

void BandedTreeView::drawGroupRow(QPainter *painter, const QRect &rect, const QModelIndex &index) const
{
    // The row spans the viewport from x=0 rather than following column positions, so the band runs
    // under every column.
    const QRect row(0, rect.top(), viewport()->width(), rect.height());
    const QColor background = m_owner->styles().group;
    painter->save();
    painter->fillRect(row, background);
    painter->setPen(kLineColor);
    painter->drawLine(row.bottomLeft(), row.bottomRight());
    // The sign moves with the columns because the header offset is subtracted. For example, level
    // 2 with indentation 16 and offset 10 gives 22, which puts the sign's left edge at 26.
    const int indent = index.data(BandedModel::LevelRole).toInt() * indentation() - header()->offset();
    // A 9x9 box centred vertically: in a 24-pixel row its top is (24-9)/2 = 7 pixels below the
    // row's top.
    const QRect sign(indent + 4, row.top() + (row.height() - 9) / 2, 9, 9);
    painter->setPen(QColor(0x70, 0x70, 0x70));
    painter->drawRect(sign);
    // The horizontal stroke is always drawn. The vertical one is added only for a collapsed group,
    // which turns the minus into a plus.
    painter->drawLine(sign.left() + 2, sign.center().y(), sign.right() - 2, sign.center().y());
    if (!isExpanded(index))
        painter->drawLine(sign.center().x(), sign.top() + 2, sign.center().x(), sign.bottom() - 2);
    painter->setPen(textColorOn(background));
    QFont bold = painter->font();
    bold.setBold(true);
    painter->setFont(bold);
    // The bold caption starts 6 pixels past the sign and shows the model's DisplayRole text for
    // the group row.
    painter->drawText(row.adjusted(sign.right() + 6, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                      index.data(Qt::DisplayRole).toString());
    painter->restore();
}

void BandedTreeView::drawGroupFooterRow(QPainter *painter, const QRect &rect, const QModelIndex &index) const
{
    const QRect row(0, rect.top(), viewport()->width(), rect.height());
    const QColor background = m_owner->styles().group;
    painter->save();
    painter->fillRect(row, background);
    // Unlike the group row, the header offset is not subtracted here, because
    // columnViewportPosition already includes the horizontal scroll.
    const int indent = index.data(BandedModel::LevelRole).toInt() * indentation();
    // Each logical column is asked for the footer's text in the same row and parent. Hidden
    // columns and empty texts get no box.
    for (int logical = 0; logical < model()->columnCount(); ++logical) {
        if (isColumnHidden(logical))
            continue;
        const QString text = model()->index(index.row(), logical, index.parent()).data(Qt::DisplayRole).toString();
        if (text.isEmpty())
            continue;
        QRect cell(columnViewportPosition(logical), row.top(), columnWidth(logical), row.height());
        // Only the column shown first is pushed right by the indent, so its box clears the
        // indented area.
        if (header()->visualIndex(logical) == 0)
            cell.setLeft(cell.left() + indent);
        painter->setPen(kLineColor);
        painter->drawRect(cell.adjusted(1, 1, -2, -2));
        painter->setPen(textColorOn(background));
        // Values are right-aligned in the box, 3 pixels in from the left and 4 from the right.
        painter->drawText(cell.adjusted(3, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter, text);
    }
    painter->restore();
}

// The base call runs first, so the view's current index already holds the new cell when the owner
// moves the dataset cursor to match it.
void BandedTreeView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTreeView::currentChanged(current, previous);
    m_owner->onViewCurrentChanged(current);
}

// Tries the next visible section to the right, in visual order. Past the last one it wraps to the
// first visible section of the nearest data row below. At the view's last cell nothing moves.
void BandedTreeView::moveToNextCell()
{
    QModelIndex current = currentIndex();
    if (!current.isValid())
        return;
    const QHeaderView *h = header();
    for (int visual = h->visualIndex(current.column()) + 1; visual < h->count(); ++visual) {
        const int logical = h->logicalIndex(visual);
        if (!h->isSectionHidden(logical)) {
            setCurrentIndex(current.siblingAtColumn(logical));
            return;
        }
    }
    // Finds the leftmost visible section in visual order; it stays -1 if every section is hidden.
    int firstLogical = -1;
    for (int visual = 0; visual < h->count() && firstLogical < 0; ++visual)
        if (!h->isSectionHidden(h->logicalIndex(visual)))
            firstLogical = h->logicalIndex(visual);
    // indexBelow visits only rows in expanded groups, and group and footer rows are passed over.
    for (QModelIndex next = indexBelow(current); next.isValid(); next = indexBelow(next)) {
        if (kindOf(next) == BandedModel::RowKind::Data) {
            setCurrentIndex(next.siblingAtColumn(firstLogical));
            return;
        }
    }
}

// The mirror of moveToNextCell: first leftwards, then to the last visible section of the nearest
// data row above.
void BandedTreeView::moveToPreviousCell()
{
    QModelIndex current = currentIndex();
    if (!current.isValid())
        return;
    const QHeaderView *h = header();
    for (int visual = h->visualIndex(current.column()) - 1; visual >= 0; --visual) {
        const int logical = h->logicalIndex(visual);
        if (!h->isSectionHidden(logical)) {
            setCurrentIndex(current.siblingAtColumn(logical));
            return;
        }
    }
    int lastLogical = -1;
    for (int visual = h->count() - 1; visual >= 0 && lastLogical < 0; --visual)
        if (!h->isSectionHidden(h->logicalIndex(visual)))
            lastLogical = h->logicalIndex(visual);
    for (QModelIndex previous = indexAbove(current); previous.isValid(); previous = indexAbove(previous)) {
        if (kindOf(previous) == BandedModel::RowKind::Data) {
            setCurrentIndex(previous.siblingAtColumn(lastLogical));
            return;
        }
    }
}

// Tab stays inside the grid only when the owner moves on Enter and a cell is current. Returning
// true keeps focus in the view. Otherwise focus leaves for the next widget as usual.
bool BandedTreeView::focusNextPrevChild(bool next)
{
    if (!m_owner->enterMovesToNextCell() || !currentIndex().isValid())
        return QTreeView::focusNextPrevChild(next);
    if (next)
        moveToNextCell();
    else
        moveToPreviousCell();
    return true;
}

void BandedTreeView::keyPressEvent(QKeyEvent *event)
{
    // While a cell is being edited, Enter reaches the editor instead; there the delegate's
    // enterPressed signal makes the same move.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && state() != EditingState
        && m_owner->enterMovesToNextCell()) {
        moveToNextCell();
        return;
    }
    QTreeView::keyPressEvent(event);
}

void BandedTreeView::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    // A left click anywhere on a group row toggles it and is consumed, so it neither selects nor
    // changes the current cell. Expansion is read and set on column 0 of that row.
    if (index.isValid() && kindOf(index) == BandedModel::RowKind::Group && event->button() == Qt::LeftButton) {
        setExpanded(index.siblingAtColumn(0), !isExpanded(index.siblingAtColumn(0)));
        return;
    }
    QTreeView::mousePressEvent(event);
}

void BandedTreeView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The base handler runs first, so any edit trigger still applies. The owner's signal fires
    // only for data rows with a dataset row, and it carries the column object and dataset row, not
    // model coordinates.
    QTreeView::mouseDoubleClickEvent(event);
    const QModelIndex index = indexAt(event->position().toPoint());
    const int row = index.isValid() ? index.data(BandedModel::DataRowRole).toInt() : -1;
    if (index.isValid() && kindOf(index) == BandedModel::RowKind::Data && row >= 0)
        emit m_owner->cellDoubleClicked(m_owner->column(index.column()), row);
}

// The horizontal position is saved before the base scroll so it can be restored, because QTreeView
// does not know that fixed columns cover parts of the viewport.
void BandedTreeView::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    QScrollBar *sideways = horizontalScrollBar();
    const int before = sideways->value();
    QTreeView::scrollTo(index, hint);
    // Only the owner's main view gets the fixed-column adjustment; any other view keeps the base
    // result.
    if (this != m_owner->view() || !index.isValid())
        return;
    const ViewColumn *c = m_owner->column(index.column());
    const ViewBand *band = c ? m_owner->band(m_owner->bandOf(c)) : nullptr;
    if (band && band->fixed() != BandFixed::None) {
        sideways->setValue(before); // it is in sight already, over the scrolling columns
        return;
    }
    // left and right bound the strip that fixed columns leave uncovered. With 120 pixels fixed at
    // the left and a cell starting at 80, the scroll value drops by 40. A cell under the
    // right-fixed columns is scrolled only if it fits in the strip.
    const int left = m_owner->fixedWidth(BandFixed::Left);
    const int right = viewport()->width() - m_owner->fixedWidth(BandFixed::Right);
    const QRect cell = visualRect(index);
    if (cell.left() < left)
        sideways->setValue(sideways->value() - (left - cell.left()));
    else if (cell.right() > right && cell.width() <= right - left)
        sideways->setValue(sideways->value() + (cell.right() - right));
}

void BandedTreeView::resizeEvent(QResizeEvent *event)
{
    QTreeView::resizeEvent(event);
    // The owner places its fixed-column overlays again in response; it makes this connection in
    // setModel.
    emit resized();
}

void BandedTreeView::scrollContentsBy(int dx, int dy)
{
    // The base call shifts the viewport first, so the owner's other direct children repaint with
    // the new scroll position.
    QTreeView::scrollContentsBy(dx, dy);
    // The footer and the indicator follow the rows.
    for (QWidget *w : m_owner->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (w != this)
            w->update();
}

} // namespace kt::widgets
