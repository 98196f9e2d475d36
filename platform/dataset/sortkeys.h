#pragma once

#include "platform/dataset/datastore.h"

#include <vector>

namespace kt::dataset {

// Sorts rows by the parts of an index key as DataStore::compareKeys orders
// them; rows with equal keys keep their order.
void sortByKey(std::vector<Record *> &rows, const FieldDefs &fields, const std::vector<IndexKeyPart> &parts);

} // namespace kt::dataset
