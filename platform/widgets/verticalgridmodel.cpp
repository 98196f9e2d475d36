/*
 * Presents the grid's VerticalGridRow list as a two-level tree. Top-level items are rows with no
 * category, and a category's children are the rows naming it, in list order. An index's internal
 * id is 0 at top level, or one more than its parent category's position in m_gridRows. Column 0
 * carries captions. The other columns map to data rows of DataSetRows: the cursor's row in the
 * one-record layout, or column k to row k - 1 in the multi-record layout. Reading goes through
 * BandedModel::dataCell and writing through DataSetRows::write.
 */
#include "platform/widgets/verticalgridmodel.h"
#include "platform/widgets/bandedmodel.h"


namespace kt::widgets {

VerticalGridModel::VerticalGridModel(DataSetRows *rows, QObject *parent)
    : QAbstractItemModel(parent)
    , m_rows(rows)
{
    connect(rows, &DataSetRows::rowsReset, this, &VerticalGridModel::onRowsReset);
    connect(rows, &DataSetRows::rowChanged, this, &VerticalGridModel::onValuesChanged);
    // Only the one-record layout shows the cursor's record, so only there does a cursor move
    // change cell data.
    connect(rows, &DataSetRows::currentRowChanged, this, [this] {
        if (!m_multi)
            onValuesChanged();
    });
}

void VerticalGridModel::setRows(const QList<VerticalGridRow *> &rows)
{
    beginResetModel();
    // Children are not stored; childrenOf finds them on demand from each row's category.
    m_gridRows = rows;
    m_top.clear();
    for (VerticalGridRow *r : rows)
        if (!r->categoryRow())
            m_top.append(r);
    endResetModel();
}

void VerticalGridModel::setMultiRecord(bool on)
{
    beginResetModel();
    m_multi = on;
    // One caption column plus one per record: 3 records give 4 columns. The one-record layout
    // always has 2.
    m_columns = on ? m_rows->rowCount() + 1 : 2;
    endResetModel();
}

void VerticalGridModel::setEditable(bool on)
{
    m_editable = on;
    onValuesChanged();
}

void VerticalGridModel::onRowsReset()
{
    // A reset is needed only when the column count changes; otherwise the values are refreshed in
    // place.
    const int columns = m_multi ? m_rows->rowCount() + 1 : 2;
    if (columns != m_columns) {
        beginResetModel();
        m_columns = columns;
        endResetModel();
        return;
    }
    onValuesChanged();
}

void VerticalGridModel::onValuesChanged()
{
    // A multi-record grid with no records has only the caption column, so there is no record cell
    // to refresh.
    if (m_gridRows.isEmpty() || m_columns < 2)
        return;
    // Rows under categories change too; a whole-range change of each level is cheap here.
    emit dataChanged(index(0, 1), index(rowCount() - 1, m_columns - 1));
    // dataChanged covers one parent at a time, so each category's children get their own signal.
    for (VerticalGridRow *r : m_gridRows) {
        if (!r->isCategory())
            continue;
        const QModelIndex parent = indexOfRow(r);
        const int n = rowCount(parent);
        if (n > 0)
            emit dataChanged(index(0, 1, parent), index(n - 1, m_columns - 1, parent));
    }
}

QList<VerticalGridRow *> VerticalGridModel::childrenOf(const VerticalGridRow *category) const
{
    QList<VerticalGridRow *> list;
    for (VerticalGridRow *r : m_gridRows)
        if (r->categoryRow() == category)
            list.append(r);
    return list;
}

VerticalGridRow *VerticalGridModel::rowAt(const QModelIndex &index) const
{
    if (!index.isValid())
        return nullptr;
    const quintptr id = index.internalId();
    // Id 0 is the top level. Id 4, for example, means the children of the category at position 3
    // in m_gridRows. A row number past the list gives null.
    const QList<VerticalGridRow *> list = id == 0 ? m_top : childrenOf(m_gridRows.at(int(id - 1)));
    return index.row() < list.size() ? list.at(index.row()) : nullptr;
}

QModelIndex VerticalGridModel::indexOfRow(const VerticalGridRow *row, int column) const
{
    if (!row)
        return QModelIndex();
    const VerticalGridRow *category = row->categoryRow();
    const QList<VerticalGridRow *> siblings = category ? childrenOf(category) : m_top;
    const int at = int(siblings.indexOf(const_cast<VerticalGridRow *>(row)));
    if (at < 0)
        return QModelIndex();
    // Uses the same id scheme as index(), so both produce matching indexes for one item.
    return createIndex(at, column, quintptr(category ? m_gridRows.indexOf(const_cast<VerticalGridRow *>(category)) + 1 : 0));
}

int VerticalGridModel::dataRowOfColumn(int column) const
{
    if (column < 1)
        return -1;
    // In the one-record layout every record column maps to the cursor's row, which may be -1.
    return m_multi ? column - 1 : m_rows->currentRow();
}

int VerticalGridModel::columnOfDataRow(int dataRow) const
{
    if (dataRow < 0)
        return -1;
    return m_multi ? dataRow + 1 : 1;
}

int VerticalGridModel::fieldOf(const VerticalGridRow *row) const
{
    // Categories and null rows have no field.
    return row && !row->isCategory() ? m_rows->fieldIndex(row->dataField()) : -1;
}

QString VerticalGridModel::displayText(const VerticalGridRow *row, int dataRow) const
{
    const int field = fieldOf(row);
    if (field < 0 || dataRow < 0)
        return QString();
    return row->editor().displayText(m_rows->fieldType(field), m_rows->storedValue(dataRow, field));
}

QModelIndex VerticalGridModel::index(int row, int column, const QModelIndex &parent) const
{
    if (row < 0 || column < 0 || column >= m_columns || row >= rowCount(parent))
        return QModelIndex();
    if (!parent.isValid())
        return createIndex(row, column, quintptr(0));
    // The child's id is taken from the parent category's place in m_gridRows.
    return createIndex(row, column, quintptr(m_gridRows.indexOf(rowAt(parent)) + 1));
}

QModelIndex VerticalGridModel::parent(const QModelIndex &child) const
{
    if (!child.isValid() || child.internalId() == 0)
        return QModelIndex();
    return indexOfRow(m_gridRows.at(int(child.internalId() - 1)));
}

int VerticalGridModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return int(m_top.size());
    // Only column 0 of a category has children, as tree views expect.
    const VerticalGridRow *r = parent.column() == 0 ? rowAt(parent) : nullptr;
    return r && r->isCategory() ? int(childrenOf(r).size()) : 0;
}

