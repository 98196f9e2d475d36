#pragma once

#include "platform/dataset/datastore.h"

#include <QString>

namespace kt::dataset {

// Profiled: walks over many rows (filters, sorts, locates) waited on memory
// for each row's record, then its value list, then a text, each a separate
// heap block; asking for them a few rows ahead lets the waits overlap.
// `rows` holds Record pointers (plain or owning); `textField` (or -1) names a
// text column whose characters are wanted as well.
template <typename Rows> inline void prefetchRowAhead(const Rows &rows, size_t r, int textField = -1)
{
    const size_t count = rows.size();
    if (r + 16 < count)
        __builtin_prefetch(&*rows[r + 16]);
    if (r + 8 < count) {
        const RowValues &ahead = rows[r + 8]->values;
        const char *from = reinterpret_cast<const char *>(ahead.data());
        const char *to = reinterpret_cast<const char *>(ahead.data() + ahead.size());
        for (const char *line = from; line < to && line < from + 256; line += 64)
            __builtin_prefetch(line);
    }
    if (textField >= 0 && r + 4 < count) {
        const QVariant &v = rows[r + 4]->values[size_t(textField)];
        if (v.data_ptr().type() == QMetaType::fromType<QString>())
            __builtin_prefetch(static_cast<const QString *>(v.constData())->constData());
    }
}

// The characters of every text of the row four ahead, for walks that read
// whole rows (writing a packet).
template <typename Rows> inline void prefetchTextsAhead(const Rows &rows, size_t r)
{
    if (r + 4 >= rows.size())
        return;
    for (const QVariant &v : rows[r + 4]->values)
        if (v.data_ptr().type() == QMetaType::fromType<QString>())
            __builtin_prefetch(static_cast<const QString *>(v.constData())->constData());
}

} // namespace kt::dataset
