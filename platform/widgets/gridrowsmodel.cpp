/*
 * Maps the dataset's rows to what a grid shows: either the rows unchanged, or a filtered and
 * sorted order in m_order, optionally cut into nested groups. Changing sort keys, group columns,
 * filters or footers leads to refresh. rebuild recomputes m_order, the reverse map m_position and
 * the group tree. Group ids are indexes into m_groups, and a model index's internal id is 0 for
 * top-level rows or its parent group's id plus 1. Only leaf groups hold data rows, each followed
 * by an optional footer row. Group summaries are computed per column on first use and cached.
 */
#include "platform/widgets/gridrowsmodel.h"
#include "platform/widgets/summary.h"

#include "platform/dataset/values.h"

#include <algorithm>
#include <numeric>

namespace kt::widgets {

namespace values = dataset::values;

GridRowsModel::GridRowsModel(DataSetRows *rows, QObject *parent)
    : BandedModel(rows, parent)
{
}

void GridRowsModel::setSortKeys(const std::vector<SortKey> &keys)
{
    m_sortKeys = keys;
    refresh();
}

void GridRowsModel::setGroupColumns(const std::vector<int> &columns)
{
    m_groupColumns = columns;
    refresh();
}

void GridRowsModel::setColumnFilter(int column, const QStringList &texts)
{
    // An empty list removes the column's filter; duplicate texts collapse in the set.
    if (texts.isEmpty())
        m_filters.remove(column);
    else
        m_filters.insert(column, QSet<QString>(texts.begin(), texts.end()));
    refresh();
}

QStringList GridRowsModel::columnFilter(int column) const
{
    const QSet<QString> texts = m_filters.value(column);
    // Sorted so the result does not depend on the set's order.
    QStringList list(texts.begin(), texts.end());
    list.sort();
    return list;
}

void GridRowsModel::setGroupFootersShown(bool on)
{
    if (m_groupFooters == on)
        return;
    m_groupFooters = on;
    refresh();
}

std::vector<QString> GridRowsModel::columnTexts(int column) const
{
    std::vector<QString> texts;
    const ViewColumn *c = columnAt(column);
    const int field = fieldOf(column);
    // A missing or unbound column yields one empty text per row, so lookups by row stay in range.
    if (!c || field < 0)
        return std::vector<QString>(size_t(rows()->rowCount()));
    const dataset::FieldType type = rows()->fieldType(field);
    const std::vector<QVariant> stored = rows()->columnValues(field);
    texts.reserve(stored.size());
    for (const QVariant &v : stored)
        texts.push_back(c->editor().displayText(type, v));
    return texts;
}

QStringList GridRowsModel::distinctTexts(int column, int limit) const
{
    QSet<QString> seen;
    for (const QString &t : columnTexts(column)) {
        seen.insert(t);
        // Stops once limit distinct texts are found, so a long column is cut at the first values
        // met in dataset order. Only then is the list sorted.
        if (seen.size() >= limit)
            break;
    }
    QStringList list(seen.begin(), seen.end());
    list.sort();
    return list;
}

bool GridRowsModel::canRefreshInPlace() const
{
    // Refreshing in place is allowed only when nothing is arranged and the row count matches the
    // one the last rebuild saw.
    return !m_arranged && rows()->rowCount() == m_identityCount;
}

const std::vector<int> *GridRowsModel::countedRows() const
{
    // Only a filter leaves rows out; sorting or grouping alone keeps every row, so no list is
    // returned then.
    return m_arranged && !m_filters.isEmpty() ? &m_order : nullptr;
}

void GridRowsModel::invalidateGroupSummaries()
{
    m_groupSums.clear();
}

void GridRowsModel::rebuild()
{
    const int n = rows()->rowCount();
    m_identityCount = n;
    m_order.clear();
    m_position.clear();
    m_leafOfRow.clear();
    m_groups.clear();
    m_topGroups.clear();
    std::vector<int> groupColumns;
    // Group columns without a field are dropped here, so group levels count only bound columns.
    for (int c : m_groupColumns)
        if (fieldOf(c) >= 0)
            groupColumns.push_back(c);
    // With nothing to arrange, the maps stay empty and the identity mapping in rowCount, dataRow
    // and indexOfDataRow applies.
    m_arranged = !m_sortKeys.empty() || !groupColumns.empty() || !m_filters.isEmpty();
    if (!m_arranged)
        return;

    // Filter by the texts the user picked from the columns' lists.
    std::vector<char> shown(size_t(n), 1);
    // A row stays only if its display text is in the picked set of every filtered column.
    for (auto it = m_filters.cbegin(); it != m_filters.cend(); ++it) {
        const std::vector<QString> texts = columnTexts(it.key());
        for (int r = 0; r < n; ++r)
            if (shown[size_t(r)] && !it.value().contains(texts[size_t(r)]))
                shown[size_t(r)] = 0;
    }
    for (int r = 0; r < n; ++r)
        if (shown[size_t(r)])
            m_order.push_back(r);

    // Sort: grouped columns first (groups in ascending order of their
    // values), then the sort keys; ties keep the dataset's order.
    struct Key {
        std::vector<QVariant> stored;
        std::vector<QString> texts; // lookups sort by what they show
        dataset::FieldType type;
        bool descending;
    };
    std::vector<Key> keys;
    const auto addKey = [&](int column, bool descending) {
        const int field = fieldOf(column);
        if (field < 0)
            return;
        Key k{{}, {}, rows()->fieldType(field), descending};
        // Lookup columns compare by their display texts; other columns compare by stored values
        // through compareStored.
        if (columnAt(column)->editor().kind == EditorKind::Lookup)
            k.texts = columnTexts(column);
        else
            k.stored = rows()->columnValues(field);
        keys.push_back(std::move(k));
    };
    // Group columns come first, so rows of one group end up next to each other. Each group column
    // takes its direction from a sort key on the same column: grouping by C with keys [D
    // descending, C descending] sorts by C descending, then D descending.
    for (int c : groupColumns) {
        bool descending = false;
        for (const SortKey &s : m_sortKeys)
            if (s.column == c)
                descending = s.descending;
        addKey(c, descending);
    }
    for (const SortKey &s : m_sortKeys)
        if (std::find(groupColumns.begin(), groupColumns.end(), s.column) == groupColumns.end())
            addKey(s.column, s.descending);
    if (!keys.empty()) {
        // The sort is stable, so rows with equal keys keep the filtered dataset order.
        std::stable_sort(m_order.begin(), m_order.end(), [&keys](int a, int b) {
            for (const Key &k : keys) {
                int c;
                if (!k.texts.empty())
                    c = QString::compare(k.texts[size_t(a)], k.texts[size_t(b)]);
                else
                    c = values::compareStored(k.type, k.stored[size_t(a)], k.stored[size_t(b)]);
                if (c != 0)
                    return k.descending ? c > 0 : c < 0;
            }
            return false;
        });
    }

    // Rows left out by the filter keep position -1.
    m_position.assign(size_t(n), -1);
    if (groupColumns.empty()) {
        // Ungrouped, a row's position is its index in m_order.
        for (size_t i = 0; i < m_order.size(); ++i)
            m_position[size_t(m_order[i])] = int(i);
        return;
    }
    m_leafOfRow.assign(size_t(n), -1);
    std::vector<std::vector<QString>> texts;
    for (int c : groupColumns)
        texts.push_back(columnTexts(c));
    m_builtGroupColumns = groupColumns;
    // Groups are built over the whole sorted order, starting at level 0 with no parent.
    groupRun(-1, 0, 0, m_order.size(), texts);
}

// Splits the range of m_order from first for count rows into runs of equal text at this level.
// Each run becomes a group and is either split again at the next level or, at the last level,
// filled with its rows. Ids are given in pre-order, so a parent's id is lower than its subgroups'.
// At a leaf, m_position holds a row's index within its group.
void GridRowsModel::groupRun(int parent, int level, size_t first, size_t count, const std::vector<std::vector<QString>> &texts)
{
    const std::vector<QString> &keyTexts = texts[size_t(level)];
    size_t i = first;
    const size_t end = first + count;
    while (i < end) {
        const QString &text = keyTexts[size_t(m_order[i])];
        size_t j = i + 1;
        // Runs are found only among adjacent rows, which relies on the sort in rebuild.
        while (j < end && keyTexts[size_t(m_order[j])] == text)
            ++j;
        Group g;
        g.parent = parent;
        g.level = level;
        g.column = m_builtGroupColumns[size_t(level)];
        g.text = text;
        g.first = i;
        g.count = j - i;
        const int id = int(m_groups.size());
        // rowInParent is the group's row under its parent, which parent() reads back.
        std::vector<int> &siblings = parent < 0 ? m_topGroups : m_groups[size_t(parent)].subgroups;
        g.rowInParent = int(siblings.size());
        siblings.push_back(id);
        m_groups.push_back(std::move(g));
        if (level + 1 < int(texts.size())) {
            groupRun(id, level + 1, i, j - i, texts);
        } else {
            // Fetched again from m_groups because g was moved into the vector.
            Group &leaf = m_groups[size_t(id)];
            for (size_t k = i; k < j; ++k) {
                const int row = m_order[k];
                m_leafOfRow[size_t(row)] = id;
                m_position[size_t(row)] = int(leaf.rows.size());
                leaf.rows.push_back(row);
            }
        }
        i = j;
    }
}

int GridRowsModel::groupIdOf(const QModelIndex &groupRow) const
{
    const quintptr id = groupRow.internalId();
    // The index's internal id names the list its row belongs to: 0 means the top groups, otherwise
    // the subgroups of group id - 1. An out-of-range row gives -1.
    const std::vector<int> &list = id == 0 ? m_topGroups : m_groups[size_t(id - 1)].subgroups;
    return groupRow.row() >= 0 && groupRow.row() < int(list.size()) ? list[size_t(groupRow.row())] : -1;
}

const GridRowsModel::Group *GridRowsModel::parentGroupOf(const QModelIndex &index) const
{
    const quintptr id = index.internalId();
    return id == 0 ? nullptr : &m_groups[size_t(id - 1)];
}

QModelIndex GridRowsModel::index(int row, int column, const QModelIndex &parent) const
{
    if (row < 0 || column < 0 || column >= columnCount() || row >= rowCount(parent))
        return QModelIndex();
    if (!parent.isValid())
        return createIndex(row, column, quintptr(0));
    // A child's internal id is its parent group's id plus 1.
    return createIndex(row, column, quintptr(groupIdOf(parent) + 1));
}

QModelIndex GridRowsModel::parent(const QModelIndex &child) const
{
    const Group *g = child.isValid() ? parentGroupOf(child) : nullptr;
    if (!g)
        return QModelIndex();
    // The parent index carries its own parent's id plus 1, which is 0 for a top group.
    return createIndex(g->rowInParent, 0, quintptr(g->parent + 1));
}

int GridRowsModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid()) {
        if (!m_groups.empty())
            return int(m_topGroups.size());
        // Ungrouped, the root holds every shown row, leaving filtered rows out when arranged.
        return m_arranged ? int(m_order.size()) : m_identityCount;
    }
    if (parent.column() != 0 || rowKind(parent) != RowKind::Group)
        return 0;
    const Group &g = m_groups[size_t(groupIdOf(parent))];
    const int footer = m_groupFooters ? 1 : 0;
    // A group holds its subgroups, or for a leaf its rows, plus one footer row when footers are
    // shown: a leaf with 5 rows then has 6 children.
    return int(g.subgroups.empty() ? g.rows.size() : g.subgroups.size()) + footer;
}

