/*
 * Lays a second tree view over the grid's view at its left or right edge, showing only the columns
 * of bands fixed to that side. The overlay shares the grid's model, selection model and delegate,
 * and signal links keep vertical scrolling and group expansion in step in both directions. sync
 * picks the columns, copies their widths and order from the grid's header, then calls place, which
 * sizes and positions the overlay; place can also be called alone to reposition it.
 * mirrorExpansion copies expansion states for changes that the expanded/collapsed links do not
 * carry.
 */
#include "platform/widgets/fixedcolumns.h"
#include "platform/widgets/bandedheader.h"
#include "platform/widgets/bandedtreeview.h"
#include "platform/widgets/bandedview.h"

#include <QScrollBar>

namespace kt::widgets {

FixedColumns::FixedColumns(BandedView *owner, BandFixed side)
    : QObject(owner)
    , m_owner(owner)
    , m_side(side)
    , m_view(new BandedTreeView(owner))
    , m_header(new BandedHeader(owner))
{
    QTreeView *main = owner->view();
    // Parented to the grid's tree view, so it is drawn inside that view over the viewport, and its
    // geometry is in that view's coordinates.
    m_view->setParent(main);
    m_view->setHeader(m_header);
    m_header->setSectionsMovable(false);
    m_view->setModel(owner->model());
    // Sharing the selection model makes a row selected in either view selected in both.
    m_view->setSelectionModel(main->selectionModel());
    m_view->setItemDelegate(owner->delegate());
    // Both scroll bars are hidden; the overlay's vertical position is driven from the grid's bar
    // through the links below.
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setIndentation(main->indentation());
    m_view->hide();

    QScrollBar *rows = main->verticalScrollBar();
    // This is a two-way link. setValue with an unchanged value emits nothing, so the pair does not
    // loop.
    connect(rows, &QScrollBar::valueChanged, m_view->verticalScrollBar(), &QScrollBar::setValue);
    connect(m_view->verticalScrollBar(), &QScrollBar::valueChanged, rows, &QScrollBar::setValue);
    // Its range follows later than the grid's; the grid's position wins.
    connect(m_view->verticalScrollBar(), &QScrollBar::rangeChanged, m_view,
            [this, rows] { m_view->verticalScrollBar()->setValue(rows->value()); });
    connect(main, &QTreeView::expanded, m_view, &QTreeView::expand);
    connect(main, &QTreeView::collapsed, m_view, &QTreeView::collapse);
    connect(m_view, &QTreeView::expanded, main, &QTreeView::expand);
    connect(m_view, &QTreeView::collapsed, main, &QTreeView::collapse);
    // A fixed column resized in the overlay's own header is written back to its ViewColumn. Size
    // 0, as a hidden section reports, is skipped. An unchanged width is also skipped, so a width
    // copied from the grid does not echo back.
    connect(m_header, &QHeaderView::sectionResized, owner, [owner](int logical, int, int size) {
        if (ViewColumn *c = owner->column(logical); c && size > 0 && c->width() != size) {
            c->setWidth(size);
            emit owner->columnSizeChanged(c);
        }
    });
}

int FixedColumns::coveredWidth() const
{
    return m_view->isHidden() ? 0 : m_view->width();
}

void FixedColumns::sync()
{
    const QHeaderView *mainHeader = m_owner->header();
    m_columns.clear();
    // Walks the grid's header in visual order, so m_columns lists the fixed columns left to right.
    // Hidden sections and columns without a band are left out.
    for (int visual = 0; visual < mainHeader->count(); ++visual) {
        const int logical = mainHeader->logicalIndex(visual);
        const ViewColumn *c = m_owner->column(logical);
        const ViewBand *band = m_owner->band(m_owner->bandOf(c));
        if (!mainHeader->isSectionHidden(logical) && band && band->fixed() == m_side)
            m_columns.append(logical);
    }
    // If this header's section count differs from the grid's, it has not caught up with the model
    // yet, so the overlay stays hidden until the next sync.
    if (m_columns.isEmpty() || m_header->count() != mainHeader->count()) {
        m_view->hide();
        return;
    }
    m_header->setBandsShown(m_owner->showBands());
    m_header->setVisible(m_owner->showHeader());
    // Every model column is set: non-fixed columns are hidden, fixed ones get the grid's width,
    // and each is moved to its visual position in the grid.
    for (int logical = 0; logical < mainHeader->count(); ++logical) {
        const bool shown = m_columns.contains(logical);
        m_view->setColumnHidden(logical, !shown);
        if (shown)
            m_header->resizeSection(logical, mainHeader->sectionSize(logical));
        // The same left-to-right order as the grid's header.
        const int visual = mainHeader->visualIndex(logical);
        if (m_header->visualIndex(logical) != visual)
            m_header->moveSection(m_header->visualIndex(logical), visual);
    }
    // Selection and edit behaviour are copied on each sync so the overlay acts like the grid.
    m_view->setSelectionBehavior(m_owner->view()->selectionBehavior());
    m_view->setSelectionMode(m_owner->view()->selectionMode());
    m_view->setEditTriggers(m_owner->view()->editTriggers());
    m_view->show();
    place();
}

void FixedColumns::place()
{
    if (m_columns.isEmpty())
        return;
    const QTreeView *main = m_owner->view();
    // The overlay is exactly as wide as its fixed columns.
    int width = 0;
    for (int logical : m_columns)
        width += m_header->sectionSize(logical);
    const QRect viewport = main->viewport()->geometry();
    // When the grid shows a header, the overlay starts at the header's top and covers it;
    // otherwise it starts at the viewport's top. It always reaches the viewport's bottom.
    const int top = main->header()->isHidden() ? viewport.top() : main->header()->geometry().top();
    // On the right edge the overlay ends at the viewport's right: with viewport left 2, right 501
    // and width 150, x is 501 + 1 - 150 = 352.
    const int x = m_side == BandFixed::Left ? viewport.left() : viewport.right() + 1 - width;
    m_view->setGeometry(x, top, width, viewport.bottom() + 1 - top);
    m_view->verticalScrollBar()->setValue(main->verticalScrollBar()->value());
    // Raised so it stays above the grid's viewport.
    m_view->raise();
}

void FixedColumns::mirrorExpansion()
{
    if (m_view->isHidden())
        return;
    QTreeView *main = m_owner->view();
    const QAbstractItemModel *model = main->model();
    // Depth-first walk from the root with an explicit stack. It visits only column-0 rows that
    // have children and copies the grid's expanded state to each.
    std::vector<QModelIndex> stack{QModelIndex()};
    while (!stack.empty()) {
        const QModelIndex parent = stack.back();
        stack.pop_back();
        const int n = model->rowCount(parent);
        for (int r = 0; r < n; ++r) {
            const QModelIndex index = model->index(r, 0, parent);
            if (!model->hasChildren(index))
                continue;
            m_view->setExpanded(index, main->isExpanded(index));
            stack.push_back(index);
        }
    }
}

} // namespace kt::widgets
