#pragma once

#include "platform/widgets/datasetrows.h"
#include "platform/widgets/summary.h"
#include "platform/widgets/viewcolumns.h"

#include <QAbstractItemModel>
#include <functional>
#include <optional>

namespace kt::widgets {

// What a grid or tree list shows: the dataset's rows arranged by the
// subclass (sorted, filtered and grouped, or as a tree), in the columns of
// its view. Values are read lazily, one visible cell at a time; edits go
// through DataSetRows into the dataset.
class BandedModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Role {
        StoredValueRole = Qt::UserRole + 1, // the field's stored value
        FieldTypeRole,                      // int(dataset::FieldType)
        EditorRole,                         // const EditorProperties *, as quintptr
        RowKindRole,                        // int(RowKind)
        MergeRole,                          // MergeFlags
        DataRowRole,                        // the dataset row, -1 for group rows
        LevelRole,                          // the grouping or tree depth
    };
    enum class RowKind { Data, Group, GroupFooter };
    enum MergeFlag { MergedAbove = 1, MergedBelow = 2 };

    BandedModel(DataSetRows *rows, QObject *parent = nullptr);

    DataSetRows *rows() const { return m_rows; }
    void setColumns(const QList<ViewColumn *> &columns);
    const QList<ViewColumn *> &columns() const { return m_columns; }
    ViewColumn *columnAt(int column) const;
    int fieldOf(int column) const; // -1 when the column's field is absent

    // The dataset row behind an index, -1 for group and footer rows.
    virtual int dataRow(const QModelIndex &index) const = 0;
    virtual QModelIndex indexOfDataRow(int row, int column = 0) const = 0;
    virtual RowKind rowKind(const QModelIndex &index) const;
    virtual int level(const QModelIndex &index) const;
    virtual QString groupText(const QModelIndex &index) const;
    virtual QString groupFooterText(const QModelIndex &index, int column) const;

    // The roles of a data cell showing one field of one row with an editor;
    // shared with the vertical grid, whose cells are the same kind.
    static QVariant dataCell(const DataSetRows &rows, const EditorProperties &editor, int dataRow, int field, int role);

    QVariant storedValue(int dataRow, int column) const;
    QString displayText(int dataRow, int column) const;
    QVariant footerValue(int column) const;
    QString footerText(int column) const;

    bool isEditable() const { return m_editable; }
    void setEditable(bool on);
    bool immediatePost() const { return m_immediatePost; }
    void setImmediatePost(bool on) { m_immediatePost = on; }

    // Background of a cell; an invalid colour for the default look.
    std::function<QColor(int dataRow, int column)> cellColor;
    // Whether two neighbouring rows merge in a column that merges by callback.
    std::function<bool(int column, int rowA, int rowB)> mergeCompare;

    // Columns, fields or the arrangement changed: arrange again.
    void refresh();

    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    void valueCommitted(int column, int dataRow); // a user's edit reached the dataset
    void summariesChanged();

protected:
    // Arranges the rows again; called between beginResetModel and endResetModel.
    virtual void rebuild() = 0;
    // True when the arrangement cannot have changed with the values (plain
    // rows in dataset order, same count): cells are repainted without a reset.
    virtual bool canRefreshInPlace() const { return false; }
    // The rows the footer adds up; nullptr for all rows.
    virtual const std::vector<int> *countedRows() const { return nullptr; }
    // Forgets every computed summary.
    void invalidateSummaries();
    // Forgets the subclass's own summaries (group footers).
    virtual void invalidateGroupSummaries() {}

private:
    // A computed footer and what it counted for the row in edit, so that an
    // edit changes the total by its difference instead of a walk over all rows.
    struct Footer {
        std::optional<SummaryAccumulator> sum; // none until computed
        QVariant value;
        int rowCount = 0;       // rows when computed
        int editedRow = -1;     // the row whose pending values were counted, -1 for none
        QVariant editedValue;   // what was counted for it
    };

    void onRowsReset();
    void onRowChanged(int row);
    // Follows one row's new value in every computed footer; a footer that
    // cannot follow is forgotten.
    void followRow(int row, bool settled);
    void resolveFields();
    bool merges(const QModelIndex &a, const QModelIndex &b) const;

    DataSetRows *m_rows;
    QList<ViewColumn *> m_columns;
    std::vector<int> m_fields;
    bool m_editable = true;
    bool m_immediatePost = true;
    mutable std::vector<Footer> m_footers;
};

} // namespace kt::widgets
