/*
 * Holds a table's rows in display order together with a change log of inserted, modified and
 * deleted rows, a case-insensitive field-name lookup and unique-index enforcement. Each live row
 * carries an order number spaced kOrderGap from its neighbours, so a row can be slotted between
 * two others by halving the gap. Deleted rows move to m_deleted but keep their number, which lets
 * cancelUpdates and allRowsInOrder put them back in place. Mutations run checkUnique before
 * touching anything, take the row out of and back into every unique index's hash map, and bump
 * m_version.
 */
#include "platform/dataset/datastore.h"
#include "platform/dataset/dataseterror.h"
#include "platform/dataset/values.h"

#include <QDateTime>
#include <algorithm>

namespace kt::dataset {

namespace {

// Spacing between neighbouring live rows' order numbers: with 2^20, about twenty inserts in front
// of the same row fit by halving before renumber() is needed.
constexpr qint64 kOrderGap = qint64(1) << 20;

size_t hashValue(FieldType type, const QVariant &v, bool caseInsensitive)
{
    // Every null hashes to this one constant, so null keys share a bucket and the full compare
    // decides whether they clash.
    if (!v.isValid())
        return 0x9e3779b97f4a7c15ull;
    switch (type) {
    case FieldType::Integer: return qHash(v.toInt());
    case FieldType::LargeInt:
    case FieldType::Currency:
    case FieldType::DateTime: return qHash(v.toLongLong());
    case FieldType::Float: return qHash(v.toDouble());
    case FieldType::Boolean: return qHash(v.toBool());
    case FieldType::String:
    // Case-folding before hashing makes 'ABC' and 'abc' hash alike, matching the case-insensitive
    // compare that checkUnique then applies.
    case FieldType::Memo: return caseInsensitive ? qHash(v.toString().toCaseFolded()) : qHash(v.toString());
    case FieldType::Date: return qHash(v.toDate().toJulianDay());
    case FieldType::Time: return qHash(v.toTime().msecsSinceStartOfDay());
    case FieldType::Blob: return qHash(v.toByteArray());
    }
    return 0;
}

// FNV-1a over the UTF-16 units: field names are short, and Qt's seeded
// string hash with its generic compare took a tenth of saving an order.
size_t nameHash(QStringView name)
{
    // The 64-bit FNV-1a offset basis; 0x100000001b3 below is its prime.
    size_t h = 0xcbf29ce484222325ull;
    for (const QChar c : name)
        h = (h ^ c.unicode()) * 0x100000001b3ull;
    return h;
}

bool containsName(const QStringList &list, const QString &name)
{
    // Case-insensitive membership test, used for an index definition's descFields and
    // caseInsFields lists.
    return std::any_of(list.begin(), list.end(), [&](const QString &s) { return s.compare(name, Qt::CaseInsensitive) == 0; });
}

} // namespace

// One hash map per unique index, from a key's hash to every record with that hash; records sharing
// a hash are told apart by a full compare in checkUnique.
struct DataStore::UniqueIndex {
    QString name;
    std::vector<IndexKeyPart> parts;
    QMultiHash<size_t, Record *> map;
};

DataStore::DataStore(FieldDefs fields)
    : m_fields(std::move(fields))
{
    // Smallest power of two that is at least 8 and at least twice the field count, so the mask
    // works and at most half the slots fill, leaving an empty slot to end every probe. Example: 10
    // fields gives 8, 16, then 32.
    size_t slotCount = 8;
    while (slotCount < size_t(m_fields.size()) * 2)
        slotCount *= 2;
    m_nameSlots.assign(slotCount, -1);
    m_foldedNames.reserve(size_t(m_fields.size()));
    for (int i = 0; i < m_fields.size(); ++i) {
        m_foldedNames.push_back(m_fields.at(i).name.toCaseFolded());
        // Looked up before this field's own slot is filled, so only earlier fields are seen and a
        // name equal to one of them after case folding is rejected.
        if (findFolded(m_foldedNames.back()) >= 0)
            throw DataSetError(QStringLiteral("Duplicate field name '%1'").arg(m_fields.at(i).name));
        size_t slot = nameHash(m_foldedNames.back()) & (slotCount - 1);
        // Linear probing: on a taken slot, try the next one, wrapping at the end.
        while (m_nameSlots[slot] >= 0)
            slot = (slot + 1) & (slotCount - 1);
        m_nameSlots[slot] = i;
    }
}

int DataStore::findFolded(QStringView folded) const
{
    const size_t mask = m_nameSlots.size() - 1;
    // The loop ends at the first empty slot (-1), which exists because at most half the slots are
    // filled.
    for (size_t slot = nameHash(folded) & mask;; slot = (slot + 1) & mask) {
        const int i = m_nameSlots[slot];
        if (i < 0)
            return -1;
        const QString &name = m_foldedNames[size_t(i)];
        // Exact UTF-16 comparison; both sides are expected to be folded already.
        if (name.size() == folded.size()
            && std::equal(folded.utf16(), folded.utf16() + folded.size(), name.utf16()))
            return i;
    }
}

DataStore::~DataStore() = default;

int DataStore::fieldIndex(const QString &name) const
{
    // Folding the case of every name looked up made a new string each time,
    // a tenth of saving an order; names are mostly given folded already.
    if (const int i = findFolded(name); i >= 0)
        return i;
    return findFolded(name.toCaseFolded());
}

size_t DataStore::positionOf(const Record *record) const
{
    // Binary search to the first row whose order is not below the record's, then a walk forward to
    // the exact pointer; a record not among the live rows, such as a deleted one, throws.
    auto it = std::lower_bound(m_rows.begin(), m_rows.end(), record->order,
                               [](const std::unique_ptr<Record> &r, qint64 order) { return r->order < order; });
    while (it != m_rows.end() && it->get() != record)
        ++it;
    if (it == m_rows.end())
        throw DataSetError(QStringLiteral("Record not found"));
    return size_t(it - m_rows.begin());
}

void DataStore::renumber()
{
    // Deleted rows keep their place between the live rows they stood between,
    // so that cancelling the changes puts them back where they were.
    std::vector<Record *> deleted;
    // Example: live rows at orders 5 and 7 with a deleted row at 6 become 2^20 and 2^21, and the
    // deleted row gets 2^20 + 1, still between them. Deleted rows past the last live row get that
    // row's number plus 1, 2 and so on.
    for (auto &d : m_deleted)
        deleted.push_back(d.get());
    std::sort(deleted.begin(), deleted.end(), [](Record *a, Record *b) { return a->order < b->order; });
    size_t di = 0;
    qint64 next = kOrderGap;
    for (auto &row : m_rows) {
        qint64 shift = 1;
        while (di < deleted.size() && deleted[di]->order < row->order)
            deleted[di++]->order = next - kOrderGap + shift++;
        row->order = next;
        next += kOrderGap;
    }
    for (qint64 shift = 1; di < deleted.size(); ++di)
        deleted[di]->order = next - kOrderGap + shift++;
}

void DataStore::markChanged(Record *record)
{
    // A changeSeq of 0 means no logged change; only a row's first change takes a number, so it
    // keeps its place in the change log through later edits.
    if (record->changeSeq == 0)
        record->changeSeq = m_nextChangeSeq++;
}

Record *DataStore::insert(RowValues &&values, const Record *before)
{
    // Checked before any state changes, so a key violation leaves the store as it was.
    checkUnique(values, nullptr);
    auto record = std::make_unique<Record>();
    record->values = std::move(values);
    size_t at = m_rows.size();
    if (before && !m_rows.empty()) {
        at = positionOf(before);
        // With no row before the insertion point, prev is placed two gaps below the first row.
        // Example: a first row at 2^20 gives prev -2^20 and mid 0, one gap before it.
        qint64 prev = at > 0 ? m_rows[at - 1]->order : m_rows[at]->order - 2 * kOrderGap;
        qint64 mid = prev + (m_rows[at]->order - prev) / 2;
        // mid == prev means the neighbours' orders are adjacent integers. renumber() spreads them
        // a gap apart without moving rows, so at still points to the same place, and the midpoint
        // is taken again.
        if (mid == prev) {
            renumber();
            prev = at > 0 ? m_rows[at - 1]->order : m_rows[at]->order - 2 * kOrderGap;
            mid = prev + (m_rows[at]->order - prev) / 2;
        }
        record->order = mid;
    } else {
        // Appending puts the row one gap past the last live row, or at one gap in an empty store.
        record->order = m_rows.empty() ? kOrderGap : m_rows.back()->order + kOrderGap;
    }
    // Without change logging the row stays Unmodified and leaves nothing in the log.
    if (m_logChanges) {
        record->status = UpdateStatus::Inserted;
        markChanged(record.get());
        ++m_inserted;
    }
    Record *raw = record.get();
    m_rows.insert(m_rows.begin() + qsizetype(at), std::move(record));
    uniqueAdd(raw);
    ++m_version;
    return raw;
}

void DataStore::modify(Record *record, RowValues &&values)
{
    checkUnique(values, record);
    // The entry is removed under the old values' hash before they are replaced and added back
    // under the new one; removing after the change would look under the wrong hash.
    uniqueRemove(record);
    // Only the first change of an unchanged row saves its original values; later changes to a
    // Modified row keep that first original, and an Inserted row stays Inserted with no original.
    if (record->status == UpdateStatus::Unmodified && m_logChanges) {
        record->original = std::make_unique<RowValues>(std::move(record->values));
        record->status = UpdateStatus::Modified;
        markChanged(record);
        ++m_modified;
    }
    record->values = std::move(values);
    uniqueAdd(record);
    ++m_version;
}

void DataStore::remove(Record *record)
{
    const size_t at = positionOf(record);
    // Done while record->values are still the ones hashed on add; the record stays alive through
    // owned until the end of this call.
    uniqueRemove(record);
    std::unique_ptr<Record> owned = std::move(m_rows[at]);
    m_rows.erase(m_rows.begin() + qsizetype(at));
    ++m_version;
    switch (record->status) {
    case UpdateStatus::Inserted:
        --m_inserted;
        // owned is freed on return.
        return; // a row that never reached the database leaves no trace
    case UpdateStatus::Modified:
        --m_modified;
        // A modified row goes to the log as deleted, carrying its original values rather than its
        // edits.
        record->values = std::move(*record->original);
        record->original.reset();
        break;
    case UpdateStatus::Unmodified:
        // Without change logging an unchanged row is simply freed.
        if (!m_logChanges)
            return;
        markChanged(record);
        break;
    case UpdateStatus::Deleted:
        break;
    }
    record->status = UpdateStatus::Deleted;
    m_deleted.push_back(std::move(owned));
}

void DataStore::appendLoaded(RowValues values, UpdateStatus status, std::unique_ptr<RowValues> original, quint64 changeSeq)
{
    auto record = std::make_unique<Record>();
    record->values = std::move(values);
    record->status = status;
    record->original = std::move(original);
    if (status != UpdateStatus::Unmodified) {
        // A loaded changed row with no sequence number takes the next one; m_nextChangeSeq is kept
        // past every loaded number so later changes sort after them.
        record->changeSeq = changeSeq ? changeSeq : m_nextChangeSeq;
        m_nextChangeSeq = std::max(m_nextChangeSeq, record->changeSeq + 1);
    }
    // Loaded rows, deleted ones included, arrive in natural order.
    m_lastLoadedOrder = std::max(m_lastLoadedOrder, m_rows.empty() ? 0 : m_rows.back()->order) + kOrderGap;
    record->order = m_lastLoadedOrder;
    if (status == UpdateStatus::Deleted) {
        m_deleted.push_back(std::move(record));
    } else {
        if (status == UpdateStatus::Inserted)
            ++m_inserted;
        else if (status == UpdateStatus::Modified)
            ++m_modified;
        Record *raw = record.get();
        m_rows.push_back(std::move(record));
        uniqueAdd(raw);
    }
    ++m_version;
}

void DataStore::mergeChangeLog()
{
    // Accepting the log frees the deleted rows and makes every live row Unmodified with changeSeq
    // 0, so changedRecords() is empty afterwards; order numbers stay as they are.
    m_deleted.clear();
    for (auto &row : m_rows) {
        row->status = UpdateStatus::Unmodified;
        row->original.reset();
        row->changeSeq = 0;
    }
    m_inserted = m_modified = 0;
    ++m_version;
}

void DataStore::cancelUpdates()
{
    std::vector<std::unique_ptr<Record>> kept;
    kept.reserve(m_rows.size() + m_deleted.size());
    // Inserted rows are left behind in m_rows and freed when m_rows is replaced below.
    for (auto &row : m_rows) {
        if (row->status == UpdateStatus::Inserted)
            continue;
        if (row->status == UpdateStatus::Modified) {
            row->values = std::move(*row->original);
            row->original.reset();
        }
        row->status = UpdateStatus::Unmodified;
        row->changeSeq = 0;
        kept.push_back(std::move(row));
    }
    for (auto &row : m_deleted) {
        row->status = UpdateStatus::Unmodified;
        row->changeSeq = 0;
        kept.push_back(std::move(row));
    }
    // Deleted rows kept their order numbers, so sorting by order puts them back between the rows
    // they stood between.
    std::stable_sort(kept.begin(), kept.end(), [](const auto &a, const auto &b) { return a->order < b->order; });
    m_rows = std::move(kept);
    m_deleted.clear();
    m_inserted = m_modified = 0;
    // Rebuilt rather than adjusted, because values, membership and order all changed at once.
    rebuildUnique();
    ++m_version;
}

void DataStore::clear()
{
    m_rows.clear();
    m_deleted.clear();
    m_inserted = m_modified = 0;
    rebuildUnique();
    ++m_version;
}

std::vector<const Record *> DataStore::allRowsInOrder() const
{
    // Merges the live rows, already in order, with the deleted rows sorted by order; a deleted row
    // with an order equal to a live row's comes after it. Example: live 1 and 3 with deleted 2
    // gives 1, 2, 3.
    std::vector<const Record *> deleted;
    deleted.reserve(m_deleted.size());
    for (const auto &r : m_deleted)
        deleted.push_back(r.get());
    std::sort(deleted.begin(), deleted.end(), [](const Record *a, const Record *b) { return a->order < b->order; });
    std::vector<const Record *> all;
    all.reserve(m_rows.size() + deleted.size());
    size_t d = 0;
    for (const auto &r : m_rows) {
        while (d < deleted.size() && deleted[d]->order < r->order)
            all.push_back(deleted[d++]);
        all.push_back(r.get());
    }
    while (d < deleted.size())
        all.push_back(deleted[d++]);
    return all;
}

std::vector<const Record *> DataStore::changedRecords() const
{
    std::vector<const Record *> changed;
    changed.reserve(size_t(changeCount()));
    for (const auto &row : m_rows)
        if (row->status != UpdateStatus::Unmodified)
            changed.push_back(row.get());
    for (const auto &row : m_deleted)
        changed.push_back(row.get());
    // Sorted by changeSeq, giving the sequence in which rows were first changed, whatever their
    // place in the table.
    std::sort(changed.begin(), changed.end(), [](const Record *a, const Record *b) { return a->changeSeq < b->changeSeq; });
    return changed;
}

const IndexDef *DataStore::findIndex(const QString &name) const
{
    for (const IndexDef &d : m_indexes)
        if (d.name.compare(name, Qt::CaseInsensitive) == 0)
            return &d;
    return nullptr;
}

std::vector<IndexKeyPart> DataStore::keyParts(const IndexDef &def) const
{
    std::vector<IndexKeyPart> parts;
    for (const QString &name : def.fields) {
        // Names are trimmed before lookup, and a part is descending or case-insensitive if the
        // whole index is or if its field is listed in descFields or caseInsFields.
        const int i = fieldIndex(name.trimmed());
        if (i < 0)
            throw DataSetError(QStringLiteral("Field '%1' not found").arg(name.trimmed()));
        parts.push_back({i, def.descending || containsName(def.descFields, name.trimmed()),
                         def.caseInsensitive || containsName(def.caseInsFields, name.trimmed())});
    }
    return parts;
}

void DataStore::addIndex(const IndexDef &def)
{
    // All checks run before anything is stored, so a rejected definition changes nothing.
    if (def.name.trimmed().isEmpty())
        throw DataSetError(QStringLiteral("An index needs a name"));
    if (findIndex(def.name))
        throw DataSetError(QStringLiteral("Duplicate index name '%1'").arg(def.name));
    if (def.fields.isEmpty())
        throw DataSetError(QStringLiteral("Index '%1' has no fields").arg(def.name));
    std::vector<IndexKeyPart> parts = keyParts(def);
    if (def.unique) {
        auto u = std::make_unique<UniqueIndex>();
        u->name = def.name;
        u->parts = std::move(parts);
        m_unique.push_back(std::move(u));
        // Each row is checked only against rows already added, then added itself; on the first
        // clash the new index is popped and the error rethrown, leaving the earlier indexes as
        // they were.
        try {
            for (auto &row : m_rows) {
                checkUnique(row->values, row.get());
                uniqueAdd(row.get());
            }
        } catch (...) {
            m_unique.pop_back();
            throw;
        }
    }
    m_indexes.append(def);
    ++m_version;
}

void DataStore::deleteIndex(const QString &name)
{
    const IndexDef *def = findIndex(name);
    if (!def)
        throw DataSetError(QStringLiteral("Index '%1' not found").arg(name));
    // Copied because def points into m_indexes, which removeIf below changes; both removals then
    // match this exact stored spelling.
    const QString stored = def->name;
    m_unique.erase(std::remove_if(m_unique.begin(), m_unique.end(), [&](const auto &u) { return u->name == stored; }),
                   m_unique.end());
    m_indexes.removeIf([&](const IndexDef &d) { return d.name == stored; });
    ++m_version;
}

int DataStore::compareKeys(const std::vector<IndexKeyPart> &parts, const RowValues &a, const RowValues &b) const
{
    for (const IndexKeyPart &p : parts) {
        // The first part that differs decides, and a descending part flips its sign. Example:
        // parts (A ascending, B descending), rows (1,5) and (1,3): A ties, B gives +1, flipped to
        // -1, so (1,5) sorts first.
        int c = values::compareStored(m_fields.at(p.field).type, a[size_t(p.field)], b[size_t(p.field)], p.caseInsensitive);
        if (c != 0)
            return p.descending ? -c : c;
    }
    return 0;
}

namespace {
size_t keyHash(const FieldDefs &fields, const std::vector<IndexKeyPart> &parts, const RowValues &values)
{
    size_t h = 0;
    for (const IndexKeyPart &p : parts)
        h = h * 31 + hashValue(fields.at(p.field).type, values[size_t(p.field)], p.caseInsensitive);
    return h;
}
} // namespace

void DataStore::checkUnique(const RowValues &values, const Record *exclude) const
{
    for (const auto &u : m_unique) {
        const size_t h = keyHash(m_fields, u->parts, values);
        // Equal keys sit together in a QMultiHash, so this walks only entries with hash h; exclude
        // lets a modified row keep its own key.
        for (auto it = u->map.constFind(h); it != u->map.cend() && it.key() == h; ++it) {
            if (it.value() != exclude && compareKeys(u->parts, it.value()->values, values) == 0)
                throw DataSetError(QStringLiteral("Key violation in unique index '%1'").arg(u->name));
        }
    }
}

void DataStore::uniqueAdd(Record *record)
{
    for (auto &u : m_unique)
        u->map.insert(keyHash(m_fields, u->parts, record->values), record);
}

void DataStore::uniqueRemove(Record *record)
{
    // remove(key, value) drops only this record's entry, not others with the same hash; it finds
    // it only while record->values match what was hashed on add.
    for (auto &u : m_unique)
        u->map.remove(keyHash(m_fields, u->parts, record->values), record);
}

void DataStore::rebuildUnique()
{
    // Called by cancelUpdates() and clear(), where rows' values and membership changed wholesale.
    for (auto &u : m_unique) {
        u->map.clear();
        for (auto &row : m_rows)
            u->map.insert(keyHash(m_fields, u->parts, row->values), row.get());
    }
}

} // namespace kt::dataset
