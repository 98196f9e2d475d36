#pragma once

#include "platform/widgets/datasetrows.h"
#include "platform/widgets/bounditem.h"

#include <QAbstractItemModel>
#include <QObject>

namespace kt::widgets {

// A row of a vertical grid: a category row (a caption over the rows under
// it) or an editor row showing one field of the record(s).
class VerticalGridRow : public BoundItem {
    Q_OBJECT
    Q_PROPERTY(QString text READ text)
public:
    VerticalGridRow(bool category, QObject *parent = nullptr) : BoundItem(parent), m_category(category) {}

    bool isCategory() const { return m_category; }
    VerticalGridRow *categoryRow() const { return m_under; }
    void setCategoryRow(VerticalGridRow *category) { m_under = category; }
    // What the row shows for the cursor's record (the row must belong to a VerticalGrid).
    QString text() const;

private:
    friend class VerticalGrid;
    bool m_category;
    VerticalGridRow *m_under = nullptr;
};

// The items of a vertical grid: its rows down, the record(s) across. Column
// 0 holds the row captions; in the one-record layout column 1 is the
// cursor's record, in the multi-record layout column k is row k - 1.
class VerticalGridModel : public QAbstractItemModel {
    Q_OBJECT
public:
    VerticalGridModel(DataSetRows *rows, QObject *parent = nullptr);

    void setRows(const QList<VerticalGridRow *> &rows);
    const QList<VerticalGridRow *> &gridRows() const { return m_gridRows; }
    bool multiRecord() const { return m_multi; }
    void setMultiRecord(bool on);
    bool isEditable() const { return m_editable; }
    void setEditable(bool on);
    bool immediatePost() const { return m_immediatePost; }
    void setImmediatePost(bool on) { m_immediatePost = on; }
    QColor captionColor;
    QColor requiredColor;

    VerticalGridRow *rowAt(const QModelIndex &index) const;
    QModelIndex indexOfRow(const VerticalGridRow *row, int column = 0) const;
    int dataRowOfColumn(int column) const; // -1 for the caption column
    int columnOfDataRow(int dataRow) const;
    QString displayText(const VerticalGridRow *row, int dataRow) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

signals:
    void valueCommitted(kt::widgets::VerticalGridRow *row, int dataRow);

private:
    void onRowsReset();
    void onValuesChanged();
    QList<VerticalGridRow *> childrenOf(const VerticalGridRow *category) const;
    int fieldOf(const VerticalGridRow *row) const;

    DataSetRows *m_rows;
    QList<VerticalGridRow *> m_gridRows;
    QList<VerticalGridRow *> m_top;
    bool m_multi = false;
    bool m_editable = true;
    bool m_immediatePost = false;
    int m_columns = 2;
};

} // namespace kt::widgets
