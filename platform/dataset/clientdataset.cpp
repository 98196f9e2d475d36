/*
 * Implements an in-memory client dataset: a cursor over a shared DataStore that keeps a view of
 * row pointers, a current position in that view, and an edit buffer for the Edit and Insert
 * states. The view is filtered, restricted to the master row and sorted by index. Opening always
 * goes through openStore, which rebuilds the field objects, re-resolves the index and filter
 * settings and builds the view. ensureView rebuilds the view lazily whenever the store's version
 * differs from the cached m_viewVersion. Edits are staged in m_buffer and reach the store only
 * through post, which then places the record in the view without a full rebuild. Attached data
 * sources hear of changes through notify, and optional event callbacks run around each operation.
 */
#include "platform/dataset/clientdataset.h"
#include "platform/dataset/rowprefetch.h"
#include "platform/dataset/sortkeys.h"
#include "platform/dataset/dataseterror.h"
#include "platform/dataset/datasource.h"
#include "platform/dataset/values.h"

#include <QFile>
#include <QSaveFile>
#include <algorithm>

namespace kt::dataset {

namespace {

// Splits a semicolon-separated field list, trimming each name and dropping blank parts, so " a; ;b
// " yields {"a","b"} and an empty or blank text yields an empty list.
QStringList splitFieldList(const QString &text)
{
    QStringList names;
    for (const QString &part : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString name = part.trimmed();
        if (!name.isEmpty())
            names.append(name);
    }
    return names;
}

// One static invalid QVariant, so currentValue can return a reference even when there is no
// current row.
const QVariant &nullValue()
{
    static const QVariant null;
    return null;
}

} // namespace

// Follows the master dataset of a detail dataset.
class TClientDataSet::MasterLink : public DataLink {
public:
    // Holds a raw pointer to the detail; the detail owns this link through m_masterLink and resets
    // it first in its destructor, so the pointer outlives every callback.
    explicit MasterLink(TClientDataSet *detail) : m_detail(detail) {}
    // Activation, whole-data changes and scrolling of the master each refilter the detail through
    // masterChanged.
    void activeChanged() override { m_detail->masterChanged(); }
    void dataSetChanged() override { m_detail->masterChanged(); }
    void dataSetScrolled() override { m_detail->masterChanged(); }
    // A null field means the whole record changed. Otherwise the detail refilters only when the
    // field is one of its master fields, compared case-insensitively: with master fields
    // "CustNo;Region", a change to "custno" refilters and a change to "Name" does not.
    void recordChanged(TField *field) override
    {
        if (!field) {
            m_detail->masterChanged();
            return;
        }
        for (const QString &name : splitFieldList(m_detail->m_masterFields))
            if (name.compare(field->fieldName(), Qt::CaseInsensitive) == 0) {
                m_detail->masterChanged();
                return;
            }
    }

private:
    TClientDataSet *m_detail;
};

TClientDataSet::TClientDataSet() = default;

// The master link is dropped first so it can no longer call back into this dataset. The sources
// are iterated over a copy so the loop stays valid even if a callback detaches a source from
// m_sources.
TClientDataSet::~TClientDataSet()
{
    m_masterLink.reset();
    for (TDataSource *source : std::vector<TDataSource *>(m_sources))
        source->dataSetDestroyed();
}

// ------------------------------------------------------------ activation

void TClientDataSet::checkActive() const
{
    // The dataset's name, when set, is appended in parentheses, e.g. " (Orders)".
    if (m_state == DataSetState::Inactive)
        throw DataSetError(QStringLiteral("Cannot perform this operation on a closed dataset%1")
                               .arg(name.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(name)));
}

// Builds a fresh empty store from the field definitions set up beforehand and opens it; with no
// definitions it throws and leaves the dataset as it was.
void TClientDataSet::createDataSet()
{
    if (m_fieldDefs.isEmpty())
        throw DataSetError(QStringLiteral("Cannot create a dataset without fields"));
    openStore(std::make_shared<DataStore>(m_fieldDefs));
}

// The store is shared, so other datasets holding the same pointer see the same rows.
void TClientDataSet::assignStore(std::shared_ptr<DataStore> store)
{
    openStore(std::move(store));
}

void TClientDataSet::openStore(std::shared_ptr<DataStore> store)
{
    // The state stays Inactive while the store and field objects are swapped and becomes Browse
    // only once the fields match the new store.
    m_state = DataSetState::Inactive;
    m_buffer.clear();
    m_bufferModified = false;
    m_store = std::move(store);
    // The definitions are taken from the store, so after setData or cloneCursor fieldList reflects
    // the loaded fields.
    m_fieldDefs = m_store->fields();
    rebuildFields();
    m_state = DataSetState::Browse;

    // The settings outlive the data; re-resolve them against the new fields.
    if (!m_indexName.isEmpty() && !m_store->findIndex(m_indexName))
        m_indexName.clear();
    // An index name or field list that no longer resolves against the new fields is dropped rather
    // than failing the open.
    try {
        resolveIndex();
    } catch (const DataSetError &) {
        m_indexName.clear();
        m_indexFieldNames.clear();
        m_indexParts.clear();
    }
    // Forces the view to be rebuilt for the new store.
    resetViewState();
    // A filter that no longer compiles is switched off. Its error is rethrown only at the very
    // end, after the dataset is open and listeners have been told, so the open itself still takes
    // effect.
    std::optional<DataSetError> filterError;
    if (m_filtered) {
        try {
            compileFilter();
        } catch (const DataSetError &e) {
            m_filtered = false;
            m_filter.reset();
            filterError = e;
        }
    }
    ensureView();
    // The cursor starts on the first visible row, or at -1 when the view is empty; bof is always
    // set and eof only when the view is empty.
    m_pos = m_view.empty() ? -1 : 0;
    m_current = m_pos >= 0 ? m_view[0] : nullptr;
    m_bof = true;
    m_eof = m_view.empty();
    // Sources hear of the new layout before the activation change; afterOpen and afterScroll
    // follow.
    notify([](TDataSource *s) { s->notifyLayoutChanged(); s->notifyActiveChanged(); });
    fire(afterOpen);
    fire(afterScroll);
    if (filterError)
        throw *filterError;
}

// Does nothing when already closed. beforeClose fires while still open. The store pointer is
// released, and clones sharing the store keep it alive. Filter text, filtered flag, index and
// master settings are kept, so a later open re-applies them.
void TClientDataSet::close()
{
    if (m_state == DataSetState::Inactive)
        return;
    fire(beforeClose);
    m_state = DataSetState::Inactive;
    m_store.reset();
    m_fields.clear();
    m_view.clear();
    m_pos = -1;
    m_current = nullptr;
    m_buffer.clear();
    m_bufferModified = false;
    m_filter.reset();
    m_indexParts.clear();
    notify([](TDataSource *s) { s->notifyActiveChanged(); });
}

// Creates one TField per store field in definition order, so a field's position in m_fields equals
// its store index, which findField and setFieldValue rely on.
void TClientDataSet::rebuildFields()
{
    m_fields.clear();
    const FieldDefs &defs = m_store->fields();
    m_fields.reserve(size_t(defs.size()));
    for (int i = 0; i < defs.size(); ++i)
        m_fields.push_back(std::make_unique<TField>(this, i, defs.at(i)));
}

const FieldDefs &TClientDataSet::fieldList() const
{
    // Before opening this gives the definitions prepared for createDataSet; once open, the
    // store's.
    return m_store ? m_store->fields() : m_fieldDefs;
}

TField *TClientDataSet::findField(const QString &fieldName) const
{
    // Returns null while closed or for an unknown name; fieldByName is the throwing form.
    if (!m_store)
        return nullptr;
    const int i = m_store->fieldIndex(fieldName);
    return i < 0 ? nullptr : m_fields[size_t(i)].get();
}

TField *TClientDataSet::fieldByName(const QString &fieldName) const
{
    TField *f = findField(fieldName);
    // The message names the dataset when it has a name, e.g. "Field 'Qty' not found in Orders".
    if (!f)
        throw DataSetError(QStringLiteral("Field '%1' not found%2")
                               .arg(fieldName, name.isEmpty() ? QString() : QStringLiteral(" in %1").arg(name)));
    return f;
}

// ------------------------------------------------------------ whole data

QByteArray TClientDataSet::data() const
{
    checkActive();
    // Encodes the whole store, not just the filtered view.
    return encodeDataStore(*m_store);
}

void TClientDataSet::setData(const QByteArray &packet)
{
    std::shared_ptr<DataStore> store = decodeDataStore(packet); // throws before anything changes
    openStore(std::move(store));
}

void TClientDataSet::setData(DataPacket &&packet)
{
    // Builds a store from an in-memory packet, converting each value not already in its field's
    // storage type.
    auto store = std::make_shared<DataStore>(packet.fields);
    store->reserve(packet.rows.size());
    const size_t width = size_t(packet.fields.size());
    for (RowValues &row : packet.rows) {
        // A row of the wrong length throws before openStore runs, so the dataset keeps its
        // previous data and the partly filled store is discarded.
        if (row.size() != width)
            throw PacketError(QStringLiteral("A row has %1 values for %2 fields").arg(row.size()).arg(width));
        for (size_t i = 0; i < width; ++i) {
            const FieldDef &def = packet.fields.at(qsizetype(i));
            if (!values::hasStorageType(def.type, row[i]))
                row[i] = values::toStorage(def.type, def.size, row[i], def.name);
        }
        // Each row is moved into the store with status Unmodified.
        store->appendLoaded(std::move(row), UpdateStatus::Unmodified, nullptr, 0);
    }
    // The rows have been moved from, so the packet's row list is emptied rather than left holding
    // moved-from values.
    packet.rows.clear();
    openStore(std::move(store));
}

QByteArray TClientDataSet::delta() const
{
    checkActive();
    // Encodes the store's pending changes; deltaPacket gives them as a DeltaPacket structure
    // instead of bytes.
    return encodeDelta(*m_store);
}

DeltaPacket TClientDataSet::deltaPacket() const
{
    checkActive();
    return deltaOf(*m_store);
}

void TClientDataSet::saveToFile(const QString &path) const
{
    const QByteArray bytes = data();
    // QSaveFile replaces the target only on a successful commit. A failed open, a short write or a
    // failed commit throws with the file's error text, and data() throws first when the dataset is
    // closed.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw DataSetError(QStringLiteral("Cannot write '%1': %2").arg(path, file.errorString()));
}

void TClientDataSet::loadFromFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw DataSetError(QStringLiteral("Cannot read '%1': %2").arg(path, file.errorString()));
    // Decoding errors come from setData, which throws before the dataset changes.
    setData(file.readAll());
}

