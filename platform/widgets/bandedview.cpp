/*
 * Builds a grid or tree list from a header, a scrolling BandedTreeView, a row indicator, a footer
 * bar and a cell delegate. It keeps them in step with a DataSetRows cursor and with the ViewColumn
 * and ViewBand objects the caller adds. Column order, visibility and width live in those objects:
 * applyColumnLayout pushes them into the header, while onSectionMoved and onSectionResized carry
 * the user's drags back, with m_layingOut keeping the two directions from feeding each other. The
 * current row flows both ways, via syncFromCursor and onViewCurrentChanged, guarded by m_syncing
 * and m_viewMoving. Until setModel runs, most methods return early or empty.
 */
#include "platform/widgets/bandedview.h"
#include "platform/widgets/bandedheader.h"
#include "platform/widgets/bandedtreeview.h"
#include "platform/widgets/fixedcolumns.h"
#include "platform/widgets/valueeditor.h"
#include "platform/widgets/viewstrips.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QMetaMethod>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QVBoxLayout>

namespace kt::widgets {

BandedView::BandedView(QWidget *parent)
    : QFrame(parent)
    , m_rows(new DataSetRows(this))
    , m_view(new BandedTreeView(this))
    , m_header(new BandedHeader(this))
    , m_footer(new FooterBar(this))
    , m_indicator(new RowIndicator(this))
    , m_delegate(new CellDelegate(&m_look, this))
    , m_topArea(new QVBoxLayout)
{
    // From top to bottom: a top area the caller can fill, then the indicator beside the view, then
    // the footer. The indicator and footer start hidden.
    setFrameShape(QFrame::StyledPanel);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(1, 1, 1, 1);
    outer->setSpacing(0);
    m_topArea->setContentsMargins(0, 0, 0, 0);
    m_topArea->setSpacing(0);
    outer->addLayout(m_topArea);
    auto *middle = new QHBoxLayout;
    middle->setContentsMargins(0, 0, 0, 0);
    middle->setSpacing(0);
    middle->addWidget(m_indicator);
    middle->addWidget(m_view, 1);
    outer->addLayout(middle, 1);
    outer->addWidget(m_footer);
    m_indicator->setFixedWidth(14);
    m_indicator->hide();
    m_footer->hide();

    // Header and delegate are installed before any model, so every model set later is shown
    // through them.
    m_view->setHeader(m_header);
    m_view->setItemDelegate(m_delegate);
    connect(m_header, &QHeaderView::sectionMoved, this, &BandedView::onSectionMoved);
    connect(m_header, &QHeaderView::sectionResized, this, &BandedView::onSectionResized);
    // The footer is repainted on every header geometry change and every horizontal scroll, so its
    // texts stay aligned with the columns.
    connect(m_header, &QHeaderView::sectionResized, m_footer, qOverload<>(&QWidget::update));
    connect(m_header, &QHeaderView::geometriesChanged, m_footer, qOverload<>(&QWidget::update));
    connect(m_view->horizontalScrollBar(), &QScrollBar::valueChanged, m_footer, qOverload<>(&QWidget::update));
    connect(m_delegate, &CellDelegate::enterPressed, this, [this] {
        if (m_enterMovesToNextCell)
            m_view->moveToNextCell();
    });
    // Delegate signals carry model indexes. These handlers turn them into the column object and
    // dataset row, and drop indexes with no dataset row, such as group and footer rows.
    connect(m_delegate, &CellDelegate::buttonClicked, this, [this](const QModelIndex &index, int button) {
        const int row = m_model ? m_model->dataRow(index) : -1;
        if (row >= 0)
            emit editButtonClicked(column(index.column()), row, button);
    });
    connect(m_delegate, &CellDelegate::textEdited, this, [this](const QModelIndex &index) {
        const int row = m_model ? m_model->dataRow(index) : -1;
        if (row >= 0)
            emit cellTextEdited(column(index.column()), row);
    });
    connect(m_delegate, &CellDelegate::editorKeyPressed, this, [this](const QModelIndex &index, QKeyEvent *key) {
        const int row = m_model ? m_model->dataRow(index) : -1;
        if (row >= 0)
            emit cellEditorKeyPressed(column(index.column()), row, key);
    });
    connect(m_delegate, &CellDelegate::tabPressed, this, [this](bool backwards) {
        if (!m_enterMovesToNextCell)
            return;
        if (backwards)
            m_view->moveToPreviousCell();
        else
            m_view->moveToNextCell();
    });
    // Cursor moves in the dataset reposition the view, edit-state changes repaint the indicator,
    // and dataset errors go through reportError.
    connect(m_rows, &DataSetRows::currentRowChanged, this, &BandedView::syncFromCursor);
    connect(m_rows, &DataSetRows::editStateChanged, m_indicator, qOverload<>(&QWidget::update));
    connect(m_rows, &DataSetRows::error, this, &BandedView::reportError);
}

BandedView::~BandedView()
{
    // Stop following the dataset before the view's parts go away; nothing
    // needs to be told, the whole view is going.
    m_rows->blockSignals(true);
    m_rows->setDataSource(nullptr);
}

void BandedView::setModel(BandedModel *model)
{
    m_model = model;
    // The model gets the current columns before the view sees it.
    m_model->setColumns(m_columns);
    m_view->setModel(model);
    // The fixed-column overlays are created only here, so every method that tests m_fixedLeft does
    // nothing before a model is set.
    m_fixedLeft = new FixedColumns(this, BandFixed::Left);
    m_fixedRight = new FixedColumns(this, BandFixed::Right);
    connect(m_view, &BandedTreeView::resized, this, &BandedView::placeFixedColumns);
    applySelectionMode();
    // After each reset, in this order: lay the columns out again, run afterReset, copy expansion
    // to the fixed overlays, and return to the dataset's cursor. The return is needed because a
    // reset clears the view's current index.
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        applyColumnLayout();
        afterReset();
        expansionChangedInBulk();
        syncFromCursor();
        m_footer->update();
    });
    connect(model, &BandedModel::summariesChanged, this, [this] {
        m_footer->update();
        m_view->viewport()->update();
    });
    connect(model, &BandedModel::valueCommitted, this, [this](int c, int row) { emit editValueChanged(column(c), row); });
    // Lays out the columns that already exist now that the view has the model.
    applyColumnLayout();
}

