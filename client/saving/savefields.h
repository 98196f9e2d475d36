#pragma once

// Field access by name on rows whose columns differ from table to table:
// missing columns read as 0 / "" and are not written.

#include "platform/dataset/clientdataset.h"

#include <QString>
#include <QVariant>
#include <functional>

namespace kt::saving {

inline bool hasField(const dataset::TClientDataSet &ds, const QString &name)
{
    return ds.findField(name) != nullptr;
}

inline int intField(const dataset::TClientDataSet &ds, const QString &name)
{
    const dataset::TField *f = ds.findField(name);
    return f ? f->asInteger() : 0;
}

inline double floatField(const dataset::TClientDataSet &ds, const QString &name)
{
    const dataset::TField *f = ds.findField(name);
    return f ? f->asFloat() : 0.0;
}

inline QString textField(const dataset::TClientDataSet &ds, const QString &name)
{
    const dataset::TField *f = ds.findField(name);
    return f ? f->asString() : QString();
}

inline bool isNullField(const dataset::TClientDataSet &ds, const QString &name)
{
    const dataset::TField *f = ds.findField(name);
    return !f || f->isNull();
}

// Sets the column when the row has it and the value differs; the row must be in edit state.
inline void setIfPresent(dataset::TClientDataSet &ds, const QString &name, const QVariant &value)
{
    dataset::TField *f = ds.findField(name);
    if (!f)
        return;
    if (f->isNull() != !value.isValid() || (value.isValid() && f->value() != value))
        f->setValue(value);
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

// Copies every column of `to` that `from` has, by name, into the current row
// of `to` (which must be in edit or insert state); `skip` names columns that
// are left alone. Only differing values are written.
void copyColumns(const dataset::TClientDataSet &from, dataset::TClientDataSet &to,
                 const std::function<bool(const QString &column)> &skip = {});

// A column as text the way two copies of one row are compared.
QString comparableText(const dataset::TClientDataSet &ds, const QString &name);

} // namespace kt::saving
