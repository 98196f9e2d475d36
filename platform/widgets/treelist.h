#pragma once

#include "platform/widgets/bandedview.h"
#include "platform/widgets/treelistmodel.h"

#include <QSet>

namespace kt::widgets {

// A data-bound tree list: the dataset's rows as a tree over a key field and
// a parent field, with bands, columns and a footer with sums and counts.
// Opened nodes stay open when the rows are arranged anew.
class TreeList : public BandedView {
    Q_OBJECT
    Q_PROPERTY(QString keyField READ keyField WRITE setKeyField)
    Q_PROPERTY(QString parentField READ parentField WRITE setParentField)
    Q_PROPERTY(bool expand READ allExpanded WRITE setAllExpanded)
public:
    explicit TreeList(QWidget *parent = nullptr);

    QString keyField() const { return m_treeModel->keyField(); }
    void setKeyField(const QString &field);
    QString parentField() const { return m_treeModel->parentField(); }
    void setParentField(const QString &field);
    TreeListModel *treeModel() const { return m_treeModel; }

    void expandAll();
    void collapseAll();
    bool allExpanded() const { return m_allExpanded; }
    void setAllExpanded(bool on) { on ? expandAll() : collapseAll(); }

protected:
    void afterReset() override;

private:
    TreeListModel *m_treeModel;
    QSet<QString> m_expanded; // keys of open nodes
    bool m_allExpanded = true;
    bool m_restoring = false;
};

} // namespace kt::widgets
