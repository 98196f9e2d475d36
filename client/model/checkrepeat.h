#pragma once

// The duplicate check of list tables: do the changed rows of a list repeat a
// value among themselves or of a stored row?

#include "platform/dataset/clientdataset.h"

#include <QString>

namespace kt::model {

// The duplicate check over the rows of a list walk (update_flag > 0 counts as
// changed). s_fields is ";"-separated. Returns the update_index of the first
// repeating row, with the walk positioned on it, or 0.
int Script_CheckRepeat(dataset::TClientDataSet *walk, const QString &s_fields, const QString &s_table_name, const QString &s_key_field,
                const QString &s_filter_sql);

} // namespace kt::model
