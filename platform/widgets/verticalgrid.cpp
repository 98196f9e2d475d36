/*
 * Shows a data-bound grid as two tree views side by side over one VerticalGridModel: the left view
 * sees only the caption column through a one-column proxy, and the right view shows the record
 * columns with column 0 hidden. The two views scroll, expand and collapse together, and a spacer
 * under the captions keeps their rows level with the records. Cell-delegate signals are passed on
 * as grid signals naming the VerticalGridRow. In the multi-record layout, the current column and
 * the data cursor follow each other, and m_syncing stops the two from looping. Enter and Tab move
 * to the next row that is not a category.
 */
#include "platform/widgets/verticalgrid.h"
#include "platform/widgets/valueeditor.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTreeView>
#include <QVBoxLayout>

namespace kt::widgets {

namespace {
// The caption column alone, for the view that stays put.
class CaptionColumn : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    // Only column 0 when the source has any columns, so the caption view never lays out the record
    // columns.
    int columnCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return QIdentityProxyModel::columnCount(parent) > 0 ? 1 : 0;
    }
};
} // namespace

QString VerticalGridRow::text() const
{
    // Rows are created with the grid as their QObject parent in addCategory and addRow. A row with
    // any other parent shows empty text.
    const auto *grid = qobject_cast<const VerticalGrid *>(parent());
    return grid ? grid->displayText(this) : QString();
}

// m_model is built from m_rows and m_delegate from m_look, so the header must declare those
// members in that order.
VerticalGrid::VerticalGrid(QWidget *parent)
    : QFrame(parent)
    , m_rows(new DataSetRows(this))
    , m_model(new VerticalGridModel(m_rows, this))
    , m_captionModel(new CaptionColumn(this))
    , m_captions(new QTreeView(this))
    , m_corner(new QWidget(this))
    , m_view(new QTreeView(this))
    , m_delegate(new CellDelegate(&m_look, this))
{
    setFrameShape(QFrame::StyledPanel);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    auto *left = new QVBoxLayout;
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(0);
    left->addWidget(m_captions, 1);
    left->addWidget(m_corner);
    layout->addLayout(left);
    layout->addWidget(m_view, 1);
    // The spacer stays at zero height until the records' horizontal scroll bar appears (see
    // linkViews).
    m_corner->setFixedHeight(0);

    // Row headers and an inactive selection use the caption look.
    m_look.styles.inactiveSelection = m_look.styles.caption;
    m_model->captionColor = m_look.styles.caption;
    m_model->requiredColor = m_look.styles.notNull;
    m_captionModel->setSourceModel(m_model);
    // Both views share one delegate, so caption cells and record cells are painted with the same
    // CellLook.
    for (QTreeView *v : {m_captions, m_view}) {
        v->setFrameShape(QFrame::NoFrame);
        v->setHeaderHidden(true);
        v->setUniformRowHeights(true);
        v->setItemDelegate(m_delegate);
    }
    m_captions->setModel(m_captionModel);
    m_captions->setRootIsDecorated(true);
    m_captions->setIndentation(12);
    m_captions->setSelectionMode(QAbstractItemView::NoSelection);
    m_captions->setFocusPolicy(Qt::NoFocus);
    // The caption view has no scroll bar of its own; linkViews drives it from the records'
    // vertical bar.
    m_captions->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_captions->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_captions->header()->setStretchLastSection(true);
    m_view->setModel(m_model);
    m_view->setRootIsDecorated(false);
    m_view->setIndentation(0);
    m_view->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
                            | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    m_view->header()->setStretchLastSection(true);
    // Filters Enter and Tab on the records view itself; keys typed into an open editor come
    // through the delegate signals instead.
    m_view->installEventFilter(this);
    // Must run after both views have their models, since the expand and collapse links map indexes
    // through m_captionModel.
    linkViews();

    // A reset may change the column count and forgets expansion and hidden rows. So widths,
    // expansion and each row's hidden state are applied again, and the current cell is put back on
    // the cursor's record.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        applyColumnWidths();
        m_view->expandAll();
        m_captions->expandAll();
        for (VerticalGridRow *r : m_gridRows)
            rowChanged(r);
        syncFromCursor();
    });
    // The model's data row is dropped; listeners only learn which grid row changed.
    connect(m_model, &VerticalGridModel::valueCommitted, this, [this](VerticalGridRow *r) { emit editValueChanged(r); });
    connect(m_rows, &DataSetRows::currentRowChanged, this, &VerticalGrid::syncFromCursor);
    connect(m_rows, &DataSetRows::error, this, &VerticalGrid::dataError);
    connect(m_delegate, &CellDelegate::buttonClicked, this, [this](const QModelIndex &index, int button) {
        if (VerticalGridRow *r = m_model->rowAt(index))
            emit editButtonClicked(r, button);
    });
    connect(m_delegate, &CellDelegate::textEdited, this, [this](const QModelIndex &index) {
        if (VerticalGridRow *r = m_model->rowAt(index))
            emit rowTextEdited(r);
    });
    connect(m_delegate, &CellDelegate::enterPressed, this, [this] {
        if (m_enterMovesToNextCell)
            moveToNextRow();
    });
    connect(m_delegate, &CellDelegate::editorKeyPressed, this, [this](const QModelIndex &index, QKeyEvent *key) {
        if (VerticalGridRow *r = m_model->rowAt(index))
            emit rowEditorKeyPressed(r, key);
    });
    // When moving is turned off, the Tab press goes no further from here.
    connect(m_delegate, &CellDelegate::tabPressed, this, [this](bool backwards) {
        if (!m_enterMovesToNextCell)
            return;
        if (backwards)
            moveToPreviousRow();
        else
            moveToNextRow();
    });
    // In the multi-record layout, picking a cell moves the cursor: column 3 gives data row 2. If
    // DataSetRows refuses the move, syncFromCursor puts the current cell back on the cursor's
    // column. m_syncing is set while syncFromCursor itself changes the current cell, so that
    // change is not sent back.
    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &current) {
        if (m_syncing || !multiRecord())
            return;
        const int row = m_model->dataRowOfColumn(current.column());
        if (row >= 0 && !m_rows->moveTo(row))
            syncFromCursor();
    });
    // Hides column 0 in the records view from the start, before any reset.
    applyColumnWidths();
}

