#pragma once

#include "platform/dataset/fieldtypes.h"

#include <QHash>
#include <QStringList>
#include <memory>
#include <vector>

namespace kt::dataset {

// What the change log says of a row. The numeric values are written into
// packets: never renumber them.
enum class UpdateStatus : quint8 { Unmodified = 0, Inserted = 1, Modified = 2, Deleted = 3 };

using RowValues = std::vector<QVariant>;

// One row of a dataset. Cursors point at rows; only the store creates,
// changes and destroys them.
struct Record {
    RowValues values;                   // current values (for a deleted row: its values as stored)
    std::unique_ptr<RowValues> original; // values as stored, for a modified row
    qint64 order = 0;                   // position in the natural order
    quint64 changeSeq = 0;              // order of the first change, for the delta
    UpdateStatus status = UpdateStatus::Unmodified;
};

struct IndexDef {
    QString name;
    QStringList fields;
    QStringList descFields;    // fields sorted descending
    QStringList caseInsFields; // text fields compared without regard to case
    bool unique = false;
    bool descending = false;   // every field descending
    bool caseInsensitive = false;
};

struct IndexKeyPart {
    int field;
    bool descending;
    bool caseInsensitive;
};

// The rows, the change log and the index definitions that a dataset and its
// cursor clones share. Every change of a row goes through here, so that the
// change log, the natural order and the unique indexes stay consistent.
class DataStore {
public:
    explicit DataStore(FieldDefs fields);
    ~DataStore();
    DataStore(const DataStore &) = delete;
    DataStore &operator=(const DataStore &) = delete;

    const FieldDefs &fields() const { return m_fields; }
    int fieldCount() const { return int(m_fields.size()); }
    int fieldIndex(const QString &name) const; // -1 when absent; names compare case-insensitively

    // Live rows in natural order, and deleted rows kept for the change log.
    // allRowsInOrder() merges both, as packets carry them.
    const std::vector<std::unique_ptr<Record>> &rows() const { return m_rows; }
    const std::vector<std::unique_ptr<Record>> &deletedRows() const { return m_deleted; }
    std::vector<const Record *> allRowsInOrder() const;

    // Bumped on every change; cursors compare it with the version of their view.
    quint64 version() const { return m_version; }

    bool logChanges() const { return m_logChanges; }
    void setLogChanges(bool on) { m_logChanges = on; }

    // Row changes. Each throws DataSetError (and changes nothing, `values`
    // included: they are taken only once the keys are checked) on a key violation.
    Record *insert(RowValues &&values, const Record *before); // before == nullptr: append
    void modify(Record *record, RowValues &&values);
    void remove(Record *record);

    // Loading: appends a row with a given change status (used by packet decoding and providers).
    void appendLoaded(RowValues values, UpdateStatus status, std::unique_ptr<RowValues> original, quint64 changeSeq);
    void reserve(size_t rows) { m_rows.reserve(rows); }

    void mergeChangeLog();
    void cancelUpdates();
    void clear(); // removes every row and the change log

    int changeCount() const { return m_inserted + m_modified + int(m_deleted.size()); }
    // Changed rows (inserted, modified, deleted) in the order they were first changed.
    std::vector<const Record *> changedRecords() const;

    // Indexes are shared by all cursors on the store; each cursor chooses its own current one.
    const QList<IndexDef> &indexes() const { return m_indexes; }
    const IndexDef *findIndex(const QString &name) const;
    void addIndex(const IndexDef &def); // throws on a bad field, a duplicate name or duplicate keys of a unique index
    void deleteIndex(const QString &name);
    std::vector<IndexKeyPart> keyParts(const IndexDef &def) const; // throws on an unknown field

    int compareKeys(const std::vector<IndexKeyPart> &parts, const RowValues &a, const RowValues &b) const;

private:
    struct UniqueIndex;
    void checkUnique(const RowValues &values, const Record *exclude) const;
    void uniqueAdd(Record *record);
    void uniqueRemove(Record *record);
    void rebuildUnique();
    size_t positionOf(const Record *record) const;
    void renumber();
    void markChanged(Record *record);
    int findFolded(QStringView folded) const;

    FieldDefs m_fields;
    std::vector<QString> m_foldedNames;
    std::vector<int> m_nameSlots; // open addressing over m_foldedNames; -1 is an empty slot
    std::vector<std::unique_ptr<Record>> m_rows;
    std::vector<std::unique_ptr<Record>> m_deleted;
    QList<IndexDef> m_indexes;
    std::vector<std::unique_ptr<UniqueIndex>> m_unique;
    qint64 m_lastLoadedOrder = 0;
    quint64 m_version = 1;
    quint64 m_nextChangeSeq = 1;
    int m_inserted = 0;
    int m_modified = 0;
    bool m_logChanges = true;
};

} // namespace kt::dataset