QTreeView *BandedView::view() const
{
    return m_view;
}

void BandedView::setDataSource(dataset::TDataSource *source)
{
    m_rows->setDataSource(source);
}

dataset::TDataSource *BandedView::dataSource() const
{
    return m_rows->dataSource();
}

void BandedView::reportError(const QString &message)
{
    // Errors go to dataError listeners when any are connected, otherwise to Qt's warning log.
    // Either way the view then returns to the dataset's cursor.
    if (isSignalConnected(QMetaMethod::fromSignal(&BandedView::dataError)))
        emit dataError(message);
    else
        qWarning("%s", qPrintable(message));
    syncFromCursor();
}

// ------------------------------------------------------------ bands and columns

ViewBand *BandedView::addBand(const QString &caption)
{
    auto *band = new ViewBand(this);
    band->setCaption(caption);
    // The band's index is its position at creation, and the width callback captures it by value.
    const int index = int(m_bands.size());
    band->setWidthSource([this, index] {
        // The header's band rectangle is used when it is not null. Otherwise the width is the sum
        // of the band's columns whose sections are not hidden.
        const QRect r = m_header->bandRect(index);
        if (!r.isNull())
            return r.width();
        int width = 0;
        for (const ViewColumn *c : m_columns)
            if (bandOf(c) == index && !m_header->isSectionHidden(columnIndex(c)))
                width += c->width();
        return width;
    });
    m_bands.append(band);
    connect(band, &ViewBand::layoutChanged, this, &BandedView::applyColumnLayout);
    connect(band, &ViewBand::lookChanged, m_header->viewport(), qOverload<>(&QWidget::update));
    applyColumnLayout();
    return band;
}

