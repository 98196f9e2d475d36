#pragma once

#include "platform/dataset/fieldtypes.h"
#include "platform/widgets/viewcolumns.h"

namespace kt::widgets {

// Adds up the stored values of one field for a footer or group footer.
// Count counts the values that are not null; the others skip nulls.
class SummaryAccumulator {
public:
    SummaryAccumulator(SummaryKind kind, dataset::FieldType type) : m_kind(kind), m_type(type) {}

    void add(const QVariant &stored);
    // Sum and average: a double; count: an int; max and min: the stored value.
    // Null when there was nothing to add up (count gives 0).
    QVariant result() const;

private:
    SummaryKind m_kind;
    dataset::FieldType m_type;
    double m_sum = 0;
    qint64 m_count = 0;
    QVariant m_extreme;
};

// The footer text of a summary value in the column's format.
QString summaryText(const ViewColumn &column, SummaryKind kind, dataset::FieldType type, const QVariant &value);

} // namespace kt::widgets
