/*
 * Arranges a dataset's rows into a tree from two text columns. rebuild works out each data row's
 * parent, its place among its siblings and its depth. The index methods serve the view straight
 * from those vectors and store the data row plus one as each index's internal id.
 * canRefreshInPlace lets the base model keep the arrangement when neither the key texts nor the
 * parent texts changed.
 */
#include "platform/widgets/treelistmodel.h"

#include "platform/dataset/values.h"

#include <QHash>

namespace kt::widgets {

TreeListModel::TreeListModel(DataSetRows *rows, QObject *parent)
    : BandedModel(rows, parent)
{
}

void TreeListModel::setKeyFields(const QString &keyField, const QString &parentField)
{
    m_keyField = keyField;
    m_parentField = parentField;
    refresh();
}

std::vector<QString> TreeListModel::texts(const QString &field) const
{
    std::vector<QString> out;
    const int f = rows()->fieldIndex(field);
    if (f < 0)
        return std::vector<QString>(size_t(rows()->rowCount()));
    const dataset::FieldType type = rows()->fieldType(f);
    for (const QVariant &v : rows()->columnValues(f))
        out.push_back(dataset::values::toText(type, v));
    return out;
}

QString TreeListModel::keyText(int dataRow) const
{
    return dataRow >= 0 && dataRow < int(m_keys.size()) ? m_keys[size_t(dataRow)] : QString();
}

bool TreeListModel::canRefreshInPlace() const
{
    // Only a change of keys or parents moves nodes.
    return texts(m_keyField) == m_keys && texts(m_parentField) == m_parents;
}

void TreeListModel::rebuild()
{
    m_keys = texts(m_keyField);
    m_parents = texts(m_parentField);
    const int n = int(m_keys.size());
    m_parentOf.assign(size_t(n), -1);
    m_position.assign(size_t(n), 0);
    m_depth.assign(size_t(n), 0);
    m_children.assign(size_t(n), {});
    m_roots.clear();

    QHash<QString, int> byKey;
    for (int r = n - 1; r >= 0; --r)
        if (!m_keys[size_t(r)].isEmpty())
            byKey.insert(m_keys[size_t(r)], r); // the first row with a key wins
    for (int r = 0; r < n; ++r) {
        const QString &p = m_parents[size_t(r)];
        const int parent = p.isEmpty() ? -1 : byKey.value(p, -1);
        m_parentOf[size_t(r)] = parent == r ? -1 : parent;
    }
    // Cut loops: a row whose chain of parents comes back to it becomes a root.
    std::vector<char> state(size_t(n), 0); // 0 unknown, 1 on the current walk, 2 reaches a root
    for (int r = 0; r < n; ++r) {
        std::vector<int> walk;
        int at = r;
        // Rows marked 2 are already known to reach a root, so each row is walked at most once over
        // the whole loop. For example, when rows 0 and 1 name each other, the walk from 0 visits 0
        // and 1, meets 0 again, and makes 0 a root with 1 under it.
        while (at >= 0 && state[size_t(at)] == 0) {
            state[size_t(at)] = 1;
            walk.push_back(at);
            at = m_parentOf[size_t(at)];
        }
        if (at >= 0 && state[size_t(at)] == 1)
            m_parentOf[size_t(at)] = -1; // back at a row of this walk: a loop
        for (int w : walk)
            state[size_t(w)] = 2;
    }
    for (int r = 0; r < n; ++r) {
        // m_position records each row's index within its sibling list, which index and parent use
        // as the model row.
        std::vector<int> &siblings = m_parentOf[size_t(r)] < 0 ? m_roots : m_children[size_t(m_parentOf[size_t(r)])];
        m_position[size_t(r)] = int(siblings.size());
        siblings.push_back(r);
    }
    for (int r = 0; r < n; ++r) {
        int depth = 0;
        // Loops were cut above, so every chain of parents ends at a root.
        for (int p = m_parentOf[size_t(r)]; p >= 0; p = m_parentOf[size_t(p)])
            ++depth;
        m_depth[size_t(r)] = depth;
    }
}

int TreeListModel::dataRow(const QModelIndex &index) const
{
    return index.isValid() ? int(index.internalId()) - 1 : -1;
}

QModelIndex TreeListModel::indexOfDataRow(int row, int column) const
{
    if (row < 0 || row >= int(m_position.size()) || column < 0 || column >= columnCount())
        return QModelIndex();
    // The model row is the row's place among its siblings; the internal id is the data row plus
    // one, which dataRow undoes.
    return createIndex(m_position[size_t(row)], column, quintptr(row + 1));
}

int TreeListModel::level(const QModelIndex &index) const
{
    const int row = dataRow(index);
    return row >= 0 ? m_depth[size_t(row)] : 0;
}

QModelIndex TreeListModel::index(int row, int column, const QModelIndex &parent) const
{
    // Only column 0 has children, as in a usual tree model.
    if (column < 0 || column >= columnCount() || (parent.isValid() && parent.column() != 0))
        return QModelIndex();
    const std::vector<int> &list = parent.isValid() ? m_children[size_t(dataRow(parent))] : m_roots;
    if (row < 0 || row >= int(list.size()))
        return QModelIndex();
    return createIndex(row, column, quintptr(list[size_t(row)] + 1));
}

QModelIndex TreeListModel::parent(const QModelIndex &child) const
{
    const int row = dataRow(child);
    const int parent = row >= 0 ? m_parentOf[size_t(row)] : -1;
    // A parent index is built in column 0 at the parent's place among its own siblings.
    return parent < 0 ? QModelIndex() : createIndex(m_position[size_t(parent)], 0, quintptr(parent + 1));
}

int TreeListModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return int(m_roots.size());
    if (parent.column() != 0)
        return 0;
    return int(m_children[size_t(dataRow(parent))].size());
}

bool TreeListModel::hasChildren(const QModelIndex &parent) const
{
    return rowCount(parent) > 0;
}

} // namespace kt::widgets
