#pragma once

#include "platform/widgets/bandedmodel.h"

#include <QSet>

namespace kt::widgets {

struct SortKey {
    int column;
    bool descending = false;
};

// The rows of a grid: the dataset's rows, filtered by the columns' filter
// lists, sorted by the grid's sort keys and grouped by its grouped columns,
// all without touching the dataset's own filter or order. Group rows carry
// the grouped value and the row count; each group ends with a footer row
// holding the columns' group summaries when group footers are shown.
// Without any sort, filter or grouping the rows are the dataset's rows as
// they are, and nothing is copied.
class GridRowsModel : public BandedModel {
    Q_OBJECT
public:
    explicit GridRowsModel(DataSetRows *rows, QObject *parent = nullptr);

    const std::vector<SortKey> &sortKeys() const { return m_sortKeys; }
    void setSortKeys(const std::vector<SortKey> &keys);
    const std::vector<int> &groupColumns() const { return m_groupColumns; }
    void setGroupColumns(const std::vector<int> &columns); // outermost first
    // Only rows whose text in the column is one of these; an empty list lifts the filter.
    void setColumnFilter(int column, const QStringList &texts);
    QStringList columnFilter(int column) const;
    bool hasFilter() const { return !m_filters.isEmpty(); }
    // The distinct texts of a column over all rows, sorted, at most limit of them.
    QStringList distinctTexts(int column, int limit = 1000) const;
    bool groupFootersShown() const { return m_groupFooters; }
    void setGroupFootersShown(bool on);

    bool isGrouped() const { return !m_groups.empty() || !m_groupColumns.empty(); }
    // The path of group captions down to a group row: remembers expansion across resets.
    QString groupPath(const QModelIndex &index) const;
    // Every shown data row in display order, as if all groups were expanded.
    std::vector<int> shownDataRows() const;

    int dataRow(const QModelIndex &index) const override;
    QModelIndex indexOfDataRow(int row, int column = 0) const override;
    RowKind rowKind(const QModelIndex &index) const override;
    int level(const QModelIndex &index) const override;
    QString groupText(const QModelIndex &index) const override;
    QString groupFooterText(const QModelIndex &index, int column) const override;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;

protected:
    void rebuild() override;
    bool canRefreshInPlace() const override;
    const std::vector<int> *countedRows() const override;
    void invalidateGroupSummaries() override;

private:
    struct Group {
        int parent = -1;
        int rowInParent = 0;
        int level = 0;
        int column = 0;
        QString text;
        std::vector<int> subgroups;
        std::vector<int> rows; // leaf groups only
        size_t first = 0;      // its run in m_order
        size_t count = 0;
    };
    int groupIdOf(const QModelIndex &groupRow) const;
    const Group *parentGroupOf(const QModelIndex &index) const;
    std::vector<QString> columnTexts(int column) const;
    void groupRun(int parent, int level, size_t first, size_t count, const std::vector<std::vector<QString>> &texts);
    const std::vector<QVariant> &groupSummaries(int column) const;

    std::vector<SortKey> m_sortKeys;
    std::vector<int> m_groupColumns;
    QHash<int, QSet<QString>> m_filters;
    bool m_groupFooters = true;

    std::vector<int> m_builtGroupColumns; // the grouped columns whose fields exist
    bool m_arranged = false;
    int m_identityCount = 0;
    std::vector<int> m_order;      // shown data rows in display order
    std::vector<int> m_position;   // data row -> position in m_order or in its leaf group; -1 when filtered out
    std::vector<int> m_leafOfRow;  // data row -> leaf group
    std::vector<Group> m_groups;
    std::vector<int> m_topGroups;
    mutable QHash<int, std::vector<QVariant>> m_groupSums; // column -> one summary per group
};

} // namespace kt::widgets