ViewBand *BandedView::band(int index) const
{
    return index >= 0 && index < m_bands.size() ? m_bands.at(index) : nullptr;
}

ViewColumn *BandedView::addColumn(const QString &dataField, const QString &caption, const EditorProperties &editor)
{
    auto *c = new ViewColumn(this);
    c->setDataField(dataField);
    c->setCaption(caption);
    c->setEditor(editor);
    m_columns.append(c);
    // m_ordinal starts as the 1-based insertion order and breaks ties within a band in
    // applyColumnLayout. onSectionMoved later rewrites it with visual positions.
    m_ordinal.insert(c, int(m_columns.size()));
    // Layout changes re-lay the header; look changes only repaint.
    connect(c, &ViewColumn::layoutChanged, this, [this, c] { relayColumnChange(c, true); });
    connect(c, &ViewColumn::lookChanged, this, [this, c] { relayColumnChange(c, false); });
    if (m_model)
        m_model->setColumns(m_columns); // resets, which lays the columns out
    return c;
}

void BandedView::relayColumnChange(ViewColumn *column, bool layout)
{
    if (!m_model)
        return;
    if (layout) {
        // If the column's data field now resolves to a different field index than the one the
        // model holds, the model is arranged again before the layout.
        const int field = m_rows->fieldIndex(column->dataField());
        if (field != m_model->fieldOf(columnIndex(column)))
            m_model->refresh();
        columnLayoutChanged(column);
        applyColumnLayout();
    }
    m_header->viewport()->update();
    m_view->viewport()->update();
    m_footer->update();
}

ViewColumn *BandedView::column(int index) const
{
    return index >= 0 && index < m_columns.size() ? m_columns.at(index) : nullptr;
}

int BandedView::columnIndex(const ViewColumn *column) const
{
    // Returns -1 for a column that does not belong to this view.
    return int(m_columns.indexOf(const_cast<ViewColumn *>(column)));
}

ViewColumn *BandedView::columnByName(const QString &objectName) const
{
    // Matching ignores case, and the first match in insertion order wins.
    for (ViewColumn *c : m_columns)
        if (c->objectName().compare(objectName, Qt::CaseInsensitive) == 0)
            return c;
    return nullptr;
}

ViewColumn *BandedView::columnByField(const QString &field) const
{
    for (ViewColumn *c : m_columns)
        if (c->dataField().compare(field, Qt::CaseInsensitive) == 0)
            return c;
    return nullptr;
}

int BandedView::bandOf(const ViewColumn *column) const
{
    // An index out of range, including -1, counts as band 0.
    const int band = column->bandIndex();
    return band >= 0 && band < m_bands.size() ? band : 0;
}

bool BandedView::columnShown(const ViewColumn *column) const
{
    const ViewBand *b = band(bandOf(column));
    // When there is no band object, for example before any band is added, the column's own flag
    // alone decides.
    return column->isVisible() && (!b || b->isVisible());
}

QList<ViewColumn *> BandedView::visibleColumns() const
{
    QList<ViewColumn *> list;
    // Collects columns in on-screen order, leaving out hidden sections.
    for (int visual = 0; visual < m_header->count(); ++visual) {
        const int logical = m_header->logicalIndex(visual);
        if (!m_header->isSectionHidden(logical))
            list.append(column(logical));
    }
    return list;
}