void VerticalGrid::linkViews()
{
    // Both views show the same rows: they scroll, open and close together.
    QScrollBar *records = m_view->verticalScrollBar();
    QScrollBar *captions = m_captions->verticalScrollBar();
    // Setting a scroll bar to the value it already holds emits nothing, so the two-way link does
    // not loop.
    connect(records, &QScrollBar::valueChanged, captions, &QScrollBar::setValue);
    connect(captions, &QScrollBar::valueChanged, records, &QScrollBar::setValue);
    connect(m_captions, &QTreeView::expanded, this, [this](const QModelIndex &i) { m_view->expand(m_captionModel->mapToSource(i)); });
    connect(m_captions, &QTreeView::collapsed, this, [this](const QModelIndex &i) { m_view->collapse(m_captionModel->mapToSource(i)); });
    // The proxy has only column 0, so an index from the records view is moved to column 0 before
    // mapping; any other column would map to an invalid index.
    connect(m_view, &QTreeView::expanded, this, [this](const QModelIndex &i) { m_captions->expand(m_captionModel->mapFromSource(i.siblingAtColumn(0))); });
    connect(m_view, &QTreeView::collapsed, this, [this](const QModelIndex &i) { m_captions->collapse(m_captionModel->mapFromSource(i.siblingAtColumn(0))); });
    // A horizontal scroll bar under the records takes height from their rows;
    // the captions lose the same height at the bottom.
    connect(m_view->horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this](int, int max) {
        const bool shown = max > 0 && m_view->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
        m_corner->setFixedHeight(shown ? m_view->horizontalScrollBar()->sizeHint().height() : 0);
    });
}

VerticalGrid::~VerticalGrid()
{
    // Signals are blocked first, so detaching the source reaches neither the model nor this grid's
    // handlers while the grid is being destroyed.
    m_rows->blockSignals(true);
    m_rows->setDataSource(nullptr);
}

QTreeView *VerticalGrid::view() const
{
    return m_view;
}

void VerticalGrid::setDataSource(dataset::TDataSource *source)
{
    m_rows->setDataSource(source);
}

VerticalGridRow *VerticalGrid::addCategory(const QString &caption)
{
    // The grid owns the row. Each add passes the whole list to setRows, which resets the model and
    // runs the modelReset handler.
    auto *r = new VerticalGridRow(true, this);
    r->setCaption(caption);
    m_gridRows.append(r);
    connect(r, &BoundItem::layoutChanged, this, [this, r] { rowChanged(r); });
    connect(r, &BoundItem::lookChanged, this, [this, r] { rowChanged(r); });
    m_model->setRows(m_gridRows);
    return r;
}