BandedModel::RowKind GridRowsModel::rowKind(const QModelIndex &index) const
{
    // Without groups, every valid index is a data row.
    if (m_groups.empty() || !index.isValid())
        return RowKind::Data;
    const Group *g = parentGroupOf(index);
    if (!g)
        return RowKind::Group;
    if (!g->subgroups.empty())
        return index.row() < int(g->subgroups.size()) ? RowKind::Group : RowKind::GroupFooter;
    // Rows past the group's children are its footer.
    return index.row() < int(g->rows.size()) ? RowKind::Data : RowKind::GroupFooter;
}

int GridRowsModel::level(const QModelIndex &index) const
{
    const Group *g = index.isValid() ? parentGroupOf(index) : nullptr;
    // Top groups are level 0; rows inside a group sit one level below it.
    return g ? g->level + 1 : 0;
}

int GridRowsModel::dataRow(const QModelIndex &index) const
{
    if (!index.isValid() || rowKind(index) != RowKind::Data)
        return -1;
    // When groups exist, data rows live only inside leaf groups, so the parent group here is never
    // null.
    if (!m_groups.empty())
        return parentGroupOf(index)->rows[size_t(index.row())];
    if (m_arranged)
        return index.row() < int(m_order.size()) ? m_order[size_t(index.row())] : -1;
    return index.row() < m_identityCount ? index.row() : -1;
}