void TClientDataSet::emptyDataSet()
{
    checkActive();
    // A pending edit or insert is discarded, not posted. Then every row is removed from the store
    // and the cursor is left with no current record and both bof and eof set.
    if (m_state != DataSetState::Browse)
        cancel();
    m_store->clear();
    resetViewState();
    ensureView();
    m_pos = -1;
    m_current = nullptr;
    m_bof = m_eof = true;
    notify([](TDataSource *s) { s->notifyDataSetChanged(); });
}

// ------------------------------------------------------------ the view

void TClientDataSet::resetViewState()
{
    // Zeroes the cached version so the next ensureView sees it differ from the store's version and
    // rebuilds, as long as that version is nonzero.
    m_viewVersion = 0;
}

bool TClientDataSet::viewIsNatural() const
{
    // True when the view is exactly the store's rows in stored order: no index parts, no active
    // filter expression or filter callback, and no master link with a master dataset. Only then
    // can rebuildView and post skip testing and sorting.
    return m_indexParts.empty() && !(m_filtered && (m_filter || onFilterRecord)) && !(m_masterLink && m_masterLink->dataSet());
}

void TClientDataSet::ensureView() const
{
    // Const because reading methods such as recordCount call it; the view, position and version it
    // updates are cache state.
    if (m_store && m_viewVersion != m_store->version())
        rebuildView();
}