VerticalGridRow *VerticalGrid::addRow(const QString &dataField, const QString &caption, const EditorProperties &editor,
                                      VerticalGridRow *category)
{
    auto *r = new VerticalGridRow(false, this);
    r->setDataField(dataField);
    r->setCaption(caption);
    EditorProperties own = editor;
    // A ButtonEdit row also shows its buttons always when the grid-wide setting is on; a row's own
    // true is kept either way.
    own.buttonsAlwaysShown = editor.buttonsAlwaysShown || (m_buttonsAlwaysShown && editor.kind == EditorKind::ButtonEdit);
    r->setEditor(own);
    r->setCategoryRow(category);
    m_gridRows.append(r);
    connect(r, &BoundItem::layoutChanged, this, [this, r] { rowChanged(r); });
    connect(r, &BoundItem::lookChanged, this, [this, r] { rowChanged(r); });
    m_model->setRows(m_gridRows);
    return r;
}

void VerticalGrid::rowChanged(VerticalGridRow *row)
{
    const QModelIndex index = m_model->indexOfRow(row);
    if (index.isValid()) {
        // Hidden state is set in both views, with the caption index mapped through the proxy, so
        // the two stay row for row. A row not in the model is only repainted.
        m_view->setRowHidden(index.row(), index.parent(), !row->isVisible());
        const QModelIndex caption = m_captionModel->mapFromSource(index);
        m_captions->setRowHidden(caption.row(), caption.parent(), !row->isVisible());
    }
    m_view->viewport()->update();
    m_captions->viewport()->update();
}

VerticalGridRow *VerticalGrid::rowByName(const QString &objectName) const
{
    // Case-insensitive; the first matching row wins.
    for (VerticalGridRow *r : m_gridRows)
        if (r->objectName().compare(objectName, Qt::CaseInsensitive) == 0)
            return r;
    return nullptr;
}

QString VerticalGrid::displayText(const VerticalGridRow *row) const
{
    return m_model->displayText(row, m_rows->currentRow());
}

VerticalGridRow *VerticalGrid::focusedRow() const
{
    return m_model->rowAt(m_view->currentIndex());
}

void VerticalGrid::focusRow(VerticalGridRow *row)
{
    // Column 1 is the record column in the one-record layout. In the multi-record layout it is the
    // first record, and the currentChanged handler then moves the cursor there.
    const QModelIndex index = m_model->indexOfRow(row, 1);
    if (!index.isValid())
        return;
    m_view->setFocus();
    m_view->setCurrentIndex(index);
}

QString VerticalGrid::editorText() const
{
    // A hidden editor left over from an earlier edit is ignored; its text may be stale.
    if (const ValueEditor *editor = m_delegate->activeEditor(); editor && editor->isVisible())
        return editor->text();
    const VerticalGridRow *r = focusedRow();
    return r ? displayText(r) : QString();
}

QRect VerticalGrid::rowRect(const VerticalGridRow *row) const
{
    // Uses the current cell's column so the rectangle lies in the record being worked on; with no
    // current cell, column 1.
    const QModelIndex index = m_model->indexOfRow(row, m_view->currentIndex().isValid() ? m_view->currentIndex().column() : 1);
    const QRect r = index.isValid() ? m_view->visualRect(index) : QRect();
    // The rectangle is in viewport coordinates and is mapped into the grid's own. It is empty when
    // the row is not in the model or visualRect is invalid.
    return r.isValid() ? QRect(m_view->viewport()->mapTo(this, r.topLeft()), r.size()) : QRect();
}

void VerticalGrid::editFocusedRow()
{
    m_delegate->editCell(m_view, m_view->currentIndex());
}

