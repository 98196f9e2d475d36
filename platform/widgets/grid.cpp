/*
 * Connects a BandedView to a GridRowsModel that sorts, filters and groups the dataset's rows. It
 * turns header clicks, context menus and group-by box requests into changes of sort keys, filters
 * and group columns. Grouping is driven by the columns: when a ViewColumn's group index changes,
 * columnLayoutChanged runs and regroup passes the grouped columns to the model. Because the model
 * rebuilds its groups on each change, the grid remembers closed groups by their text path in
 * m_collapsed and closes them again in afterReset. m_restoring keeps that replay from changing the
 * set.
 */
#include "platform/widgets/grid.h"
#include "platform/widgets/bandedheader.h"
#include "platform/widgets/groupbybox.h"

#include <QMenu>
#include <QScopedValueRollback>
#include <QTreeView>
#include <QVBoxLayout>

namespace kt::widgets {

Grid::Grid(QWidget *parent)
    : BandedView(parent)
    , m_rowsModel(new GridRowsModel(rows(), this))
    , m_groupBox(new GroupByBox(this))
{
    topArea()->addWidget(m_groupBox);
    m_groupBox->hide();
    // The cell rule wins. The row rule is asked only when no cell rule is set or it returns an
    // invalid colour.
    m_rowsModel->cellColor = [this](int row, int c) {
        ViewColumn *col = column(c);
        QColor color = onCellColor ? onCellColor(row, col, displayText(row, col)) : QColor();
        if (!color.isValid() && onRowColor)
            color = onRowColor(row);
        return color;
    };
    // Without a merging rule, two rows merge in a column when their display texts are equal.
    m_rowsModel->mergeCompare = [this](int c, int a, int b) {
        return onCompareForMerging ? onCompareForMerging(column(c), a, b) : displayText(a, column(c)) == displayText(b, column(c));
    };
    setModel(m_rowsModel);

    connect(header(), &QHeaderView::sectionClicked, this, [this](int logical) {
        if (!m_sorting)
            return;
        ViewColumn *c = column(logical);
        const bool add = QApplication::keyboardModifiers() & Qt::ShiftModifier;
        // sortIndicator is 1 for ascending, so a click on an ascending column sorts it descending
        // and any other click sorts ascending. With Shift held, the column is added to the
        // existing keys.
        sortBy(c, sortIndicator(logical) == 1, add);
    });
    connect(header(), &BandedHeader::filterButtonClicked, this, &Grid::showFilterMenu);
    header()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header(), &QWidget::customContextMenuRequested, this, &Grid::showHeaderMenu);
    connect(m_groupBox, &GroupByBox::ungroupRequested, this, [](ViewColumn *c) { c->setGroupIndex(-1); });
    // Closed and opened groups are tracked by group path so the state survives rebuilds. During
    // afterReset these signals come from the replay itself and are ignored.
    connect(view(), &QTreeView::collapsed, this, [this](const QModelIndex &index) {
        if (!m_restoring)
            m_collapsed.insert(m_rowsModel->groupPath(index));
    });
    connect(view(), &QTreeView::expanded, this, [this](const QModelIndex &index) {
        if (!m_restoring)
            m_collapsed.remove(m_rowsModel->groupPath(index));
    });
}

// ------------------------------------------------------------ sorting

void Grid::setSortingEnabled(bool on)
{
    m_sorting = on;
    // Turning sorting off also drops the current sort keys.
    if (!on)
        clearSorting();
}

void Grid::sortBy(ViewColumn *c, bool descending, bool addToKeys)
{
    const int index = columnIndex(c);
    if (index < 0)
        return;
    std::vector<SortKey> keys = addToKeys ? m_rowsModel->sortKeys() : std::vector<SortKey>();
    // A column already among the keys is removed and appended as the least significant key: with
    // keys [A ascending, B descending], a shift-click on A gives [B descending, A descending].
    keys.erase(std::remove_if(keys.begin(), keys.end(), [index](const SortKey &k) { return k.column == index; }), keys.end());
    keys.push_back(SortKey{index, descending});
    m_rowsModel->setSortKeys(keys);
}

