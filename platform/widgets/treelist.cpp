/*
 * Remembers which tree nodes are open by their key text, so afterReset can reopen them, or open
 * everything, after the model resets. m_restoring is set during bulk and restoring calls, so the
 * expanded and collapsed signals those calls cause do not change the remembered set.
 */
#include "platform/widgets/treelist.h"

#include <QScopedValueRollback>
#include <QTreeView>

namespace kt::widgets {

TreeList::TreeList(QWidget *parent)
    : BandedView(parent)
    , m_treeModel(new TreeListModel(rows(), this))
{
    setModel(m_treeModel);
    view()->setRootIsDecorated(true);
    setGridLines(GridLines::Horizontal);
    connect(view(), &QTreeView::expanded, this, [this](const QModelIndex &index) {
        if (!m_restoring)
            m_expanded.insert(m_treeModel->keyText(m_treeModel->dataRow(index)));
    });
    connect(view(), &QTreeView::collapsed, this, [this](const QModelIndex &index) {
        if (m_restoring)
            return;
        m_expanded.remove(m_treeModel->keyText(m_treeModel->dataRow(index)));
        // Closing any node means the tree is no longer wholly expanded.
        m_allExpanded = false;
    });
}

void TreeList::setKeyField(const QString &field)
{
    m_treeModel->setKeyFields(field, parentField());
}

void TreeList::setParentField(const QString &field)
{
    m_treeModel->setKeyFields(keyField(), field);
}

void TreeList::expandAll()
{
    m_allExpanded = true;
    QScopedValueRollback guard(m_restoring, true);
    view()->expandAll();
    expansionChangedInBulk();
}

void TreeList::collapseAll()
{
    m_allExpanded = false;
    m_expanded.clear();
    QScopedValueRollback guard(m_restoring, true);
    view()->collapseAll();
    expansionChangedInBulk();
}

void TreeList::afterReset()
{
    QScopedValueRollback guard(m_restoring, true);
    if (m_allExpanded) {
        view()->expandAll();
        return;
    }
    const int n = rows()->rowCount();
    // Nodes are matched by key text, not by position, so a node reopens even if its row moved.
    for (int row = 0; row < n; ++row)
        if (m_expanded.contains(m_treeModel->keyText(row)))
            view()->expand(m_treeModel->indexOfDataRow(row, 0));
}

} // namespace kt::widgets