void VerticalGrid::setMultiRecord(bool on)
{
    m_model->setMultiRecord(on);
    // In the one-record layout the single record column stretches to fill the view. In the
    // multi-record layout, columns keep recordWidth and a horizontal scroll bar appears as needed.
    // The model reset reapplies the widths.
    m_view->header()->setStretchLastSection(!on);
    m_view->setHorizontalScrollBarPolicy(on ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

int VerticalGrid::rowHeaderWidth() const
{
    return m_headerWidth;
}

void VerticalGrid::setRowHeaderWidth(int width)
{
    // Zero or negative widths are ignored and the old width stays.
    if (width <= 0)
        return;
    m_headerWidth = width;
    applyColumnWidths();
}

void VerticalGrid::setRecordWidth(int width)
{
    if (width <= 0)
        return;
    m_recordWidth = width;
    applyColumnWidths();
}

void VerticalGrid::applyColumnWidths()
{
    m_captions->setFixedWidth(m_headerWidth);
    // Column 0 is shown by the caption view only. Column 1 is the first record column, so the loop
    // starts there.
    m_view->setColumnHidden(0, true);
    for (int c = 1; c < m_model->columnCount(); ++c)
        m_view->setColumnWidth(c, m_recordWidth);
}

void VerticalGrid::setButtonsAlwaysShown(bool on)
{
    m_buttonsAlwaysShown = on;
    // Unlike addRow, this overwrites the flag on every ButtonEdit row, so turning it off also
    // clears rows whose own editor asked for buttons always shown.
    for (VerticalGridRow *r : m_gridRows) {
        if (r->editor().kind != EditorKind::ButtonEdit)
            continue;
        EditorProperties p = r->editor();
        p.buttonsAlwaysShown = on;
        r->setEditor(p);
    }
    m_view->viewport()->update();
}

void VerticalGrid::setBackgroundColor(const QColor &color)
{
    // An invalid colour restores the default background.
    m_look.styles.background = color.isValid() ? color : ViewStyles::defaults().background;
    m_view->viewport()->update();
}

void VerticalGrid::setStyles(const ViewStyles &styles)
{
    m_look.styles = styles;
    // The inactive selection always takes the caption style, whatever the given styles hold.
    m_look.styles.inactiveSelection = styles.caption;
    m_model->captionColor = styles.caption;
    m_model->requiredColor = styles.notNull;
    m_view->viewport()->update();
    m_captions->viewport()->update();
}

int VerticalGrid::scrollBars() const
{
    // Bit 1 is the horizontal bar and bit 2 the vertical one; 3 means both may show.
    return (m_view->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff ? 1 : 0)
        | (m_view->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff ? 2 : 0);
}

void VerticalGrid::setScrollBars(int which)
{
    // A set bit means as needed, never always on.
    m_view->setHorizontalScrollBarPolicy(which & 1 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    m_view->setVerticalScrollBarPolicy(which & 2 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void VerticalGrid::syncFromCursor()
{
    m_view->viewport()->update();
    // In the one-record layout column 1 always shows the cursor's record, so a repaint is all that
    // is needed.
    if (!multiRecord())
        return;
    // Cursor at data row 4 gives column 5. With no cursor row (-1), or when already on that
    // column, nothing moves.
    const int column = m_model->columnOfDataRow(m_rows->currentRow());
    QModelIndex current = m_view->currentIndex();
    if (column < 0 || (current.isValid() && current.column() == column))
        return;
    // Stays on the same grid row and changes only the record; with no current cell, starts at the
    // first top-level row.
    const QModelIndex target = current.isValid() ? current.siblingAtColumn(column) : m_model->index(0, column);
    QScopedValueRollback guard(m_syncing, true);
    m_view->setCurrentIndex(target);
    m_view->scrollTo(target);
}

void VerticalGrid::moveToPreviousRow()
{
    const QModelIndex current = m_view->currentIndex();
    // indexAbove skips hidden rows and rows inside collapsed categories. The walk stops at the top
    // without wrapping, and an invalid current index moves nothing.
    for (QModelIndex previous = m_view->indexAbove(current); previous.isValid(); previous = m_view->indexAbove(previous)) {
        const VerticalGridRow *r = m_model->rowAt(previous);
        if (r && !r->isCategory()) {
            m_view->setCurrentIndex(previous.siblingAtColumn(current.column()));
            return;
        }
    }
}

void VerticalGrid::moveToNextRow()
{
    const QModelIndex current = m_view->currentIndex();
    // Same walk as moveToPreviousRow, going down and stopping at the last row.
    for (QModelIndex next = m_view->indexBelow(current); next.isValid(); next = m_view->indexBelow(next)) {
        const VerticalGridRow *r = m_model->rowAt(next);
        if (r && !r->isCategory()) {
            m_view->setCurrentIndex(next.siblingAtColumn(current.column()));
            return;
        }
    }
}

bool VerticalGrid::eventFilter(QObject *watched, QEvent *event)
{
    // Keys reach the view itself only while no editor is open.
    if (watched == m_view && event->type() == QEvent::KeyPress && m_enterMovesToNextCell) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Enter, Return and Tab go to the next field row and Backtab to the previous one; each key
        // is consumed so the view does not act on it too.
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab) {
            moveToNextRow();
            return true;
        }
        if (key == Qt::Key_Backtab) {
            moveToPreviousRow();
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

} // namespace kt::widgets
