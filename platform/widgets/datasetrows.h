#pragma once

#include "platform/dataset/clientdataset.h"
#include "platform/dataset/datasource.h"

#include <QObject>
#include <functional>

namespace kt::widgets {

// The rows of a dataset as a control sees them. Row r is the dataset's record
// r + 1 in the cursor's own order (its filter, index and master range); while
// a new record is being inserted it shows as one more row at the end.
//
// Values are read through a private cursor clone, so that painting, sorting or
// summing never moves the user's cursor. Only moveTo() and setValue() move it,
// because the user asked for that row.
class DataSetRows : public QObject, private dataset::DataLink {
    Q_OBJECT
public:
    explicit DataSetRows(QObject *parent = nullptr);
    ~DataSetRows() override;

    void setDataSource(dataset::TDataSource *source);
    dataset::TDataSource *dataSource() const { return DataLink::dataSource(); }
    dataset::TClientDataSet *dataSet() const; // nullptr unless bound to an active dataset

    int rowCount() const;
    int currentRow() const; // -1 when there is none
    bool isEditing() const; // edit or insert state
    bool isInserting() const;

    int fieldIndex(const QString &name) const; // -1 when absent; names compare case-insensitively
    dataset::FieldType fieldType(int field) const;
    dataset::TField *field(int field) const;

    // The stored form of a value (an invalid QVariant is null). The current
    // row in edit or insert state shows its edit buffer.
    QVariant storedValue(int row, int field) const;
    // Every row's stored value of one field, in row order: one walk for sorts and sums.
    std::vector<QVariant> columnValues(int field) const;
    // The same values handed to visit one by one, none of them copied.
    void visitColumn(int field, const std::function<void(const QVariant &)> &visit) const;
    // The value the dataset holds for a row, passing over a pending edit;
    // null for the row being inserted.
    QVariant postedValue(int row, int field) const;
    // True while rowsReset is sent because the current record settled (posted
    // or cancelled in place): the other rows and their values are as before.
    bool onlyCurrentRowSettled() const { return m_settling; }
    // Then the first and last row whose contents changed: the settled row
    // where it was edited and where it stands now, and the rows between.
    std::pair<int, int> settledRows() const;

    // Move the user's cursor; false (after error()) when the dataset refuses,
    // for instance because the pending edit cannot be posted.
    bool moveTo(int row);
    // Writes one value into a row (moving the cursor there), posting at once
    // when asked. False (after error()) when the dataset refuses.
    bool setValue(int row, int field, const QVariant &value, bool post);
    bool post();
    // As setValue, but a value the row already holds is left alone: writing
    // it would still put the row in edit state and post it.
    enum class Write { Unchanged, Written, Refused };
    Write write(int row, int field, const QVariant &value, bool post);

signals:
    void rowsReset();            // rows, their order, the fields or the dataset changed
    void rowChanged(int row);    // values of one row changed
    void currentRowChanged(int row);
    void editStateChanged();   // entered or left edit or insert state
    void error(const QString &message);

private:
    void activeChanged() override;
    void dataSetChanged() override;
    void recordSettled() override;
    void dataSetScrolled() override;
    void recordChanged(dataset::TField *field) override;
    void editingChanged() override;
    void layoutChanged() override;

    dataset::TClientDataSet *reader() const;
    template <typename F> bool guarded(F f);

    mutable dataset::TClientDataSet m_clone;
    mutable bool m_cloneStale = true;
    bool m_settling = false;
    int m_editedRow = -1; // where the current record stood when its edit or insert began
};

} // namespace kt::widgets