QModelIndex GridRowsModel::indexOfDataRow(int row, int column) const
{
    if (row < 0 || column < 0 || column >= columnCount())
        return QModelIndex();
    // Unarranged, a data row and its view row are the same number.
    if (!m_arranged)
        return row < m_identityCount ? createIndex(row, column, quintptr(0)) : QModelIndex();
    if (row >= int(m_position.size()) || m_position[size_t(row)] < 0)
        return QModelIndex();
    if (m_groups.empty())
        return createIndex(m_position[size_t(row)], column, quintptr(0));
    // Grouped, the row's position is within its leaf group, whose id plus 1 becomes the index's
    // internal id.
    return createIndex(m_position[size_t(row)], column, quintptr(m_leafOfRow[size_t(row)] + 1));
}

QString GridRowsModel::groupText(const QModelIndex &index) const
{
    if (rowKind(index) != RowKind::Group)
        return QString();
    const Group &g = m_groups[size_t(groupIdOf(index))];
    const ViewColumn *c = columnAt(g.column);
    // Reads like "City : Paris (12)": the caption, the group text, and the number of rows in the
    // group and all its subgroups.
    return QStringLiteral("%1 : %2 (%3)").arg(c ? c->caption() : QString(), g.text).arg(g.count);
}

QString GridRowsModel::groupPath(const QModelIndex &index) const
{
    QStringList parts;
    for (QModelIndex i = index; i.isValid(); i = i.parent())
        if (rowKind(i) == RowKind::Group)
            parts.prepend(m_groups[size_t(groupIdOf(i))].text);
    // Holds the texts of the group and its ancestor groups, outermost first, joined with a fixed
    // separator. The result stays the same across rebuilds as long as those texts match.
    return parts.join(QChar(0x1F));
}