std::vector<int> TClientDataSet::detailFieldIndexes() const
{
    // Returns one detail field per master field. When the active index has at least as many parts,
    // its leading parts are used: master fields "A;B" with an index on (X,Y,Z) pair A with X and B
    // with Y.
    const int count = int(splitFieldList(m_masterFields).size());
    std::vector<int> indexes;
    if (int(m_indexParts.size()) >= count) {
        for (int i = 0; i < count; ++i)
            indexes.push_back(m_indexParts[size_t(i)].field);
        return indexes;
    }
    // Without an index the detail fields carry the master fields' names.
    for (const QString &n : splitFieldList(m_masterFields)) {
        // Without such an index each master field name is looked up in this dataset, and a missing
        // one throws.
        const int i = m_store->fieldIndex(n);
        if (i < 0)
            throw DataSetError(QStringLiteral("Field '%1' not found").arg(n));
        indexes.push_back(i);
    }
    return indexes;
}

std::optional<RowValues> TClientDataSet::masterKey() const
{
    // No key means no master restriction. That is the case with no link, no master dataset, a
    // closed master or no master fields. A master field missing in the master throws from
    // fieldByName.
    if (!m_masterLink)
        return std::nullopt;
    TClientDataSet *master = m_masterLink->dataSet();
    const QStringList names = splitFieldList(m_masterFields);
    if (!master || !master->active() || names.isEmpty())
        return std::nullopt;
    RowValues key;
    for (const QString &n : names) {
        TField *f = master->fieldByName(n);
        // Key values are converted to their public form from the master's current stored values.
        key.push_back(values::toPublic(f->dataType(), f->storedValue()));
    }
    return key;
}

bool TClientDataSet::visibleInView(const Record *record) const
{
    const auto key = masterKey();
    // Tests one record as rebuildView would, but recomputes the master key and detail fields for
    // each call.
    return passesView(record, key, key ? detailFieldIndexes() : std::vector<int>());
}

bool TClientDataSet::passesView(const Record *record, const std::optional<RowValues> &key, const std::vector<int> &fields) const
{
    // A record must match the master key on every detail field. It must then pass the filter
    // expression and callback, which are consulted only while filtering is on.
    if (key) {
        for (size_t i = 0; i < fields.size(); ++i) {
            const QVariant &v = record->values[size_t(fields[i])];
            const QVariant &want = (*key)[i];
            // Null matches only null: a null key value against a non-null field, or the reverse,
            // rejects the row, and two nulls match without a comparison.
            if (!want.isValid() || !v.isValid()) {
                if (want.isValid() != v.isValid())
                    return false;
                continue;
            }
            // Compared loosely in the field's type and case-sensitively; an empty result means the
            // values cannot be compared, which counts as a mismatch.
            const auto c = values::compareLoose(m_store->fields().at(fields[i]).type, v, want, false);
            if (!c || *c != 0)
                return false;
        }
    }
    if (m_filtered) {
        if (m_filter && !m_filter->accepts(record->values))
            return false;
        // The callback takes a non-const dataset, so constness is cast away here.
        if (onFilterRecord && !onFilterRecord(const_cast<TClientDataSet &>(*this), record->values))
            return false;
    }
    return true;
}

void TClientDataSet::rebuildView() const
{
    // Keeps the cursor on the same record if it is still visible; otherwise it stays at the old
    // position clamped to the new size.
    const Record *current = m_current; // compared by address only: it may be gone
    const int oldPos = m_pos;
    m_view.clear();
    const auto &rows = m_store->rows();
    m_view.reserve(rows.size());
    // In natural order every row is taken as it lies, with no tests and no sort.
    if (viewIsNatural()) {
        for (const auto &r : rows)
            m_view.push_back(r.get());
    } else {
        // The master key and detail fields are computed once for the whole pass, not per row as
        // visibleInView does.
        const auto key = masterKey();
        const std::vector<int> fields = key ? detailFieldIndexes() : std::vector<int>();
        // Profiled: a filter's per-row test was cheap next to the wait for
        // each row's record and value list.
        const size_t count = rows.size();
        for (size_t i = 0; i < count; ++i) {
            prefetchRowAhead(rows, i);
            if (passesView(rows[i].get(), key, fields))
                m_view.push_back(rows[i].get());
        }
        // Only the rows that passed are sorted by the index parts.
        sortByKey(m_view, m_store->fields(), m_indexParts);
    }
    // Caches the version so ensureView skips rebuilding until the store changes again.
    m_viewVersion = m_store->version();
    int pos = -1;
    if (current) {
        const auto it = std::find(m_view.begin(), m_view.end(), current);
        if (it != m_view.end())
            pos = int(it - m_view.begin());
    }
    // Example: the cursor was at 7 and its record was filtered out of a view now 5 long, so the
    // cursor goes to 4, the last row; an old position of -1 becomes 0, and an empty view leaves
    // -1.
    if (pos < 0 && !m_view.empty())
        pos = std::clamp(oldPos, 0, int(m_view.size()) - 1);
    m_pos = pos;
    m_current = pos >= 0 ? m_view[size_t(pos)] : nullptr;
}

size_t TClientDataSet::sortedPosition(const Record *record) const
{
    // The view is ordered by the index key, ties (and no index) by natural order.
    // A row appended in natural order goes last: searching for its place read
    // twenty rows scattered over the heap, a quarter of appending a row.
    if (m_indexParts.empty() && (m_view.empty() || m_view.back()->order < record->order))
        return m_view.size();
    // Orders by index key and breaks ties by natural order, the same order the view is kept in, so
    // lower_bound yields the first slot not before the record.
    const auto less = [this](const Record *a, const Record *b) {
        if (!m_indexParts.empty()) {
            const int c = m_store->compareKeys(m_indexParts, a->values, b->values);
            if (c != 0)
                return c < 0;
        }
        return a->order < b->order;
    };
    // Binary search, so placing one record costs about log2 of the view size comparisons.
    return size_t(std::lower_bound(m_view.begin(), m_view.end(), record, less) - m_view.begin());
}