void BandedView::applyColumnLayout()
{
    // Does nothing until there is a model and the header has exactly one section per column.
    if (!m_model || m_header->count() != m_columns.size())
        return;
    // m_layingOut stays set for the whole pass, so the header signals this pass causes are ignored
    // by onSectionMoved and onSectionResized. The rollback clears it on return.
    QScopedValueRollback guard(m_layingOut, true);
    // Bands fixed at the left come first, those fixed at the right last;
    // columns keep their order within their band.
    const auto rank = [this](const ViewColumn *c) {
        const int b = bandOf(c);
        const ViewBand *vb = band(b);
        // Rank is side × 100000 + band. Band 3 fixed left ranks 3, band 1 unfixed ranks 100001,
        // and band 0 fixed right ranks 200000. So sides come first, then band index.
        const int side = !vb ? 1 : vb->fixed() == BandFixed::Left ? 0 : vb->fixed() == BandFixed::Right ? 2 : 1;
        return side * 100000 + b;
    };
    QList<ViewColumn *> order = m_columns;
    // The stable sort, with the ordinal as tie-break, keeps the columns of one band in m_ordinal
    // order.
    std::stable_sort(order.begin(), order.end(), [&](const ViewColumn *a, const ViewColumn *b) {
        const int ra = rank(a), rb = rank(b);
        return ra != rb ? ra < rb : m_ordinal.value(a) < m_ordinal.value(b);
    });
    // Visual positions are filled left to right, so positions already passed are final and each
    // move only shifts later sections.
    for (int visual = 0; visual < order.size(); ++visual) {
        const int logical = columnIndex(order.at(visual));
        const int from = m_header->visualIndex(logical);
        if (from != visual)
            m_header->moveSection(from, visual);
    }
    // Visibility is set before sizing, and only shown sections are resized, so a hidden section's
    // size never overwrites the column's width.
    for (int logical = 0; logical < m_columns.size(); ++logical) {
        const ViewColumn *c = m_columns.at(logical);
        m_view->setColumnHidden(logical, !columnShown(c));
        if (m_header->sectionSize(logical) != c->width() && !m_header->isSectionHidden(logical))
            m_header->resizeSection(logical, c->width());
    }
    // m_fixedRight is created together with m_fixedLeft, so testing one is enough.
    if (m_fixedLeft) {
        m_fixedLeft->sync();
        m_fixedRight->sync();
    }
    m_header->viewport()->update();
    m_footer->update();
}

void BandedView::expansionChangedInBulk()
{
    if (!m_fixedLeft)
        return;
    m_fixedLeft->mirrorExpansion();
    m_fixedRight->mirrorExpansion();
}

void BandedView::placeFixedColumns()
{
    if (!m_fixedLeft)
        return;
    m_fixedLeft->place();
    m_fixedRight->place();
    m_footer->update();
}

int BandedView::fixedWidth(BandFixed side) const
{
    // Returns the width covered by the overlay on that side, or 0 for BandFixed::None or before
    // setModel.
    const FixedColumns *fixed = side == BandFixed::Left ? m_fixedLeft : side == BandFixed::Right ? m_fixedRight : nullptr;
    return fixed ? fixed->coveredWidth() : 0;
}

void BandedView::onSectionMoved(int logical, int, int newVisual)
{
    // Moves made by applyColumnLayout itself are ignored.
    if (m_layingOut)
        return;
    ViewColumn *moved = column(logical);
    // A column dropped among another band's columns joins that band.
    const auto neighbourBand = [this](int visual, int step) {
        for (; visual >= 0 && visual < m_header->count(); visual += step) {
            const int l = m_header->logicalIndex(visual);
            if (!m_header->isSectionHidden(l))
                return bandOf(column(l));
        }
        return -1;
    };
    const int left = neighbourBand(newVisual - 1, -1), right = neighbourBand(newVisual + 1, 1);
    const int own = bandOf(moved);
    // The column changes band only when neither neighbour shares its band, and the left
    // neighbour's band wins. A band-0 column dropped between two band-2 columns joins band 2,
    // while one dropped between band 0 and band 1 stays in band 0. The guard keeps header moves
    // caused by the band change out of this handler.
    if (own != left && own != right && (left >= 0 || right >= 0)) {
        QScopedValueRollback guard(m_layingOut, true);
        moved->setBandIndex(left >= 0 ? left : right);
    }
    // The user's order now decides the order within bands.
    for (int visual = 0; visual < m_header->count(); ++visual)
        m_ordinal.insert(column(m_header->logicalIndex(visual)), visual);
    // Relaying out puts the column where its band and new ordinal rank it, which can differ from
    // where it was dropped.
    applyColumnLayout();
    emit columnPosChanged(moved);
}

