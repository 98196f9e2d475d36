#pragma once

#include "platform/widgets/bandedmodel.h"

namespace kt::widgets {

// The rows of a tree list: each row hangs under the row whose key field
// equals its parent field; rows whose parent is null, missing or themselves
// are roots, and a loop of parents is cut at its first row. Children keep the
// dataset's order.
class TreeListModel : public BandedModel {
    Q_OBJECT
public:
    explicit TreeListModel(DataSetRows *rows, QObject *parent = nullptr);

    void setKeyFields(const QString &keyField, const QString &parentField);
    QString keyField() const { return m_keyField; }
    QString parentField() const { return m_parentField; }
    // The key of a row as text: remembers expansion across resets.
    QString keyText(int dataRow) const;

    int dataRow(const QModelIndex &index) const override;
    QModelIndex indexOfDataRow(int row, int column = 0) const override;
    int level(const QModelIndex &index) const override;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;

protected:
    void rebuild() override;
    bool canRefreshInPlace() const override;

private:
    std::vector<QString> texts(const QString &field) const;

    QString m_keyField;
    QString m_parentField;
    std::vector<QString> m_keys;      // per row, as last arranged
    std::vector<QString> m_parents;
    std::vector<int> m_parentOf;      // row -> parent row or -1
    std::vector<int> m_position;      // row -> place among its siblings
    std::vector<int> m_depth;
    std::vector<std::vector<int>> m_children;
    std::vector<int> m_roots;
};

} // namespace kt::widgets