const std::vector<QVariant> &GridRowsModel::groupSummaries(int column) const
{
    auto it = m_groupSums.find(column);
    if (it != m_groupSums.end())
        return it.value();
    // One slot per group; every slot stays invalid when the column has no field or no group
    // summary.
    std::vector<QVariant> sums(m_groups.size());
    const ViewColumn *c = columnAt(column);
    const int field = fieldOf(column);
    if (c && field >= 0 && c->groupSummary() != SummaryKind::None) {
        const std::vector<QVariant> all = rows()->columnValues(field);
        const dataset::FieldType type = rows()->fieldType(field);
        for (size_t g = 0; g < m_groups.size(); ++g) {
            SummaryAccumulator acc(c->groupSummary(), type);
            // first and count span the group's rows in m_order, so an outer group's summary covers
            // all its subgroups' rows.
            for (size_t k = m_groups[g].first; k < m_groups[g].first + m_groups[g].count; ++k)
                acc.add(all[size_t(m_order[k])]);
            sums[g] = acc.result();
        }
    }
    // Cached until invalidateGroupSummaries clears the map.
    return m_groupSums.insert(column, std::move(sums)).value();
}

QString GridRowsModel::groupFooterText(const QModelIndex &index, int column) const
{
    const Group *parent = rowKind(index) == RowKind::GroupFooter ? parentGroupOf(index) : nullptr;
    const ViewColumn *c = columnAt(column);
    if (!parent || !c || fieldOf(column) < 0)
        return QString();
    // The group id is the parent group's offset within m_groups.
    const int id = int(parent - m_groups.data());
    return summaryText(*c, c->groupSummary(), rows()->fieldType(fieldOf(column)), groupSummaries(column)[size_t(id)]);
}

std::vector<int> GridRowsModel::shownDataRows() const
{
    if (!m_arranged) {
        // Unarranged, every dataset row is shown in dataset order.
        std::vector<int> all(static_cast<size_t>(m_identityCount));
        std::iota(all.begin(), all.end(), 0);
        return all;
    }
    return m_order;
}

} // namespace kt::widgets
