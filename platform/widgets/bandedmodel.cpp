/*
 * Presents DataSetRows as an item model whose columns are ViewColumns, each resolved to a dataset
 * field index on every reset. Here every row is a data row whose level is the number of its
 * parents; cell roles go through dataCell, merge flags compare neighbours' display text, and
 * footers keep one accumulator per column that follows single-row edits instead of walking the
 * column again. onRowsReset and onRowChanged choose between resetting the whole model and marking
 * a narrow run of rows as changed.
 */
#include "platform/widgets/bandedmodel.h"

#include "platform/dataset/values.h"

namespace kt::widgets {

namespace values = dataset::values;

BandedModel::BandedModel(DataSetRows *rows, QObject *parent)
    : QAbstractItemModel(parent)
    , m_rows(rows)
{
    // Dataset changes reach the model only through these two signals; column changes come through
    // setColumns.
    connect(rows, &DataSetRows::rowsReset, this, &BandedModel::onRowsReset);
    connect(rows, &DataSetRows::rowChanged, this, &BandedModel::onRowChanged);
}

void BandedModel::setColumns(const QList<ViewColumn *> &columns)
{
    m_columns = columns;
    refresh();
}

ViewColumn *BandedModel::columnAt(int column) const
{
    return column >= 0 && column < m_columns.size() ? m_columns.at(column) : nullptr;
}

int BandedModel::fieldOf(int column) const
{
    // -1 means the column has no field; callers test for a negative field.
    return column >= 0 && column < int(m_fields.size()) ? m_fields[size_t(column)] : -1;
}

void BandedModel::resolveFields()
{
    m_fields.clear();
    for (const ViewColumn *c : m_columns)
        m_fields.push_back(m_rows->fieldIndex(c->dataField()));
}

BandedModel::RowKind BandedModel::rowKind(const QModelIndex &) const
{
    return RowKind::Data;
}

int BandedModel::level(const QModelIndex &index) const
{
    int depth = 0;
    for (QModelIndex p = index.parent(); p.isValid(); p = p.parent())
        ++depth;
    return depth;
}

QString BandedModel::groupText(const QModelIndex &) const
{
    return QString();
}

QString BandedModel::groupFooterText(const QModelIndex &, int) const
{
    return QString();
}

void BandedModel::setEditable(bool on)
{
    if (m_editable == on)
        return;
    m_editable = on;
    // Editability is reported through flags(), so every cell is marked changed for views to ask
    // again.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void BandedModel::refresh()
{
    beginResetModel();
    // Fields are resolved and footers dropped before rebuild, so the rebuilt rows and later footer
    // reads see the new columns.
    resolveFields();
    invalidateSummaries();
    rebuild();
    endResetModel();
    // Emitted after endResetModel, so listeners read footers from the finished model.
    emit summariesChanged();
}

void BandedModel::onRowsReset()
{
    resolveFields();
    // When only the current row was settled, the footers follow that one row's change instead of
    // being summed again.
    if (m_rows->onlyCurrentRowSettled()) {
        followRow(m_rows->currentRow(), true);
        invalidateGroupSummaries();
    } else {
        invalidateSummaries();
    }
    if (canRefreshInPlace()) {
        const int n = rowCount();
        // Telling the view that every row changed made it measure every row:
        // a settled edit names the rows it touched, with merged neighbours.
        const auto [first, last] = m_rows->onlyCurrentRowSettled() ? m_rows->settledRows() : std::pair(0, n - 1);
        // Widened by one row on each side for merged neighbours and clamped: settled rows 5 to 5
        // out of 10 refresh rows 4 to 6; with no rows, from is 0 and to is -1, so nothing is
        // emitted.
        const int from = std::max(0, first - 1), to = std::min(n - 1, last + 1);
        if (from <= to && columnCount() > 0)
            emit dataChanged(index(from, 0), index(to, columnCount() - 1));
        emit summariesChanged();
        return;
    }
    beginResetModel();
    rebuild();
    endResetModel();
    emit summariesChanged();
}

void BandedModel::onRowChanged(int row)
{
    // Not settled: the footer remembers the value it counted for this row while the edit is
    // pending.
    followRow(row, false);
    invalidateGroupSummaries();
    const QModelIndex first = indexOfDataRow(row, 0);
    if (first.isValid() && columnCount() > 0) {
        // Merged neighbours may split or join.
        const int from = std::max(0, first.row() - 1);
        // Counted within the row's own parent, so the widened run never crosses into another
        // group.
        const int to = std::min(rowCount(first.parent()) - 1, first.row() + 1);
        emit dataChanged(index(from, 0, first.parent()), index(to, columnCount() - 1, first.parent()));
    }
    emit summariesChanged();
}

void BandedModel::invalidateSummaries()
{
    // A Footer without an accumulator is summed again on its next read.
    m_footers.assign(size_t(m_columns.size()), Footer());
    invalidateGroupSummaries();
}

// A walk over 100 000 rows for every edit made a footer cost as much as the
// whole column; a row's difference costs one read per summed column.
void BandedModel::followRow(int row, bool settled)
{
    // With counted rows (a grid filter) a footer cannot follow a row, because the filter may take
    // it in or out; such footers are dropped.
    const bool countsAll = countedRows() == nullptr; // a grid filter may take the row in or out
    for (size_t column = 0; column < m_footers.size(); ++column) {
        Footer &footer = m_footers[column];
        if (!footer.sum)
            continue;
        const int field = fieldOf(int(column));
        // A row count different from the one at summing means rows came or went, and the footer is
        // summed again.
        bool followed = countsAll && field >= 0 && row >= 0 && m_rows->rowCount() == footer.rowCount;
        if (followed) {
            // Away from the row in edit every row was counted as the dataset holds it.
            const bool counted = footer.editedRow == row || (settled && footer.editedRow >= 0);
            const QVariant before = counted ? footer.editedValue : m_rows->postedValue(row, field);
            const QVariant after = m_rows->storedValue(row, field);
            // When another row is under edit, the value counted for this row is not known, so the
            // footer is dropped; so it is when replace refuses the swap. For a sum of 100 with row
            // 3 posted at 10 and edited to 15, the result becomes 105 and 15 is remembered; a next
            // edit to 12 replaces 15, giving 102.
            followed = (counted || footer.editedRow < 0) && footer.sum->replace(before, after);
            // After a settle the posted value equals the stored one, so no edit is remembered.
            footer.editedRow = settled ? -1 : row;
            footer.editedValue = settled ? QVariant() : after;
        }
        if (followed)
            footer.value = footer.sum->result();
        else
            footer = Footer();
    }
}

QVariant BandedModel::storedValue(int dataRow, int column) const
{
    return m_rows->storedValue(dataRow, fieldOf(column));
}

QVariant BandedModel::dataCell(const DataSetRows &rows, const EditorProperties &editor, int dataRow, int field, int role)
{
    const dataset::FieldType type = rows.fieldType(field);
    switch (role) {
    case Qt::DisplayRole: return field < 0 ? QString() : editor.displayText(type, rows.storedValue(dataRow, field));
    case Qt::EditRole: return field < 0 ? QVariant() : values::toPublic(type, rows.storedValue(dataRow, field));
    case StoredValueRole: return rows.storedValue(dataRow, field);
    case FieldTypeRole: return int(type);
    // The editor travels as its address, so a receiver casts it back and may use it only while the
    // column's editor exists.
    case EditorRole: return QVariant::fromValue(quintptr(&editor));
    case DataRowRole: return dataRow;
    case Qt::TextAlignmentRole: return int(editor.alignment);
    default: return QVariant();
    }
}

QString BandedModel::displayText(int dataRow, int column) const
{
    const ViewColumn *c = columnAt(column);
    const int field = fieldOf(column);
    if (!c || field < 0)
        return QString();
    return c->editor().displayText(m_rows->fieldType(field), m_rows->storedValue(dataRow, field));
}

QVariant BandedModel::footerValue(int column) const
{
    const ViewColumn *c = columnAt(column);
    const int field = fieldOf(column);
    if (!c || field < 0 || c->footerSummary() == SummaryKind::None)
        return QVariant();
    // After setColumns the footer array may have the wrong size; it is rebuilt first, from this
    // const method through const_cast.
    if (m_footers.size() != size_t(m_columns.size()))
        const_cast<BandedModel *>(this)->invalidateSummaries();
    Footer &footer = m_footers[size_t(column)];
    if (!footer.sum) {
        SummaryAccumulator sum(c->footerSummary(), m_rows->fieldType(field));
        // Under a filter the whole column is copied and only the listed rows are summed; indices
        // outside the column are skipped.
        if (const std::vector<int> *counted = countedRows()) {
            const std::vector<QVariant> all = m_rows->columnValues(field);
            for (int r : *counted)
                if (r >= 0 && r < int(all.size()))
                    sum.add(all[size_t(r)]);
        } else {
            // Added up during the walk: no copy of the whole column is made for a sum.
            m_rows->visitColumn(field, [&](const QVariant &v) { sum.add(v); });
        }
        footer.value = sum.result();
        footer.sum = sum;
        footer.rowCount = m_rows->rowCount();
        // Records the row under edit and its unposted value, so followRow knows the accumulator
        // already counted that value.
        footer.editedRow = m_rows->isEditing() ? m_rows->currentRow() : -1;
        footer.editedValue = footer.editedRow >= 0 ? m_rows->storedValue(footer.editedRow, field) : QVariant();
    }
    return footer.value;
}

QString BandedModel::footerText(int column) const
{
    const ViewColumn *c = columnAt(column);
    const int field = fieldOf(column);
    if (!c || field < 0)
        return QString();
    return summaryText(*c, c->footerSummary(), m_rows->fieldType(field), footerValue(column));
}

int BandedModel::columnCount(const QModelIndex &) const
{
    return int(m_columns.size());
}

bool BandedModel::merges(const QModelIndex &a, const QModelIndex &b) const
{
    if (!a.isValid() || !b.isValid() || rowKind(a) != RowKind::Data || rowKind(b) != RowKind::Data)
        return false;
    const int column = a.column();
    const ViewColumn *c = columnAt(column);
    const int rowA = dataRow(a), rowB = dataRow(b);
    // Columns that merge by callback use mergeCompare when one is set; otherwise equal, non-empty
    // display text merges, so blank cells stay apart.
    if (c->mergingByCallback() && mergeCompare)
        return mergeCompare(column, rowA, rowB);
    const QString text = displayText(rowA, column);
    return !text.isEmpty() && text == displayText(rowB, column);
}

QVariant BandedModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const RowKind kind = rowKind(index);
    if (role == RowKindRole)
        return int(kind);
    if (role == LevelRole)
        return level(index);
    if (kind == RowKind::Group)
        return role == Qt::DisplayRole && index.column() == 0 ? QVariant(groupText(index)) : QVariant();
    if (kind == RowKind::GroupFooter)
        return role == Qt::DisplayRole ? QVariant(groupFooterText(index, index.column())) : QVariant();

    const int row = dataRow(index);
    const int column = index.column();
    const ViewColumn *c = columnAt(column);
    if (!c)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
    case StoredValueRole:
    case FieldTypeRole:
    case EditorRole:
    case DataRowRole:
    case Qt::TextAlignmentRole:
        return dataCell(*m_rows, c->editor(), row, fieldOf(column), role);
    case Qt::BackgroundRole: {
        // The callback's colour wins over the column's colour; with neither, no background is
        // given.
        QColor color = cellColor ? cellColor(row, column) : QColor();
        if (!color.isValid())
            color = c->color();
        return color.isValid() ? QVariant(color) : QVariant();
    }
    case MergeRole: {
        if (!c->merging())
            return 0;
        int flags = 0;
        if (index.row() > 0 && merges(index, index.sibling(index.row() - 1, column)))
            flags |= MergedAbove;
        // No bounds test is needed below: past the last row the sibling is invalid, and merges
        // rejects it.
        if (merges(index, index.sibling(index.row() + 1, column)))
            flags |= MergedBelow;
        return flags;
    }
    default:
        return QVariant();
    }
}