// Moves one record to its proper slot without a rebuild. The record is removed from its old slot
// if it had one and reinserted only if it still passes the master key and filter. If it became
// hidden, the cursor stays at the old slot clamped to the view: editing index 3 of 10 out of view
// leaves 9 rows with the cursor on index 3, the next row.
void TClientDataSet::placeInView(Record *record, std::optional<size_t> oldSlot)
{
    if (oldSlot)
        m_view.erase(m_view.begin() + qsizetype(*oldSlot));
    if (visibleInView(record)) {
        const size_t at = sortedPosition(record);
        m_view.insert(m_view.begin() + qsizetype(at), record);
        m_pos = int(at);
    } else if (m_view.empty()) {
        m_pos = -1;
    } else {
        m_pos = std::clamp(oldSlot ? int(*oldSlot) : m_pos, 0, int(m_view.size()) - 1);
    }
    m_current = m_pos >= 0 ? m_view[size_t(m_pos)] : nullptr;
    // This assumes the view was current before the store changed, which post ensures by calling
    // ensureView first.
    m_viewVersion = m_store->version();
}

const RowValues *TClientDataSet::currentRow() const
{
    // Returns the current record's stored values, or null with no current record; unposted edits
    // in the buffer are not seen here.
    ensureView();
    if (m_pos < 0 || m_pos >= int(m_view.size()))
        return nullptr;
    return &m_view[size_t(m_pos)]->values;
}

const QVariant &TClientDataSet::currentValue(int field) const
{
    // In Edit or Insert the buffered value is returned so fields show unposted edits; otherwise
    // the stored value, or the shared invalid value with no current row. The index must be within
    // the field count.
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        return m_buffer[size_t(field)];
    const RowValues *row = currentRow();
    return row ? (*row)[size_t(field)] : nullValue();
}

QVariant TClientDataSet::originalValue(int field) const
{
    // Gives the value before local changes. That is nothing for a pending insert or for a record
    // with status Inserted, the saved original when the record has one, and otherwise the stored
    // value itself.
    if (m_state == DataSetState::Insert)
        return {};
    ensureView();
    if (m_pos < 0)
        return {};
    const Record *r = m_view[size_t(m_pos)];
    if (r->status == UpdateStatus::Inserted)
        return {};
    if (r->original)
        return (*r->original)[size_t(field)];
    return r->values[size_t(field)];
}

// ------------------------------------------------------------ navigation

void TClientDataSet::fire(const Event &e)
{
    // Events are optional callbacks; an unset one is skipped.
    if (e)
        e(*this);
}

template <typename F>
void TClientDataSet::notify(F f) const
{
    // While controls are disabled nothing is sent, and enableControls later sends one
    // dataset-changed notice instead; a copy of the source list is iterated so callbacks may
    // attach or detach sources without invalidating the loop.
    if (m_disableCount > 0)
        return;
    const std::vector<TDataSource *> sources = m_sources;
    for (TDataSource *s : sources)
        f(s);
}

void TClientDataSet::first()
{
    // Like the other navigation calls it first posts or cancels a pending edit through
    // checkBrowseMode, which also throws when closed.
    checkBrowseMode();
    fire(beforeScroll);
    ensureView();
    m_pos = m_view.empty() ? -1 : 0;
    m_current = m_pos >= 0 ? m_view[0] : nullptr;
    m_bof = true;
    m_eof = m_view.empty();
    notify([](TDataSource *s) { s->notifyScrolled(); });
    fire(afterScroll);
}

void TClientDataSet::last()
{
    checkBrowseMode();
    fire(beforeScroll);
    ensureView();
    // The cursor goes to the last row with eof set; bof is set only when the view is empty and the
    // position is -1.
    m_pos = int(m_view.size()) - 1;
    m_current = m_pos >= 0 ? m_view[size_t(m_pos)] : nullptr;
    m_eof = true;
    m_bof = m_view.empty();
    notify([](TDataSource *s) { s->notifyScrolled(); });
    fire(afterScroll);
}

// Moves by distance rows, clamped to the view, and returns how far it actually moved.
int TClientDataSet::moveBy(int distance)
{
    checkBrowseMode();
    fire(beforeScroll);
    ensureView();
    int moved = 0;
    // With no rows both flags are set and nothing moves.
    if (m_view.empty()) {
        m_bof = m_eof = true;
        m_pos = -1;
    } else {
        const int size = int(m_view.size());
        // Computed in 64 bits so a huge distance cannot overflow. Reaching an end sets eof or bof
        // only when moving toward it. Example: at position 2 of 5 rows, moveBy(10) targets 12,
        // stops at 4 with eof set and returns 2.
        const qint64 target = qint64(m_pos) + distance;
        int next;
        if (target >= size) {
            next = size - 1;
            m_eof = distance > 0;
            m_bof = false;
        } else if (target < 0) {
            next = 0;
            m_bof = distance < 0;
            m_eof = false;
        } else {
            next = int(target);
            m_bof = m_eof = false;
        }
        moved = next - m_pos;
        m_pos = next;
    }
    m_current = m_pos >= 0 ? m_view[size_t(m_pos)] : nullptr;
    notify([](TDataSource *s) { s->notifyScrolled(); });
    fire(afterScroll);
    return moved;
}

void TClientDataSet::next()
{
    // At the last row this leaves the cursor in place and sets eof; prior does the same at the
    // first row with bof.
    moveBy(1);
}

void TClientDataSet::prior()
{
    moveBy(-1);
}

void TClientDataSet::moveTo(int position)
{
    // Expects an index inside the view and a dataset already in browse mode, which setRecNo,
    // locate and gotoBookmark provide. Both bof and eof are cleared even at an end of the view.
    fire(beforeScroll);
    ensureView();
    m_pos = position;
    m_current = m_view[size_t(position)];
    m_bof = m_eof = false;
    notify([](TDataSource *s) { s->notifyScrolled(); });
    fire(afterScroll);
}

bool TClientDataSet::eof() const
{
    // A closed dataset reports eof, and so does an empty view whatever the flag says.
    if (m_state == DataSetState::Inactive)
        return true;
    ensureView();
    return m_view.empty() || m_eof;
}

bool TClientDataSet::bof() const
{
    if (m_state == DataSetState::Inactive)
        return true;
    ensureView();
    return m_view.empty() || m_bof;
}

int TClientDataSet::recNo() const
{
    // 1-based; -1 when closed or with no current record.
    if (m_state == DataSetState::Inactive)
        return -1;
    ensureView();
    return m_pos < 0 ? -1 : m_pos + 1;
}

