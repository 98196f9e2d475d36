#pragma once

// Reading a column of a dataset's current row where the column may be
// missing: metadata rows of older installations lack newer columns, and the
// document tables have only the numbering columns their kind needs.

#include "platform/dataset/clientdataset.h"

namespace kt::document {

inline const dataset::TField *fieldOrNull(const dataset::TClientDataSet &ds, const QString &name)
{
    return ds.active() ? ds.findField(name) : nullptr;
}

// The integer in the current row (or the row being edited); 0 when the column is missing or there is no row.
inline int intField(const dataset::TClientDataSet &ds, const QString &name)
{
    const dataset::TField *f = fieldOrNull(ds, name);
    return f ? f->asInteger() : 0;
}
inline int intField(const dataset::TClientDataSet &ds, const char *name) { return intField(ds, QString::fromLatin1(name)); }

// The text in the current row; empty when the column is missing or there is no row.
inline QString textField(const dataset::TClientDataSet &ds, const char *name)
{
    const dataset::TField *f = fieldOrNull(ds, QString::fromLatin1(name));
    return f ? f->asString() : QString();
}

inline bool hasField(const dataset::TClientDataSet &ds, const char *name) { return ds.findField(QLatin1String(name)) != nullptr; }

} // namespace kt::document
