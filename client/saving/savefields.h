#pragma once

// Column access for the save steps: the model's readers and writers of
// columns that may be missing, and the two comparisons of stored copies.

#include "client/model/fieldvalues.h"

#include <functional>

namespace kt::saving {

using model::editRow;
using model::floatField;
using model::hasField;
using model::intField;
using model::isNullField;
using model::postRow;
using model::setIfPresent;
using model::showRow;
using model::textField;

// Copies every column of `to` that `from` has, by name, into the current row
// of `to` (which must be in edit or insert state); `skip` names columns that
// are left alone. Only differing values are written.
void copyColumns(const dataset::TClientDataSet &from, dataset::TClientDataSet &to,
                 const std::function<bool(const QString &column)> &skip = {});

// A column as text the way two copies of one row are compared.
QString comparableText(const dataset::TClientDataSet &ds, const QString &name);

} // namespace kt::saving