// Out-of-range numbers are clamped: 0 goes to record 1, and 99 in a 10-row view to record 10. An
// empty view leaves the cursor where it is after the pending edit is settled.
void TClientDataSet::setRecNo(int recNo)
{
    checkBrowseMode();
    ensureView();
    if (m_view.empty())
        return;
    moveTo(std::clamp(recNo, 1, int(m_view.size())) - 1);
}

int TClientDataSet::recordCount() const
{
    // Counts visible rows after master restriction and filter, not the store's rows.
    if (m_state == DataSetState::Inactive)
        return 0;
    ensureView();
    return int(m_view.size());
}

bool TClientDataSet::locate(const QString &fieldNames, const QVariant &values, LocateOptions options)
{
    // Searches the view from the top for the first row matching every field/value pair and moves
    // there; with no match it returns false and the cursor stays put.
    checkBrowseMode();
    const QStringList names = splitFieldList(fieldNames);
    if (names.isEmpty())
        throw DataSetError(QStringLiteral("Locate needs at least one field"));
    QVariantList wanted;
    // A single field takes a bare value or a one-element list; several fields need a list of equal
    // length, e.g. locate("A;B", QVariantList{1, "x"}).
    if (names.size() == 1)
        wanted.append(values.typeId() == QMetaType::QVariantList && values.toList().size() == 1 ? values.toList().first() : values);
    else
        wanted = values.toList();
    if (wanted.size() != names.size())
        throw DataSetError(QStringLiteral("Locate: %1 fields but %2 values").arg(names.size()).arg(wanted.size()));

    struct Criterion {
        int field;
        FieldType type;
        QVariant stored;    // the wanted value in the field's stored form, when it converts
        QVariant loose;     // otherwise compared loosely
        QString prefix;     // partial key on text
        bool wantNull;
        bool exact;
    };
    std::vector<Criterion> criteria;
    for (int i = 0; i < names.size(); ++i) {
        TField *f = fieldByName(names.at(i));
        // Each criterion starts with the raw wanted value as its loose form.
        Criterion c{f->index(), f->dataType(), {}, wanted.at(i), {}, false, false};
        const QVariant &w = wanted.at(i);
        // An invalid variant or a null-pointer value asks for a null field.
        c.wantNull = !w.isValid() || w.typeId() == QMetaType::Nullptr;
        // With a partial key, text fields match by prefix: the wanted value is converted through
        // Memo storage and then to text.
        if (!c.wantNull && isTextType(c.type) && options.partialKey) {
            c.prefix = values::toText(FieldType::String, values::toStorage(FieldType::Memo, 0, w, f->fieldName()));
        } else if (!c.wantNull && !(isTextType(c.type) && options.caseInsensitive)) {
            try {
                c.stored = values::toStorage(c.type, 0, w, f->fieldName());
                c.exact = c.stored.isValid();
            } catch (const DataSetError &) {
                c.exact = false;
            }
        }
        criteria.push_back(std::move(c));
    }

    ensureView();
    const Qt::CaseSensitivity cs = options.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    // One exact whole number, the usual look-up by key: compared in place,
    // without a call and a switch on every row (a third of the scan).
    if (criteria.size() == 1 && criteria[0].exact && criteria[0].type == FieldType::Integer) {
        const size_t field = size_t(criteria[0].field);
        // Reads the converted int in place, relying on an exact Integer criterion holding an int.
        const int want = *static_cast<const int *>(criteria[0].stored.constData());
        for (size_t r = 0; r < m_view.size(); ++r) {
            prefetchRowAhead(m_view, r);
            const QVariant &v = m_view[r]->values[field];
            // A row matches only if its value also holds an int equal to it, so null or
            // differently typed values never match on this path.
            if (v.data_ptr().type() == QMetaType::fromType<int>() && *static_cast<const int *>(v.constData()) == want) {
                moveTo(int(r));
                return true;
            }
        }
        return false;
    }
    // The rows are scanned as they lie; a text criterion's characters are read too.
    int textField = -1;
    for (const Criterion &c : criteria)
        if (isTextType(c.type) && !c.wantNull)
            textField = c.field;
    for (size_t r = 0; r < m_view.size(); ++r) {
        prefetchRowAhead(m_view, r, textField);
        const RowValues &row = m_view[r]->values;
        bool match = true;
        for (const Criterion &c : criteria) {
            const QVariant &v = row[size_t(c.field)];
            // A null wanted matches only a null field, and a non-null wanted never matches a null
            // field.
            if (c.wantNull) {
                match = values::isNull(v);
            } else if (values::isNull(v)) {
                match = false;
            } else if (!c.prefix.isNull() || (options.partialKey && isTextType(c.type))) {
                match = v.toString().startsWith(c.prefix, cs);
            } else if (c.exact) {
                // Exact criteria compare stored forms in the field's type.
                match = values::compareStored(c.type, v, c.stored) == 0;
            } else {
                // An empty loose result means the values are not comparable, which counts as no
                // match.
                const auto cmp = values::compareLoose(c.type, v, c.loose, options.caseInsensitive);
                match = cmp && *cmp == 0;
            }
            if (!match)
                break;
        }
        if (match) {
            moveTo(int(r));
            return true;
        }
    }
    return false;
}

Bookmark TClientDataSet::bookmark() const
{
    ensureView();
    // Captures the store and the current record's address; with no current record the record is
    // null.
    return Bookmark{m_store.get(), m_pos >= 0 ? m_view[size_t(m_pos)] : nullptr};
}

bool TClientDataSet::bookmarkValid(const Bookmark &b) const
{
    // A bookmark is valid only for the same store and a record still in the view, so a record
    // hidden by a filter or master change counts as invalid.
    if (!b.isValid() || b.store != m_store.get())
        return false;
    ensureView();
    return std::find(m_view.begin(), m_view.end(), b.record) != m_view.end();
}

