/*
 * Maps a dataset's records to zero-based rows for controls, reading values through a clone cursor
 * that is recloned lazily after a DataLink notification marks it stale. The current row in edit or
 * insert state is read from the user's edit buffer instead. Writes move the user's cursor and turn
 * dataset exceptions into error(). The DataLink overrides turn dataset notifications into the row
 * signals and record where an edit began for settledRows.
 */
#include "platform/widgets/datasetrows.h"

#include "platform/dataset/dataseterror.h"
#include "platform/dataset/values.h"

#include <QScopedValueRollback>
#include <exception>

namespace kt::widgets {

using dataset::DataSetState;
using dataset::TClientDataSet;

DataSetRows::DataSetRows(QObject *parent)
    : QObject(parent)
{
}

DataSetRows::~DataSetRows()
{
    // Nobody listening may be told anything while this object goes away.
    blockSignals(true);
    // Unbinding runs activeChanged, which closes the clone while signals are already blocked.
    DataLink::setDataSource(nullptr);
}

void DataSetRows::setDataSource(dataset::TDataSource *source)
{
    DataLink::setDataSource(source); // tells activeChanged()
}

TClientDataSet *DataSetRows::dataSet() const
{
    TClientDataSet *ds = DataLink::dataSet();
    // A disabled data source counts as unbound, so every other method sees no dataset.
    return ds && ds->active() && DataLink::dataSource()->enabled() ? ds : nullptr;
}

bool DataSetRows::isEditing() const
{
    const TClientDataSet *ds = dataSet();
    return ds && (ds->state() == DataSetState::Edit || ds->state() == DataSetState::Insert);
}

bool DataSetRows::isInserting() const
{
    const TClientDataSet *ds = dataSet();
    return ds && ds->state() == DataSetState::Insert;
}

int DataSetRows::rowCount() const
{
    const TClientDataSet *ds = dataSet();
    if (!ds)
        return 0;
    // A record being inserted counts as one extra row at the end.
    return ds->recordCount() + (ds->state() == DataSetState::Insert ? 1 : 0);
}

int DataSetRows::currentRow() const
{
    const TClientDataSet *ds = dataSet();
    if (!ds)
        return -1;
    // The inserted record is always the last row, index recordCount, whatever recNo says.
    if (ds->state() == DataSetState::Insert)
        return ds->recordCount();
    const int recNo = ds->recNo();
    // recNo is 1-based and 0 or less means no current record; for example, recNo 3 is row 2.
    return recNo > 0 ? recNo - 1 : -1;
}

int DataSetRows::fieldIndex(const QString &name) const
{
    const TClientDataSet *ds = dataSet();
    if (!ds || name.isEmpty())
        return -1;
    const dataset::TField *f = ds->findField(name);
    return f ? f->index() : -1;
}

dataset::FieldType DataSetRows::fieldType(int field) const
{
    const dataset::TField *f = this->field(field);
    // An unknown field index reads as String.
    return f ? f->dataType() : dataset::FieldType::String;
}

dataset::TField *DataSetRows::field(int field) const
{
    const TClientDataSet *ds = dataSet();
    if (!ds || field < 0 || field >= ds->fieldCount())
        return nullptr;
    return ds->field(field);
}

TClientDataSet *DataSetRows::reader() const
{
    TClientDataSet *ds = dataSet();
    if (!ds)
        return nullptr;
    if (m_cloneStale) {
        // The clone takes over filter, index and master range, so that its
        // record n is the user's record n.
        m_clone.cloneCursor(*ds, false);
        m_cloneStale = false;
    }
    return &m_clone;
}

QVariant DataSetRows::storedValue(int row, int field) const
{
    TClientDataSet *ds = dataSet();
    if (!ds || field < 0 || field >= ds->fieldCount() || row < 0)
        return {};
    // Only the user's cursor holds the edit buffer, so the edited current row is read from ds and
    // every other row from the clone.
    if (row == currentRow() && (ds->state() == DataSetState::Edit || ds->state() == DataSetState::Insert))
        return ds->field(field)->storedValue();
    return postedValue(row, field);
}

QVariant DataSetRows::postedValue(int row, int field) const
{
    TClientDataSet *ds = dataSet();
    if (!ds || field < 0 || field >= ds->fieldCount() || row < 0)
        return {};
    TClientDataSet *clone = reader();
    // The row of an inserted record lies past the clone's records and reads as null.
    if (row >= clone->recordCount())
        return {};
    // The clone moves only when it is elsewhere, so reading many fields of one row costs one move.
    if (clone->recNo() != row + 1)
        clone->setRecNo(row + 1);
    return clone->field(field)->storedValue();
}

std::vector<QVariant> DataSetRows::columnValues(int field) const
{
    std::vector<QVariant> values;
    if (dataSet())
        values.reserve(size_t(rowCount()));
    visitColumn(field, [&](const QVariant &v) { values.push_back(v); });
    return values;
}

void DataSetRows::visitColumn(int field, const std::function<void(const QVariant &)> &visit) const
{
    TClientDataSet *ds = dataSet();
    if (!ds || field < 0 || field >= ds->fieldCount())
        return;
    TClientDataSet *clone = reader();
    // The row in edit shows its edit buffer; a row being inserted comes last.
    const int edited = ds->state() == DataSetState::Edit ? currentRow() : -1;
    const dataset::TField *f = clone->field(field);
    int row = 0;
    // The walk leaves the clone at its end, and the next postedValue repositions it.
    for (clone->first(); !clone->eof(); clone->next(), ++row)
        visit(row == edited ? ds->field(field)->storedValue() : f->storedValue());
    if (ds->state() == DataSetState::Insert)
        visit(ds->field(field)->storedValue());
}

// Runs f and returns true; a DataSetError or std::exception becomes error() and false, while other
// exceptions pass through.
template <typename F>
bool DataSetRows::guarded(F f)
{
    try {
        f();
        return true;
    } catch (const dataset::DataSetError &e) {
        emit error(e.message());
    } catch (const std::exception &e) {
        emit error(QString::fromUtf8(e.what()));
    }
    return false;
}

bool DataSetRows::moveTo(int row)
{
    TClientDataSet *ds = dataSet();
    // Out of range or already current: true only when the row is already the current one and a
    // dataset is bound.
    if (!ds || row < 0 || row >= rowCount() || row == currentRow())
        return ds != nullptr && row == currentRow();
    return guarded([&] { ds->setRecNo(row + 1); });
}

bool DataSetRows::setValue(int row, int field, const QVariant &value, bool postNow)
{
    TClientDataSet *ds = dataSet();
    if (!ds || field < 0 || field >= ds->fieldCount())
        return false;
    if (!moveTo(row))
        return false;
    return guarded([&] {
        // Browse state switches to edit first, while edit or insert state writes into the pending
        // buffer.
        if (ds->state() == DataSetState::Browse)
            ds->edit();
        ds->field(field)->setValue(value);
        if (postNow)
            ds->post();
    });
}

DataSetRows::Write DataSetRows::write(int row, int field, const QVariant &value, bool postNow)
{
    const dataset::TField *f = this->field(field);
    if (!f)
        return Write::Refused;
    try {
        const dataset::FieldType type = f->dataType();
        // Compares the value in storage form with what the row shows now, pending edit included,
        // and equal values leave the dataset untouched.
        if (dataset::values::identical(type, dataset::values::toStorage(type, f->size(), value, f->fieldName()),
                                       storedValue(row, field)))
            return Write::Unchanged;
    } catch (const dataset::DataSetError &) {
        // not convertible: setValue reports it
    }
    return setValue(row, field, value, postNow) ? Write::Written : Write::Refused;
}

bool DataSetRows::post()
{
    TClientDataSet *ds = dataSet();
    if (!ds)
        return false;
    return guarded([&] { ds->post(); });
}

void DataSetRows::activeChanged()
{
    // Each of these notifications marks the clone stale so the next read reclones it.
    m_cloneStale = true;
    if (!dataSet() && m_clone.active())
        m_clone.close(); // lets go of the rows
    emit rowsReset();
}

void DataSetRows::dataSetChanged()
{
    m_cloneStale = true;
    emit rowsReset();
}

void DataSetRows::recordSettled()
{
    m_cloneStale = true;
    // m_settling is true only for the length of the emit; QScopedValueRollback restores it even if
    // a slot throws.
    const QScopedValueRollback settling(m_settling, true);
    emit rowsReset();
}

void DataSetRows::layoutChanged()
{
    m_cloneStale = true;
    emit rowsReset();
}

void DataSetRows::dataSetScrolled()
{
    // Scrolling moves only the user's cursor, so the clone stays valid.
    emit currentRowChanged(currentRow());
}

void DataSetRows::recordChanged(dataset::TField *)
{
    // A field change lands in the current record's buffer, hence the current row.
    emit rowChanged(currentRow());
}

std::pair<int, int> DataSetRows::settledRows() const
{
    const int now = currentRow();
    // Without a recorded edit row or a current row, the whole range 0..rowCount-1 is reported; an
    // edit begun at row 5 with the record now at row 2 gives rows 2..5.
    if (m_editedRow < 0 || now < 0)
        return {0, rowCount() - 1};
    return {std::min(m_editedRow, now), std::max(m_editedRow, now)};
}

void DataSetRows::editingChanged()
{
    // The row is recorded on entering edit or insert and kept on leaving, so settledRows still
    // knows where a posted edit began.
    if (isEditing())
        m_editedRow = currentRow();
    emit editStateChanged();
}

} // namespace kt::widgets