int VerticalGridModel::columnCount(const QModelIndex &) const
{
    return m_columns;
}

QVariant VerticalGridModel::data(const QModelIndex &index, int role) const
{
    const VerticalGridRow *r = rowAt(index);
    if (!r)
        return QVariant();
    // Caption cells and every cell of a category row: the caption shows in column 0 only, the
    // required colour marks only the caption of a required row, and category rows are bold.
    if (index.column() == 0 || r->isCategory()) {
        if (role == Qt::DisplayRole)
            return index.column() == 0 ? r->caption() : QString();
        if (role == Qt::BackgroundRole) {
            const QColor c = r->required() && index.column() == 0 ? requiredColor : captionColor;
            return c.isValid() ? QVariant(c) : QVariant();
        }
        if (role == Qt::FontRole && r->isCategory()) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return QVariant();
    }
    return BandedModel::dataCell(*m_rows, r->editor(), dataRowOfColumn(index.column()), fieldOf(r), role);
}

bool VerticalGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    VerticalGridRow *r = rowAt(index);
    // Goes through flags(), so every editing rule there applies to writes too.
    if (role != Qt::EditRole || !r || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const int row = dataRowOfColumn(index.column());
    // Posts at once when either the grid or the row's editor asks for it.
    const bool post = m_immediatePost || r->editor().immediatePost;
    const DataSetRows::Write result = m_rows->write(row, fieldOf(r), value, post);
    if (result == DataSetRows::Write::Refused)
        return false;
    // A write that changed nothing succeeds without emitting valueCommitted.
    if (result == DataSetRows::Write::Unchanged)
        return true;
    emit valueCommitted(r, row);
    return true;
}

Qt::ItemFlags VerticalGridModel::flags(const QModelIndex &index) const
{
    const VerticalGridRow *r = rowAt(index);
    if (!r)
        return Qt::NoItemFlags;
    // Caption cells and category cells are enabled but cannot be selected or edited.
    if (index.column() == 0 || r->isCategory())
        return Qt::ItemIsEnabled;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const dataset::TField *field = m_rows->field(fieldOf(r));
    // Editable only when the grid allows editing, the row allows editing, the field exists and is
    // not read-only, and the column has a data row; with no cursor row, nothing is editable.
    if (m_editable && r->editing() && field && !field->readOnly() && dataRowOfColumn(index.column()) >= 0)
        f |= Qt::ItemIsEditable;
    return f;
}

} // namespace kt::widgets