void TClientDataSet::gotoBookmark(const Bookmark &b)
{
    checkBrowseMode();
    // Throws "Record not found" for a bookmark from another store, for a null record and for a
    // record not in the current view.
    if (b.store != m_store.get())
        throw DataSetError(QStringLiteral("Record not found"));
    ensureView();
    const auto it = std::find(m_view.begin(), m_view.end(), b.record);
    if (it == m_view.end() || !b.record)
        throw DataSetError(QStringLiteral("Record not found"));
    moveTo(int(it - m_view.begin()));
}

// ------------------------------------------------------------ editing

void TClientDataSet::checkBrowseMode()
{
    // Settles a pending edit before the cursor moves or the view changes: a modified buffer is
    // posted and an untouched one cancelled, so post's validation errors can surface from
    // navigation calls.
    checkActive();
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert) {
        if (m_bufferModified)
            post();
        else
            cancel();
    }
}

UpdateStatus TClientDataSet::updateStatus() const
{
    // A pending insert reports Inserted though it is not in the store yet; otherwise the current
    // record's status, or Unmodified with no current record.
    if (m_state == DataSetState::Insert)
        return UpdateStatus::Inserted;
    ensureView();
    return m_pos >= 0 ? m_view[size_t(m_pos)]->status : UpdateStatus::Unmodified;
}

// Starts an insert with one invalid value per field. On an empty view the insert becomes an
// append. Otherwise it is anchored before the current record, and post uses that anchor only if
// the record is still visible.
void TClientDataSet::beginInsert(bool appending)
{
    checkBrowseMode();
    fire(beforeInsert);
    fire(beforeScroll);
    ensureView();
    m_appending = appending || m_view.empty();
    m_insertBefore = m_appending ? nullptr : m_view[size_t(m_pos)];
    m_buffer.assign(size_t(m_store->fieldCount()), QVariant());
    // For a detail dataset the detail fields are prefilled from the master's current key,
    // converted to storage form, so the posted row falls within the master restriction.
    if (const auto key = masterKey()) {
        const std::vector<int> fields = detailFieldIndexes();
        for (size_t i = 0; i < fields.size(); ++i) {
            const FieldDef &def = m_store->fields().at(fields[i]);
            m_buffer[size_t(fields[i])] = values::toStorage(def.type, def.size, (*key)[i], def.name);
        }
    }
    m_state = DataSetState::Insert;
    m_bof = m_eof = false;
    // If onNewRecord throws, the dataset returns to Browse with an empty buffer and the exception
    // propagates; the before-events have already fired.
    try {
        fire(onNewRecord);
    } catch (...) {
        m_state = DataSetState::Browse;
        m_buffer.clear();
        throw;
    }
    // Values set in onNewRecord do not count as modifications, so leaving the record untouched
    // lets checkBrowseMode cancel it instead of posting.
    m_bufferModified = false;
    notify([](TDataSource *s) { s->notifyEditingChanged(); s->notifyDataSetChanged(); });
    fire(afterInsert);
    fire(afterScroll);
}

void TClientDataSet::append()
{
    beginInsert(true);
}

void TClientDataSet::insert()
{
    beginInsert(false);
}

void TClientDataSet::edit()
{
    // Already editing or inserting does nothing; on an empty view editing starts an append
    // instead.
    checkActive();
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        return;
    ensureView();
    if (m_view.empty()) {
        append();
        return;
    }
    fire(beforeEdit);
    // beforeEdit runs user code that may change the store, so the view is brought up to date again
    // before the current row is copied into the buffer.
    ensureView();
    m_buffer = m_view[size_t(m_pos)]->values;
    m_state = DataSetState::Edit;
    m_bufferModified = false;
    notify([](TDataSource *s) { s->notifyEditingChanged(); });
    fire(afterEdit);
}

void TClientDataSet::setFieldValue(int field, const QVariant &v)
{
    checkActive();
    // Only allowed in Edit or Insert, and read-only fields throw. The value is converted to
    // storage form, which may throw, before the buffer changes. Then the field's onChange runs and
    // sources hear of that one field.
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        throw DataSetError(QStringLiteral("Dataset not in edit or insert mode%1")
                               .arg(name.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(name)));
    TField *f = m_fields[size_t(field)].get();
    if (f->readOnly())
        throw DataSetError(QStringLiteral("Field '%1' cannot be modified").arg(f->fieldName()));
    const FieldDef &def = m_store->fields().at(field);
    m_buffer[size_t(field)] = values::toStorage(def.type, def.size, v, def.name);
    m_bufferModified = true;
    if (f->onChange)
        f->onChange(*f);
    notify([f](TDataSource *s) { s->notifyRecordChanged(f); });
}

void TClientDataSet::post()
{
    checkActive();
    // Writes the buffer to the store and returns to Browse; outside Edit or Insert it does
    // nothing.
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        return;
    fire(beforePost);
    // Required fields are checked after beforePost, so that handler may still fill them; a missing
    // one throws with the dataset left in its edit state.
    for (const auto &f : m_fields)
        if (f->required() && !m_buffer[size_t(f->index())].isValid())
            throw DataSetError(QStringLiteral("Field '%1' must have a value").arg(f->displayLabel()));

    ensureView();
    const Record *posted = nullptr;
    if (m_state == DataSetState::Insert) {
        const Record *before = nullptr;
        // The insert anchor is used only while it is still in the view; when appending, or once
        // the anchor is gone, null is passed instead.
        if (!m_appending && std::find(m_view.begin(), m_view.end(), m_insertBefore) != m_view.end())
            before = m_insertBefore;
        Record *r = m_store->insert(std::move(m_buffer), before);
        // The new record goes to its sorted slot if visible, and the cursor follows it.
        placeInView(r, std::nullopt);
        posted = r;
    } else {
        if (m_pos < 0)
            throw DataSetError(QStringLiteral("Record not found"));
        Record *r = m_view[size_t(m_pos)];
        bool changed = false;
        // Stops at the first differing field; an edit with no real change writes nothing to the
        // store.
        for (int i = 0; i < m_store->fieldCount() && !changed; ++i)
            changed = !values::identical(m_store->fields().at(i).type, r->values[size_t(i)], m_buffer[size_t(i)]);
        if (changed) {
            m_store->modify(r, std::move(m_buffer));
            // In natural order a modified record keeps its slot, so only the version is refreshed;
            // otherwise the record may move or leave the view.
            if (viewIsNatural())
                m_viewVersion = m_store->version();
            else
                placeInView(r, size_t(m_pos));
        }
        posted = r;
    }
    m_state = DataSetState::Browse;
    m_buffer.clear();
    m_bufferModified = false;
    m_bof = m_eof = false;
    // A record that stayed in view settles: a grid's footer then adds up the
    // difference instead of every row again.
    if (m_current == posted)
        notify([](TDataSource *s) { s->notifyEditingChanged(); s->notifyRecordSettled(); });
    else
        notify([](TDataSource *s) { s->notifyEditingChanged(); s->notifyDataSetChanged(); });
    fire(afterPost);
}