void BandedView::onSectionResized(int logical, int, int newSize)
{
    // A size of 0 comes from hiding a section and is not stored as the column's width.
    if (m_layingOut || newSize <= 0)
        return;
    ViewColumn *c = column(logical);
    if (!c || c->width() == newSize)
        return;
    c->setWidth(newSize); // lays the columns out again, fixed ones included
    m_header->viewport()->update();
    emit columnSizeChanged(c);
}

// ------------------------------------------------------------ look and behaviour

void BandedView::setStyles(const ViewStyles &styles)
{
    m_look.styles = styles;
    update();
    m_view->viewport()->update();
    m_header->viewport()->update();
}

bool BandedView::showBands() const
{
    return m_header->bandsShown();
}

void BandedView::setShowBands(bool on)
{
    m_header->setBandsShown(on);
    m_view->doItemsLayout();
    applyColumnLayout();
}

bool BandedView::showFooter() const
{
    return !m_footer->isHidden();
}

void BandedView::setShowFooter(bool on)
{
    m_footer->setVisible(on);
}

bool BandedView::showIndicator() const
{
    return !m_indicator->isHidden();
}

void BandedView::setShowIndicator(bool on)
{
    m_indicator->setVisible(on);
}

bool BandedView::showHeader() const
{
    return !m_header->isHidden();
}

void BandedView::setShowHeader(bool on)
{
    m_header->setVisible(on);
    applyColumnLayout();
}

void BandedView::setCellSelect(bool on)
{
    m_cellSelect = on;
    applySelectionMode();
}

void BandedView::setMultiSelect(bool on)
{
    m_multiSelect = on;
    applySelectionMode();
}

void BandedView::setHideSelection(bool on)
{
    m_look.hideSelection = on;
    m_view->viewport()->update();
}

void BandedView::setEditing(bool on)
{
    m_editing = on;
    applySelectionMode();
}

bool BandedView::immediatePost() const
{
    return m_model ? m_model->immediatePost() : true;
}

void BandedView::setImmediatePost(bool on)
{
    if (m_model)
        m_model->setImmediatePost(on);
}

void BandedView::setGridLines(GridLines lines)
{
    m_look.lines = lines;
    m_view->viewport()->update();
}

int BandedView::scrollBars() const
{
    // Bit 1 stands for the horizontal bar and bit 2 for the vertical one; a bit is set unless that
    // bar is always off.
    return (m_view->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff ? 1 : 0)
        | (m_view->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff ? 2 : 0);
}

