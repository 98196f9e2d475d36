#pragma once

#include "platform/widgets/bandedview.h"
#include "platform/widgets/gridrowsmodel.h"

#include <QSet>

namespace kt::widgets {

class GroupByBox;

// A data-bound grid with a banded table view: bands, columns with the
// editors' cell editors, footer and group-footer summaries, grouping by
// columns (grouped columns leave the header) with a group-by box, cell
// merging, sorting by header clicks, column filter lists, per-cell and
// per-row colours. Sorting, filtering and grouping happen in the grid; the
// dataset keeps its own order and filter.
class Grid : public BandedView {
    Q_OBJECT
    Q_PROPERTY(bool sorting READ sortingEnabled WRITE setSortingEnabled)
    Q_PROPERTY(bool columnFilters READ columnFiltersEnabled WRITE setColumnFiltersEnabled)
    Q_PROPERTY(bool showGroupByBox READ showGroupByBox WRITE setShowGroupByBox)
    Q_PROPERTY(bool showGroupFooters READ showGroupFooters WRITE setShowGroupFooters)
    Q_PROPERTY(bool expand READ groupsExpanded WRITE setGroupsExpanded)

public:
    explicit Grid(QWidget *parent = nullptr);

    GridRowsModel *rowsModel() const { return m_rowsModel; }

    // ----- sorting
    bool sortingEnabled() const { return m_sorting; }
    void setSortingEnabled(bool on);
    // Sorts by one column, or adds it to the sort keys (a shift-click).
    void sortBy(ViewColumn *column, bool descending, bool addToKeys = false);
    void clearSorting();
    // The sort keys, most significant first: which columns and whether descending.
    QList<QPair<ViewColumn *, bool>> sortedColumns() const;

    // ----- grouping (set through ViewColumn::setGroupIndex)
    QList<ViewColumn *> groupedColumns() const; // outermost first
    bool showGroupByBox() const;
    void setShowGroupByBox(bool on);
    bool showGroupFooters() const { return m_rowsModel->groupFootersShown(); }
    void setShowGroupFooters(bool on) { m_rowsModel->setGroupFootersShown(on); }
    void expandAllGroups();
    void collapseAllGroups();
    bool groupsExpanded() const { return m_collapsed.isEmpty(); }
    void setGroupsExpanded(bool on) { on ? expandAllGroups() : collapseAllGroups(); }

    // ----- column filter lists
    bool columnFiltersEnabled() const { return m_filters; }
    void setColumnFiltersEnabled(bool on);
    void setColumnFilter(ViewColumn *column, const QStringList &texts); // empty: all rows
    QStringList columnFilter(ViewColumn *column) const;

    // ----- painting rules and merging (an invalid colour: no rule)
    std::function<QColor(int dataRow, ViewColumn *column, const QString &text)> onCellColor;
    std::function<QColor(int dataRow)> onRowColor;
    std::function<bool(ViewColumn *column, int rowA, int rowB)> onCompareForMerging;
    // Repaints after the rules changed.
    void refreshLook();

    int sortIndicator(int column) const override;
    bool hasFilterButton(int column) const override;
    bool isFilterActive(int column) const override;

protected:
    bool columnShown(const ViewColumn *column) const override;
    void afterReset() override;
    void columnLayoutChanged(ViewColumn *column) override;

private:
    void regroup();
    void forEachGroup(const std::function<void(const QModelIndex &)> &visit) const;
    void showFilterMenu(int logical, const QPoint &globalPos);
    void showHeaderMenu(const QPoint &pos);

    GridRowsModel *m_rowsModel;
    GroupByBox *m_groupBox;
    bool m_sorting = true;
    bool m_filters = false;
    bool m_restoring = false;
    QSet<QString> m_collapsed; // group paths the user closed
};

} // namespace kt::widgets