void TClientDataSet::cancel()
{
    checkActive();
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        return;
    // Discards the buffer without touching the store. A cancelled insert never reached the view,
    // so sources get a dataset change and afterScroll fires for the return to the old row. A
    // cancelled edit only settles the record.
    fire(beforeCancel);
    const bool wasInsert = m_state == DataSetState::Insert;
    m_state = DataSetState::Browse;
    m_buffer.clear();
    m_bufferModified = false;
    if (wasInsert)
        notify([](TDataSource *s) { s->notifyEditingChanged(); s->notifyDataSetChanged(); });
    else
        notify([](TDataSource *s) { s->notifyEditingChanged(); s->notifyRecordSettled(); });
    fire(afterCancel);
    if (wasInsert)
        fire(afterScroll);
}

void TClientDataSet::deleteRecord()
{
    checkActive();
    // In Insert, deleting just cancels the pending row; in Edit, the edit is cancelled and the
    // current record is then deleted. An empty view throws.
    if (m_state == DataSetState::Insert) {
        cancel();
        return;
    }
    if (m_state == DataSetState::Edit)
        cancel();
    ensureView();
    if (m_view.empty())
        throw DataSetError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    fire(beforeDelete);
    fire(beforeScroll);
    // The before-events run user code, so the view is brought up to date again before the record
    // is taken.
    ensureView();
    Record *r = m_view[size_t(m_pos)];
    m_store->remove(r);
    // The record is erased from the view directly and the version recorded, so no full rebuild
    // follows. The cursor keeps its index, now the next row, or moves back one when the last row
    // went: deleting index 4 of 5 leaves it on 3.
    m_view.erase(m_view.begin() + m_pos);
    m_viewVersion = m_store->version();
    if (m_pos >= int(m_view.size()))
        m_pos = int(m_view.size()) - 1;
    m_current = m_pos >= 0 ? m_view[size_t(m_pos)] : nullptr;
    // Both flags are cleared unless the view is now empty.
    m_bof = m_eof = m_view.empty();
    notify([](TDataSource *s) { s->notifyDataSetChanged(); });
    fire(afterDelete);
    fire(afterScroll);
}

// ------------------------------------------------------------ change log

int TClientDataSet::changeCount() const
{
    // Zero while closed.
    return m_store ? m_store->changeCount() : 0;
}

void TClientDataSet::mergeChangeLog()
{
    checkActive();
    m_store->mergeChangeLog();
}

void TClientDataSet::cancelUpdates()
{
    checkActive();
    // Any pending edit is cancelled before the store cancels its logged changes; ensureView then
    // picks up the store's changes through its version.
    if (m_state != DataSetState::Browse)
        cancel();
    m_store->cancelUpdates();
    ensureView();
    notify([](TDataSource *s) { s->notifyDataSetChanged(); });
}

bool TClientDataSet::logChanges() const
{
    // Reports true while closed.
    return m_store ? m_store->logChanges() : true;
}

void TClientDataSet::setLogChanges(bool on)
{
    checkActive();
    m_store->setLogChanges(on);
}

// ------------------------------------------------------------ filter

void TClientDataSet::compileFilter()
{
    // A blank text leaves no expression, so only onFilterRecord can reject rows. Otherwise the
    // text is compiled against the current fields, and openStore relies on a failed compile
    // throwing DataSetError.
    if (m_filterText.trimmed().isEmpty())
        m_filter.reset();
    else
        m_filter = std::make_unique<FilterExpression>(m_filterText, m_store->fields(), m_filterOptions);
}

void TClientDataSet::setFilter(const QString &text)
{
    // While closed or unfiltered the text is only stored, to be compiled later. Otherwise it is
    // compiled before anything is assigned, so an invalid text throws and keeps the old filter. A
    // valid one rebuilds the view and moves to the first row.
    if (!active() || !m_filtered) {
        m_filterText = text;
        return;
    }
    checkBrowseMode();
    std::unique_ptr<FilterExpression> compiled;
    if (!text.trimmed().isEmpty())
        compiled = std::make_unique<FilterExpression>(text, m_store->fields(), m_filterOptions);
    m_filterText = text;
    m_filter = std::move(compiled);
    resetViewState();
    first();
    notify([](TDataSource *s) { s->notifyDataSetChanged(); });
}

void TClientDataSet::setFiltered(bool on)
{
    // Turning filtering on compiles the stored text, which may throw before the flag changes;
    // either way the view is rebuilt and the cursor returns to the first row.
    if (!active()) {
        m_filtered = on;
        return;
    }
    checkBrowseMode();
    if (on)
        compileFilter();
    else
        m_filter.reset();
    m_filtered = on;
    resetViewState();
    first();
    notify([](TDataSource *s) { s->notifyDataSetChanged(); });
}

void TClientDataSet::setFilterOptions(FilterExpression::Options options)
{
    // The options are part of the compiled expression, so an active filter is recompiled with
    // them.
    m_filterOptions = options;
    if (active() && m_filtered)
        setFilter(m_filterText);
}

// ------------------------------------------------------------ indexes

void TClientDataSet::addIndex(const QString &indexName, const QString &fields, IndexOptions options,
                              const QString &descFields, const QString &caseInsFields)
{
    // Registers a named index definition in the store; the active order changes only when it is
    // selected through setIndexName.
    checkActive();
    IndexDef def;
    def.name = indexName;
    def.fields = splitFieldList(fields);
    def.descFields = splitFieldList(descFields);
    def.caseInsFields = splitFieldList(caseInsFields);
    def.unique = options.unique;
    def.descending = options.descending;
    def.caseInsensitive = options.caseInsensitive;
    m_store->addIndex(def);
}

