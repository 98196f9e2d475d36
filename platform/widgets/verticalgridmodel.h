#pragma once

#include "platform/widgets/datasetrows.h"
#include "platform/widgets/editorproperties.h"

#include <QAbstractItemModel>
#include <QObject>

namespace kt::widgets {

// A row of a vertical grid: a category row (a caption over the rows under
// it) or an editor row showing one field of the record(s).
class VerticalGridRow : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString caption READ caption WRITE setCaption)
    Q_PROPERTY(QString dataField READ dataField WRITE setDataField)
    Q_PROPERTY(bool visible READ isVisible WRITE setVisible)
    Q_PROPERTY(bool editing READ editing WRITE setEditing)
    Q_PROPERTY(bool enabled READ editing WRITE setEditing)
    Q_PROPERTY(bool required READ required WRITE setRequired)
    Q_PROPERTY(QString identity READ identity WRITE setIdentity)
    Q_PROPERTY(QString editFormat READ displayFormat WRITE setDisplayFormat)
    Q_PROPERTY(QString currencyFormat READ displayFormat WRITE setDisplayFormat)
    Q_PROPERTY(QString text READ text)
    Q_PROPERTY(int tag MEMBER m_tag)
public:
    VerticalGridRow(bool category, QObject *parent = nullptr) : QObject(parent), m_category(category) {}

    bool isCategory() const { return m_category; }
    VerticalGridRow *categoryRow() const { return m_under; }
    void setCategoryRow(VerticalGridRow *category) { m_under = category; }

    QString caption() const { return m_caption; }
    void setCaption(const QString &caption);
    QString dataField() const { return m_dataField; }
    void setDataField(const QString &field);
    bool isVisible() const { return m_visible; }
    void setVisible(bool on);
    bool editing() const { return m_editing; }
    void setEditing(bool on);
    bool required() const { return m_required; }
    void setRequired(bool on);
    const EditorProperties &editor() const { return m_editor; }
    void setEditor(const EditorProperties &editor);
    QString identity() const { return m_editor.identity(); }
    void setIdentity(const QString &caption) { m_editor.setIdentity(caption); }
    QString displayFormat() const { return m_editor.displayFormat; }
    void setDisplayFormat(const QString &format);
    int tag() const { return m_tag; }
    // What the row shows for the cursor's record (the row must belong to a VerticalGrid).
    QString text() const;

signals:
    void changed();

private:
    friend class VerticalGrid;
    bool m_category;
    VerticalGridRow *m_under = nullptr;
    QString m_caption;
    QString m_dataField;
    bool m_visible = true;
    bool m_editing = true;
    bool m_required = false;
    EditorProperties m_editor;
    int m_tag = 0;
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
