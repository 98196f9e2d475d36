#pragma once

// Column access for the save steps: the model's readers and writers of
// columns that may be missing, and the two comparisons of stored copies.

#include "client/model/fieldvalues.h"

namespace kt::saving {

using model::copyColumns;
using model::editRow;
using model::floatField;
using model::hasField;
using model::intField;
using model::isNullField;
using model::postRow;
using model::setIfPresent;
using model::showRow;
using model::textField;

// A column as text the way two copies of one row are compared.
QString comparableText(const dataset::TClientDataSet &ds, const QString &name);

} // namespace kt::saving
