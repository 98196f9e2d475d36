#pragma once

// Reading and writing a column of a dataset's current row where the column
// may be missing: metadata rows of older installations lack newer columns,
// and the document tables have only the numbering columns their kind needs.
// A missing column reads as 0 or "" and is not written.

#include "platform/dataset/clientdataset.h"
#include "platform/dataset/values.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

namespace kt::model {

inline const dataset::TField *fieldOrNull(const dataset::TClientDataSet &ds, const QString &name)
{
    return ds.active() ? ds.findField(name) : nullptr;
}

inline bool hasField(const dataset::TClientDataSet &ds, const QString &name) { return fieldOrNull(ds, name) != nullptr; }
inline bool hasField(const dataset::TClientDataSet &ds, const char *name) { return hasField(ds, QString::fromLatin1(name)); }

// The integer in the current row (or the row being edited); 0 when the column is missing or there is no row.
inline int intField(const dataset::TClientDataSet &ds, const QString &name)
{
    const dataset::TField *f = fieldOrNull(ds, name);
    return f ? f->asInteger() : 0;
}
inline int intField(const dataset::TClientDataSet &ds, const char *name) { return intField(ds, QString::fromLatin1(name)); }

inline double floatField(const dataset::TClientDataSet &ds, const QString &name)
{
    const dataset::TField *f = fieldOrNull(ds, name);
    return f ? f->asFloat() : 0.0;
}
inline double floatField(const dataset::TClientDataSet &ds, const char *name) { return floatField(ds, QString::fromLatin1(name)); }

// The text in the current row; empty when the column is missing or there is no row.
inline QString textField(const dataset::TClientDataSet &ds, const QString &name)
{
    const dataset::TField *f = fieldOrNull(ds, name);
    return f ? f->asString() : QString();
}
inline QString textField(const dataset::TClientDataSet &ds, const char *name) { return textField(ds, QString::fromLatin1(name)); }

inline bool isNullField(const dataset::TClientDataSet &ds, const QString &name)
{
    const dataset::TField *f = fieldOrNull(ds, name);
    return !f || f->isNull();
}

// Sets the column when the row has it and the value differs; the row must be in edit state.
inline void setIfPresent(dataset::TClientDataSet &ds, const QString &name, const QVariant &value)
{
    dataset::TField *f = name.isEmpty() ? nullptr : ds.findField(name);
    if (!f)
        return;
    if (!f->holds(value))
        f->setValue(value);
}
inline void setIfPresent(dataset::TClientDataSet &ds, const char *name, const QVariant &value)
{
    setIfPresent(ds, QString::fromLatin1(name), value);
}

// Puts the current row into edit state unless it already is.
inline void editRow(dataset::TClientDataSet &ds)
{
    if (ds.state() == dataset::DataSetState::Browse)
        ds.edit();
}

inline void postRow(dataset::TClientDataSet &ds)
{
    if (ds.state() != dataset::DataSetState::Browse)
        ds.post();
}

// Moves the cursor of ds to the row another cursor of the same rows is on
// (when ds shows that row).
inline void showRow(dataset::TClientDataSet &ds, const dataset::TClientDataSet &at)
{
    try {
        const dataset::Bookmark b = at.bookmark();
        if (ds.bookmarkValid(b))
            ds.gotoBookmark(b);
    } catch (const std::exception &) {
        // A row the cursor does not show: the cursor stays.
    }
}

// A column's value, null kept as null.
inline QVariant valueOf(const dataset::TField &f)
{
    return f.isNull() ? QVariant() : f.value();
}

// Copies every column of `to` that `from` has, by name, from the current row
// of `from` into the current row of `to` (which must be in edit or insert
// state); `skip` names columns that are left alone. Only differing values are
// written. The columns are matched once, then copied for as many rows as asked.
class ColumnCopy {
public:
    ColumnCopy(const dataset::TClientDataSet &from, dataset::TClientDataSet &to,
               const std::function<bool(const QString &column)> &skip = {})
    {
        for (int i = 0; i < to.fieldCount(); ++i) {
            dataset::TField *target = to.field(i);
            const QString name = target->fieldName();
            const dataset::TField *source = from.findField(name);
            if (source && !(skip && skip(name)))
                m_columns.push_back({source, to.findField(name)});
        }
    }
    void copyRow() const
    {
        for (const auto &[source, target] : m_columns) {
            // Columns of one type are compared and handed over in their stored
            // form: the public form of a date-time goes through the time zone,
            // which was most of copying a line.
            if (source->dataType() == target->dataType()) {
                const QVariant &stored = source->storedValue();
                if (!dataset::values::identical(source->dataType(), stored, target->storedValue()))
                    target->setValue(source->dataType() == dataset::FieldType::DateTime && !source->isNull()
                                         ? QVariant::fromValue(dataset::values::WallClockValue{stored.toLongLong()})
                                         : valueOf(*source));
                continue;
            }
            const QVariant value = valueOf(*source);
            if (!target->holds(value))
                target->setValue(value);
        }
    }

private:
    std::vector<std::pair<const dataset::TField *, dataset::TField *>> m_columns;
};

inline void copyColumns(const dataset::TClientDataSet &from, dataset::TClientDataSet &to,
                        const std::function<bool(const QString &column)> &skip = {})
{
    ColumnCopy(from, to, skip).copyRow();
}

// Deletes every row whose key column holds a number, through a cursor of its own.
inline void removeRowsWithKey(dataset::TClientDataSet &rows, const QString &key, int number)
{
    dataset::TClientDataSet walk;
    walk.cloneCursor(rows, true);
    for (walk.first(); !walk.eof();)
        if (walk.findField(key) && walk.fieldByName(key)->asInteger() == number)
            walk.deleteRecord();
        else
            walk.next();
}

} // namespace kt::model