void TClientDataSet::deleteIndex(const QString &indexName)
{
    checkActive();
    m_store->deleteIndex(indexName);
    // If the deleted index was the active one, matched case-insensitively, the view falls back to
    // natural order and is rebuilt.
    if (m_indexName.compare(indexName, Qt::CaseInsensitive) == 0) {
        m_indexName.clear();
        m_indexParts.clear();
        resetViewState();
        notify([](TDataSource *s) { s->notifyDataSetChanged(); });
    }
}

QList<IndexDef> TClientDataSet::indexDefs() const
{
    return m_store ? m_store->indexes() : QList<IndexDef>();
}

// Turns the index settings into key parts. A named index wins over a field list, and a missing
// name throws. A field list gives an unnamed definition with default options. With neither the
// parts stay empty, which means natural order.
void TClientDataSet::resolveIndex()
{
    m_indexParts.clear();
    if (!m_store)
        return;
    if (!m_indexName.isEmpty()) {
        const IndexDef *def = m_store->findIndex(m_indexName);
        if (!def)
            throw DataSetError(QStringLiteral("Index '%1' not found").arg(m_indexName));
        m_indexParts = m_store->keyParts(*def);
    } else if (!m_indexFieldNames.trimmed().isEmpty()) {
        IndexDef def;
        def.fields = splitFieldList(m_indexFieldNames);
        m_indexParts = m_store->keyParts(def);
    }
}

void TClientDataSet::chooseIndex(const QString &indexName, const QString &fields)
{
    // While closed the settings are only stored and resolved at open.
    if (!active()) {
        m_indexName = indexName;
        m_indexFieldNames = fields;
        return;
    }
    checkBrowseMode();
    const QString oldName = m_indexName, oldFields = m_indexFieldNames;
    m_indexName = indexName;
    m_indexFieldNames = fields;
    try {
        // On failure the previous settings are restored and re-resolved before rethrowing, so the
        // view keeps its old order.
        resolveIndex();
    } catch (...) {
        m_indexName = oldName;
        m_indexFieldNames = oldFields;
        resolveIndex();
        throw;
    }
    // The stored name is replaced by the definition's own name as the store holds it.
    if (const IndexDef *def = indexName.isEmpty() ? nullptr : m_store->findIndex(indexName))
        m_indexName = def->name;
    resetViewState();
    ensureView();
    notify([](TDataSource *s) { s->notifyDataSetChanged(); });
}

void TClientDataSet::setIndexName(const QString &indexName)
{
    // Selecting a named index clears the field list; setIndexFieldNames below does the reverse.
    chooseIndex(indexName, QString());
}

void TClientDataSet::setIndexFieldNames(const QString &fields)
{
    chooseIndex(QString(), fields);
}

// ------------------------------------------------------------ clones, master-detail

void TClientDataSet::cloneCursor(TClientDataSet &source, bool reset, bool keepSettings)
{
    // Makes this dataset another cursor on the source's store, sharing its rows. reset clears this
    // dataset's filter, index and master settings, and keepSettings keeps them. With neither, the
    // source's filter, index and master settings are copied. Cloning onto itself does nothing.
    source.checkActive();
    if (&source == this)
        return;
    if (reset) {
        m_filterText.clear();
        m_filtered = false;
        m_indexName.clear();
        m_indexFieldNames.clear();
        setMasterSource(nullptr);
        m_masterFields.clear();
    } else if (!keepSettings) {
        m_filterText = source.m_filterText;
        m_filtered = source.m_filtered;
        m_filterOptions = source.m_filterOptions;
        onFilterRecord = source.onFilterRecord;
        m_indexName = source.m_indexName;
        m_indexFieldNames = source.m_indexFieldNames;
        m_masterFields = source.m_masterFields;
        setMasterSource(source.masterSource());
    }
    // openStore re-resolves the settings against the shared fields, dropping any that no longer
    // fit.
    openStore(source.m_store);
}

TDataSource *TClientDataSet::masterSource() const
{
    return m_masterLink ? m_masterLink->dataSource() : nullptr;
}

void TClientDataSet::setMasterSource(TDataSource *source)
{
    // A source whose dataset is this one throws. Null removes the link; otherwise the link is
    // created once and retargeted, and the view is refiltered for the new master.
    if (source && source->dataSet() == this)
        throw DataSetError(QStringLiteral("A dataset cannot be its own master"));
    if (!source) {
        m_masterLink.reset();
    } else {
        if (!m_masterLink)
            m_masterLink = std::make_unique<MasterLink>(this);
        m_masterLink->setDataSource(source);
    }
    masterChanged();
}

void TClientDataSet::setMasterFields(const QString &fields)
{
    m_masterFields = fields;
    masterChanged();
}

void TClientDataSet::masterChanged()
{
    // Refilters for a new master row: it settles a pending edit, forces a rebuild, moves to the
    // first row and tells sources. While closed it does nothing.
    if (!active())
        return;
    checkBrowseMode();
    resetViewState();
    first();
    notify([](TDataSource *s) { s->notifyDataSetChanged(); });
}

// ------------------------------------------------------------ controls

void TClientDataSet::disableControls()
{
    // Calls nest, and each needs a matching enableControls.
    ++m_disableCount;
}

void TClientDataSet::enableControls()
{
    // Extra calls at zero are ignored; the last matching call sends a single dataset-changed
    // notice that covers everything suppressed meanwhile.
    if (m_disableCount > 0 && --m_disableCount == 0)
        notify([](TDataSource *s) { s->notifyDataSetChanged(); });
}

void TClientDataSet::attachSource(TDataSource *source)
{
    // Attaching the same source twice keeps a single entry.
    if (std::find(m_sources.begin(), m_sources.end(), source) == m_sources.end())
        m_sources.push_back(source);
}

void TClientDataSet::detachSource(TDataSource *source)
{
    // Removes every entry for the source; an unknown source is ignored.
    m_sources.erase(std::remove(m_sources.begin(), m_sources.end(), source), m_sources.end());
}

} // namespace kt::dataset