void Grid::clearSorting()
{
    if (!m_rowsModel->sortKeys().empty())
        m_rowsModel->setSortKeys({});
}

QList<QPair<ViewColumn *, bool>> Grid::sortedColumns() const
{
    QList<QPair<ViewColumn *, bool>> list;
    for (const SortKey &k : m_rowsModel->sortKeys())
        list.append({column(k.column), k.descending});
    return list;
}

// Returns 0 when the column is unsorted, 1 when ascending and 2 when descending.
int Grid::sortIndicator(int c) const
{
    for (const SortKey &k : m_rowsModel->sortKeys())
        if (k.column == c)
            return k.descending ? 2 : 1;
    return 0;
}

// ------------------------------------------------------------ grouping

QList<ViewColumn *> Grid::groupedColumns() const
{
    QList<ViewColumn *> list;
    for (ViewColumn *c : columns())
        if (c->groupIndex() >= 0)
            list.append(c);
    // The sort is stable, so columns with the same group index keep their column order.
    std::stable_sort(list.begin(), list.end(), [](const ViewColumn *a, const ViewColumn *b) { return a->groupIndex() < b->groupIndex(); });
    return list;
}

bool Grid::columnShown(const ViewColumn *c) const
{
    // Grouped columns leave the header; their values show in the group rows instead.
    return BandedView::columnShown(c) && c->groupIndex() < 0;
}

void Grid::columnLayoutChanged(ViewColumn *)
{
    regroup();
}

void Grid::regroup()
{
    std::vector<int> wanted;
    for (ViewColumn *c : groupedColumns())
        wanted.push_back(columnIndex(c));
    // The group-by box is refreshed every time, but the model rebuilds only when the list of
    // grouped columns differs.
    m_groupBox->setColumns(groupedColumns());
    if (wanted != m_rowsModel->groupColumns())
        m_rowsModel->setGroupColumns(wanted);
}

bool Grid::showGroupByBox() const
{
    return !m_groupBox->isHidden();
}

void Grid::setShowGroupByBox(bool on)
{
    m_groupBox->setColor(styles().group);
    m_groupBox->setVisible(on);
}

void Grid::forEachGroup(const std::function<void(const QModelIndex &)> &visit) const
{
    // Pushed in reverse so groups are visited in display order, each before its subgroups. Data
    // rows and footer rows are neither visited nor descended into.
    std::vector<QModelIndex> stack;
    for (int r = m_rowsModel->rowCount() - 1; r >= 0; --r)
        stack.push_back(m_rowsModel->index(r, 0));
    while (!stack.empty()) {
        const QModelIndex index = stack.back();
        stack.pop_back();
        if (m_rowsModel->rowKind(index) != BandedModel::RowKind::Group)
            continue;
        visit(index);
        for (int r = m_rowsModel->rowCount(index) - 1; r >= 0; --r)
            stack.push_back(m_rowsModel->index(r, 0, index));
    }
}

void Grid::afterReset()
{
    // Without grouping there are no groups to open or close.
    if (m_rowsModel->groupColumns().empty())
        return;
    // Every group is opened first, then the remembered ones are collected and closed.
    QScopedValueRollback guard(m_restoring, true);
    view()->expandAll();
    if (m_collapsed.isEmpty())
        return;
    // Close again what the user had closed.
    std::vector<QModelIndex> toCollapse;
    forEachGroup([&](const QModelIndex &index) {
        if (m_collapsed.contains(m_rowsModel->groupPath(index)))
            toCollapse.push_back(index);
    });
    for (const QModelIndex &index : toCollapse)
        view()->collapse(index);
}