bool BandedModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || rowKind(index) != RowKind::Data || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const int row = dataRow(index);
    // Posting is immediate when the model or the column's editor asks for it; otherwise the
    // dataset holds the value until it is posted.
    const bool post = m_immediatePost || columnAt(index.column())->editor().immediatePost;
    const DataSetRows::Write result = m_rows->write(row, fieldOf(index.column()), value, post);
    if (result == DataSetRows::Write::Refused)
        return false;
    // Unchanged counts as success but emits no valueCommitted.
    if (result == DataSetRows::Write::Unchanged)
        return true;
    emit valueCommitted(index.column(), row);
    return true;
}

Qt::ItemFlags BandedModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (rowKind(index) != RowKind::Data)
        return Qt::ItemIsEnabled;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const ViewColumn *c = columnAt(index.column());
    const dataset::TField *field = m_rows->field(fieldOf(index.column()));
    // Editable only when the model is editable, the column allows editing, its field exists and is
    // not read-only, and its editor is not a progress bar.
    if (m_editable && c && c->editing() && field && !field->readOnly() && c->editor().kind != EditorKind::ProgressBar)
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant BandedModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only horizontal display captions are given; the vertical header gets nothing.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    const ViewColumn *c = columnAt(section);
    return c ? QVariant(c->caption()) : QVariant();
}

} // namespace kt::widgets
