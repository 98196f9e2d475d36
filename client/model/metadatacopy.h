#pragma once

#include "platform/dataset/clientdataset.h"

namespace kt::model {

// Gives target the structure of source and a copy of its rows that pass the
// filter (all rows when it is blank); the copy counts as unchanged. The
// source's own cursor and filter are left alone.
void copyRows(const dataset::TClientDataSet &source, dataset::TClientDataSet &target, const QString &filter);

} // namespace kt::model
