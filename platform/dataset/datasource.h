#pragma once

#include <QObject>
#include <vector>

namespace kt::dataset {

class TClientDataSet;
class TField;
class TDataSource;

// Something that follows a dataset through a data source: a data-aware
// control, or a detail dataset following its master.
class DataLink {
public:
    virtual ~DataLink();
    void setDataSource(TDataSource *source);
    TDataSource *dataSource() const { return m_source; }
    TClientDataSet *dataSet() const;

    virtual void activeChanged() {}
    virtual void dataSetChanged() {}          // rows, order or filter changed: redraw everything
    virtual void dataSetScrolled() {}         // the cursor moved
    virtual void recordChanged(TField *) {}   // a field of the current row changed (nullptr: the whole row)
    virtual void editingChanged() {}          // entered or left edit/insert state
    // The current record left edit or insert state and is still in view: no
    // other row came, went or changed, only this one's values may differ from
    // what was shown while editing (its place in the order too). Followers
    // that cannot use the difference redraw everything.
    virtual void recordSettled() { dataSetChanged(); }
    virtual void layoutChanged() {}           // the field list changed

private:
    TDataSource *m_source = nullptr;
};

// Connects data-aware controls to a dataset. Setting the dataset to null
// detaches them (cheap bulk edits); setting it again redraws them.
class TDataSource : public QObject {
    Q_OBJECT
public:
    explicit TDataSource(QObject *parent = nullptr);
    ~TDataSource() override;

    TClientDataSet *dataSet() const { return m_dataSet; }
    void setDataSet(TClientDataSet *dataSet);
    bool enabled() const { return m_enabled; }
    void setEnabled(bool on);

    // Called by the dataset.
    void notifyActiveChanged();
    void notifyDataSetChanged();
    void notifyRecordSettled(); // links hear recordSettled; signal listeners dataSetChanged
    void notifyScrolled();
    void notifyRecordChanged(TField *field);
    void notifyEditingChanged();
    void notifyLayoutChanged();
    void dataSetDestroyed();

signals:
    void activeChanged();
    void dataSetChanged();
    void scrolled();
    void recordChanged(kt::dataset::TField *field);
    void stateChanged();
    void layoutChanged();

private:
    friend class DataLink;
    template <typename F> void forEachLink(F f);

    TClientDataSet *m_dataSet = nullptr;
    bool m_enabled = true;
    std::vector<DataLink *> m_links;
};

} // namespace kt::dataset
