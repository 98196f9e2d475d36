/*
 * Copies the rows of source that pass a non-blank filter into target by walking a cloned cursor,
 * so source keeps its own position and filter; target gets the field list and every row's stored
 * values in one setData call.
 */
#include "client/model/metadatacopy.h"

namespace kt::model {

void copyRows(const dataset::TClientDataSet &source, dataset::TClientDataSet &target, const QString &filter)
{
    dataset::TClientDataSet walker;
    walker.cloneCursor(const_cast<dataset::TClientDataSet &>(source), true);
    if (!filter.trimmed().isEmpty()) {
        walker.setFilter(filter);
        walker.setFiltered(true);
    }
    dataset::DataPacket packet;
    packet.fields = walker.fieldList();
    for (walker.first(); !walker.eof(); walker.next()) {
        dataset::RowValues row;
        row.reserve(size_t(walker.fieldCount()));
        for (int i = 0; i < walker.fieldCount(); ++i)
            row.push_back(walker.field(i)->storedValue());
        packet.rows.push_back(std::move(row));
    }
    target.setData(std::move(packet));
}

} // namespace kt::model