void Grid::expandAllGroups()
{
    // Forgetting the closed groups first keeps afterReset from closing them again after the next
    // rebuild.
    m_collapsed.clear();
    view()->expandAll();
    expansionChangedInBulk();
}

void Grid::collapseAllGroups()
{
    view()->collapseAll(); // tells no collapsed(): remember every group as closed
    forEachGroup([this](const QModelIndex &index) { m_collapsed.insert(m_rowsModel->groupPath(index)); });
    expansionChangedInBulk();
}

// ------------------------------------------------------------ filters

void Grid::setColumnFiltersEnabled(bool on)
{
    m_filters = on;
    // Repaints the header so the filter buttons appear or vanish.
    header()->viewport()->update();
}

bool Grid::hasFilterButton(int) const
{
    return m_filters;
}

bool Grid::isFilterActive(int c) const
{
    // A column counts as filtered when it has any picked text.
    return !m_rowsModel->columnFilter(c).isEmpty();
}

void Grid::setColumnFilter(ViewColumn *c, const QStringList &texts)
{
    const int index = columnIndex(c);
    // An unknown column is ignored, but the header is repainted anyway.
    if (index >= 0)
        m_rowsModel->setColumnFilter(index, texts);
    header()->viewport()->update();
}

QStringList Grid::columnFilter(ViewColumn *c) const
{
    return m_rowsModel->columnFilter(columnIndex(c));
}

void Grid::showFilterMenu(int logical, const QPoint &globalPos)
{
    ViewColumn *c = column(logical);
    auto *menu = new QMenu(this);
    // The menu is deleted once it closes, so each call can create a new one.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The first entry clears the column's filter. Each text entry below replaces the filter with
    // that single text, and an empty text gets a placeholder label.
    menu->addAction(QStringLiteral("（全部）"), this, [this, c] { setColumnFilter(c, {}); });
    menu->addSeparator();
    // A list longer than this would not fit a menu.
    constexpr int kMenuItems = 200;
    const QStringList current = columnFilter(c);
    // At most 200 distinct texts are listed, sorted. Texts in the current filter are shown
    // checked.
    for (const QString &text : m_rowsModel->distinctTexts(logical, kMenuItems)) {
        QAction *a = menu->addAction(text.isEmpty() ? QStringLiteral("（空白）") : text, this, [this, c, text] {
            setColumnFilter(c, {text});
        });
        a->setCheckable(true);
        a->setChecked(current.contains(text));
    }
    menu->popup(globalPos);
}

void Grid::showHeaderMenu(const QPoint &pos)
{
    const int logical = header()->logicalIndexAt(pos);
    ViewColumn *c = column(logical);
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // When no column is found under the pointer, only the group-by box toggle is offered.
    if (c && m_sorting) {
        menu->addAction(QStringLiteral("升序排序"), this, [this, c] { sortBy(c, false); });
        menu->addAction(QStringLiteral("降序排序"), this, [this, c] { sortBy(c, true); });
        menu->addAction(QStringLiteral("清除排序"), this, &Grid::clearSorting);
        menu->addSeparator();
    }
    if (c) {
        menu->addAction(QStringLiteral("按此列分组"), this, [this, c] {
            // The column is grouped innermost: with group indexes 0 and 2 in use, it gets 3.
            int next = 0;
            for (const ViewColumn *g : groupedColumns())
                next = std::max(next, g->groupIndex() + 1);
            c->setGroupIndex(next);
        });
        menu->addAction(QStringLiteral("最佳宽度"), this, [this, c] { applyBestFit(c); });
    }
    menu->addAction(showGroupByBox() ? QStringLiteral("隐藏分组框") : QStringLiteral("显示分组框"), this,
                    [this] { setShowGroupByBox(!showGroupByBox()); });
    menu->popup(header()->mapToGlobal(pos));
}

void Grid::refreshLook()
{
    view()->viewport()->update();
}

} // namespace kt::widgets
