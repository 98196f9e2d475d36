#pragma once

#include "platform/dataset/datapacket.h"
#include "platform/dataset/datastore.h"
#include "platform/dataset/field.h"
#include "platform/dataset/filterexpression.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kt::dataset {

class TDataSource;

enum class DataSetState { Inactive, Browse, Edit, Insert };

struct LocateOptions {
    bool caseInsensitive = false;
    bool partialKey = false; // text fields match by prefix
};

struct IndexOptions {
    bool unique = false;
    bool descending = false;
    bool caseInsensitive = false;
};

// A position that can be returned to while the row exists.
struct Bookmark {
    const DataStore *store = nullptr;
    const Record *record = nullptr;
    bool isValid() const { return record != nullptr; }
};

// An in-memory dataset with a cursor, a change log, filters, local indexes,
// cursor clones and master-detail links. Rows live in a DataStore that cursor
// clones share; each TClientDataSet is one cursor with its own position,
// filter, current index and edit buffer.
class TClientDataSet {
public:
    using Event = std::function<void(TClientDataSet &)>;

    TClientDataSet();
    ~TClientDataSet();
    TClientDataSet(const TClientDataSet &) = delete;
    TClientDataSet &operator=(const TClientDataSet &) = delete;

    QString name;
    int tag = 0;

    // ----- structure and activation
    FieldDefs &fieldDefs() { return m_fieldDefs; }
    void createDataSet();                       // empty dataset with fieldDefs()
    void close();
    bool active() const { return m_state != DataSetState::Inactive; }
    DataSetState state() const { return m_state; }

    // ----- fields
    int fieldCount() const { return int(m_fields.size()); }
    TField *field(int i) const { return m_fields.at(size_t(i)).get(); }
    TField *fieldByName(const QString &name) const; // throws when absent
    TField *findField(const QString &name) const;   // nullptr when absent
    const FieldDefs &fieldList() const;

    // ----- whole data
    QByteArray data() const;                 // data packet, including the change log
    void setData(const QByteArray &packet);  // replaces data and change log; throws PacketError
    void setData(DataPacket &&packet);       // rows in stored form, nothing logged
    void assignStore(std::shared_ptr<DataStore> store);
    QByteArray delta() const;                // delta packet of the change log
    DeltaPacket deltaPacket() const;
    void saveToFile(const QString &path) const; // written whole or not at all
    void loadFromFile(const QString &path);
    void emptyDataSet();
    std::shared_ptr<DataStore> store() const { return m_store; }

    // ----- navigation
    void first();
    void last();
    void next();
    void prior();
    int moveBy(int distance);
    bool eof() const;
    bool bof() const;
    int recNo() const;                       // 1-based; -1 when empty
    void setRecNo(int recNo);
    int recordCount() const;                 // visible rows (filter and master range applied)
    bool isEmpty() const { return recordCount() == 0; }
    bool locate(const QString &fieldNames, const QVariant &values, LocateOptions options = {});
    Bookmark bookmark() const;
    bool bookmarkValid(const Bookmark &b) const;
    void gotoBookmark(const Bookmark &b);   // throws when the row is gone

    // ----- editing
    void append();
    void insert();
    void edit();
    void post();
    void cancel();
    void deleteRecord();
    void checkBrowseMode(); // posts a modified edit, cancels an untouched one
    bool modified() const { return m_bufferModified; }
    UpdateStatus updateStatus() const;

    // ----- change log
    int changeCount() const;
    void mergeChangeLog();
    void cancelUpdates();
    bool logChanges() const;
    void setLogChanges(bool on);

    // ----- filter
    QString filter() const { return m_filterText; }
    void setFilter(const QString &text);
    bool filtered() const { return m_filtered; }
    void setFiltered(bool on);
    FilterExpression::Options filterOptions() const { return m_filterOptions; }
    void setFilterOptions(FilterExpression::Options options);
    // An extra row test on top of the filter text (applies while filtered).
    std::function<bool(TClientDataSet &, const RowValues &)> onFilterRecord;

    // ----- indexes
    void addIndex(const QString &name, const QString &fields, IndexOptions options = {},
                  const QString &descFields = {}, const QString &caseInsFields = {});
    void deleteIndex(const QString &name);
    QList<IndexDef> indexDefs() const;
    QString indexName() const { return m_indexName; }
    void setIndexName(const QString &name);
    QString indexFieldNames() const { return m_indexFieldNames; }
    void setIndexFieldNames(const QString &fields);

    // ----- clones and master-detail
    void cloneCursor(TClientDataSet &source, bool reset, bool keepSettings = false);
    TDataSource *masterSource() const;
    void setMasterSource(TDataSource *source);
    QString masterFields() const { return m_masterFields; }
    void setMasterFields(const QString &fields);

    // ----- controls
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return m_disableCount > 0; }

    // ----- events (one handler each; throwing from a Before… event aborts the operation)
    Event beforeScroll, afterScroll;
    Event beforePost, afterPost;
    Event beforeInsert, afterInsert, onNewRecord;
    Event beforeEdit, afterEdit;
    Event beforeDelete, afterDelete;
    Event beforeCancel, afterCancel;
    Event afterOpen, beforeClose;

    // Used by TField and TDataSource.
    const QVariant &currentValue(int field) const;
    QVariant originalValue(int field) const;
    void setFieldValue(int field, const QVariant &v);
    void attachSource(TDataSource *source);
    void detachSource(TDataSource *source);

private:
    class MasterLink;
    friend class MasterLink;

    void checkActive() const;
    void openStore(std::shared_ptr<DataStore> store);
    void rebuildFields();
    void ensureView() const;
    void rebuildView() const;
    bool visibleInView(const Record *record) const;
    bool passesView(const Record *record, const std::optional<RowValues> &key, const std::vector<int> &fields) const;
    bool viewIsNatural() const;
    size_t sortedPosition(const Record *record) const;
    void placeInView(Record *record, std::optional<size_t> naturalSlot);
    void resetViewState();
    void compileFilter();
    void resolveIndex();
    void chooseIndex(const QString &indexName, const QString &fields);
    void masterChanged();
    std::optional<RowValues> masterKey() const;
    std::vector<int> detailFieldIndexes() const;
    void beginInsert(bool appending);
    void moveTo(int position);
    void fire(const Event &e);
    template <typename F> void notify(F f) const;
    const RowValues *currentRow() const;

    std::shared_ptr<DataStore> m_store;
    FieldDefs m_fieldDefs;
    std::vector<std::unique_ptr<TField>> m_fields;
    DataSetState m_state = DataSetState::Inactive;

    // The cursor's visible rows in order, rebuilt when the store changed behind its back.
    mutable std::vector<Record *> m_view;
    mutable quint64 m_viewVersion = 0;
    mutable int m_pos = -1;
    mutable const Record *m_current = nullptr;
    bool m_eof = true;
    bool m_bof = true;

    RowValues m_buffer;
    bool m_bufferModified = false;
    bool m_appending = false;
    const Record *m_insertBefore = nullptr;

    QString m_filterText;
    bool m_filtered = false;
    FilterExpression::Options m_filterOptions;
    std::unique_ptr<FilterExpression> m_filter;

    QString m_indexName;
    QString m_indexFieldNames;
    std::vector<IndexKeyPart> m_indexParts;

    std::unique_ptr<MasterLink> m_masterLink;
    QString m_masterFields;

    std::vector<TDataSource *> m_sources;
    int m_disableCount = 0;
};

} // namespace kt::dataset