void BandedView::setScrollBars(int which)
{
    // A set bit gives an as-needed bar, never an always-on one.
    m_view->setHorizontalScrollBarPolicy(which & 1 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    m_view->setVerticalScrollBarPolicy(which & 2 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void BandedView::applySelectionMode()
{
    // Without cell selection the rows are picked whole and cells cannot be edited.
    m_view->setSelectionBehavior(m_cellSelect ? QAbstractItemView::SelectItems : QAbstractItemView::SelectRows);
    // Back to cells, the row selected whole while rows were picked is the
    // current cell again; else a click in it would wait to start editing.
    if (m_cellSelect && m_view->selectionModel() && m_view->currentIndex().isValid())
        m_view->selectionModel()->select(m_view->currentIndex(), QItemSelectionModel::ClearAndSelect);
    m_view->setSelectionMode(m_multiSelect ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    // Editing needs both cell selection and the editing flag, and the model's own editable state
    // is set to match.
    const bool editable = m_cellSelect && m_editing;
    m_view->setEditTriggers(editable ? QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
                                           | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed
                                     : QAbstractItemView::NoEditTriggers);
    if (m_model)
        m_model->setEditable(editable);
    applyColumnLayout();
}

// The base view reports no sort indicator, no filter button and no active filter for any column.
int BandedView::sortIndicator(int) const
{
    return 0;
}

bool BandedView::hasFilterButton(int) const
{
    return false;
}

bool BandedView::isFilterActive(int) const
{
    return false;
}

// ------------------------------------------------------------ cursor and focus

void BandedView::syncFromCursor()
{
    if (!m_model)
        return;
    m_indicator->update();
    // The target column is the current one if still shown, else the first shown column, else 0.
    const int row = m_rows->currentRow();
    const QModelIndex current = m_view->currentIndex();
    int column = current.isValid() ? current.column() : -1;
    if (column < 0 || m_header->isSectionHidden(column)) {
        const QList<ViewColumn *> shown = visibleColumns();
        column = shown.isEmpty() ? 0 : columnIndex(shown.first());
    }
    // When the subclass has no index for the cursor's row, the view stays where it is.
    const QModelIndex target = m_model->indexOfDataRow(row, column);
    // Where the view itself went, its selection is the user's (a Ctrl+click
    // adds a row): the dataset follows it without a new selection.
    if (!target.isValid() || (current == target && (m_viewMoving || m_view->selectionModel()->isSelected(target))))
        return;
    // m_syncing makes onViewCurrentChanged ignore the change this call causes, so the cursor is
    // not moved again.
    QScopedValueRollback guard(m_syncing, true);
    QItemSelectionModel::SelectionFlags flags = QItemSelectionModel::ClearAndSelect;
    // Without cell selection, the whole row is selected.
    if (!m_cellSelect)
        flags |= QItemSelectionModel::Rows;
    if (!m_view->isVisible()) {
        // A hidden view laid out all its rows to scroll: a tenth of opening a
        // window taken from the form cache, done again once it was shown.
        m_view->selectionModel()->setCurrentIndex(target, flags);
        scrollToCurrentSoon();
        return;
    }
    // A shown view scrolled by one row blits its whole viewport: a walk over
    // every row spent 80% of its time there. The view scrolls once, when the walk is over.
    const bool autoScroll = m_view->hasAutoScroll();
    // Auto-scroll is switched off only around setCurrentIndex, then restored to whatever it was.
    m_view->setAutoScroll(false);
    m_view->selectionModel()->setCurrentIndex(target, flags);
    m_view->setAutoScroll(autoScroll);
    scrollToCurrentSoon();
}

void BandedView::scrollToCurrentSoon()
{
    // Calls made before the event loop runs collapse into one queued scroll, to whichever cell is
    // current at that time.
    if (m_scrollPending)
        return;
    m_scrollPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_scrollPending = false;
            const QModelIndex current = m_view->currentIndex();
            // By the time the queued call runs, the model may be gone or the current index
            // invalid.
            if (m_model && current.isValid())
                m_view->scrollTo(current);
        },
        Qt::QueuedConnection);
}

void BandedView::onViewCurrentChanged(const QModelIndex &current)
{
    m_indicator->update();
    // Changes caused by syncFromCursor, and any change made before a model is set, are not sent
    // back to the dataset.
    if (m_syncing || !m_model)
        return;
    const int row = m_model->dataRow(current);
    // Group and footer rows, which have dataRow -1, and the row that is already current leave the
    // cursor alone.
    if (row < 0 || row == m_rows->currentRow())
        return;
    bool moved = false;
    {
        // m_viewMoving is set during moveTo, so when syncFromCursor is reached through
        // currentRowChanged it keeps the user's selection instead of selecting again.
        QScopedValueRollback moving(m_viewMoving, true);
        moved = m_rows->moveTo(row);
    }
    if (!moved)
        syncFromCursor(); // the dataset refused: back to its cursor
}

int BandedView::focusedDataRow() const
{
    return m_model ? m_model->dataRow(m_view->currentIndex()) : -1;
}

ViewColumn *BandedView::focusedColumn() const
{
    const QModelIndex current = m_view->currentIndex();
    return current.isValid() ? column(current.column()) : nullptr;
}

QString BandedView::editorText() const
{
    // While an editor is open and visible, its unposted text is returned; otherwise the focused
    // cell's display text is returned.
    if (const ValueEditor *editor = m_delegate->activeEditor(); editor && editor->isVisible())
        return editor->text();
    return focusedText();
}

QRect BandedView::cellRect(int dataRow, const ViewColumn *c) const
{
    // The rectangle is in this widget's coordinates, mapped from the viewport. It is empty when
    // the row has no index or no visual rectangle.
    if (!m_model || !c)
        return {};
    const QModelIndex index = m_model->indexOfDataRow(dataRow, columnIndex(c));
    const QRect r = index.isValid() ? m_view->visualRect(index) : QRect();
    return r.isValid() ? QRect(m_view->viewport()->mapTo(this, r.topLeft()), r.size()) : QRect();
}

void BandedView::editFocusedCell()
{
    m_delegate->editCell(m_view, m_view->currentIndex());
}

QString BandedView::focusedText() const
{
    const int row = focusedDataRow();
    const ViewColumn *c = focusedColumn();
    return row >= 0 && c ? displayText(row, c) : QString();
}

void BandedView::focusCell(int dataRow, ViewColumn *column)
{
    if (!m_model)
        return;
    // Does nothing for a row or column that has no model index.
    const QModelIndex index = m_model->indexOfDataRow(dataRow, columnIndex(column));
    if (index.isValid()) {
        m_view->setCurrentIndex(index);
        m_view->scrollTo(index);
    }
}

QList<int> BandedView::selectedDataRows() const
{
    QList<int> rows;
    if (!m_model)
        return rows;
    QModelIndexList indexes = m_view->selectionModel()->selectedIndexes();
    std::sort(indexes.begin(), indexes.end(), [this](const QModelIndex &a, const QModelIndex &b) {
        return m_view->visualRect(a).top() < m_view->visualRect(b).top() || a.row() < b.row();
    });
    // Selected cells are reduced to distinct dataset rows. Group and footer rows are dropped, and
    // a row appears once however many of its cells are selected.
    for (const QModelIndex &index : indexes) {
        const int row = m_model->dataRow(index);
        if (row >= 0 && !rows.contains(row))
            rows.append(row);
    }
    return rows;
}

QString BandedView::displayText(int dataRow, const ViewColumn *column) const
{
    return m_model ? m_model->displayText(dataRow, columnIndex(column)) : QString();
}

QString BandedView::footerText(const ViewColumn *column) const
{
    return m_model ? m_model->footerText(columnIndex(column)) : QString();
}

void BandedView::applyBestFit(ViewColumn *only)
{
    if (!m_model)
        return;
    // Measuring every row of a large dataset would freeze the window: the
    // first rows are a fair sample.
    constexpr int kSampleRows = 500;
    const QFontMetrics metrics(m_view->font());
    const int rowCount = std::min(m_rows->rowCount(), kSampleRows);
    for (ViewColumn *c : m_columns) {
        // When a column is given, only that column is fitted, even if it is hidden; otherwise
        // every shown column is fitted.
        if ((only && c != only) || (!only && m_header->isSectionHidden(columnIndex(c))))
            continue;
        // The caption plus 24 pixels is the starting width, and each sampled text needs its width
        // plus 10. A 60-pixel caption and a longest text of 90 give max(84, 100) = 100.
        int width = QFontMetrics(m_header->font()).horizontalAdvance(c->caption()) + 24;
        for (int row = 0; row < rowCount; ++row)
            width = std::max(width, metrics.horizontalAdvance(displayText(row, c)) + 10);
        // Check-box columns get at least 24 pixels.
        if (c->editor().kind == EditorKind::CheckBox)
            width = std::max(width, 24);
        c->setWidth(width);
    }
}

} // namespace kt::widgets
