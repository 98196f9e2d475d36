#pragma once

#include "platform/dataset/fieldtypes.h"
#include "platform/widgets/viewcolumns.h"

namespace kt::widgets {

// Adds up the stored values of one field for a footer or group footer.
// Count counts the values that are not null; the others skip nulls.
//
// Numbers with at most six decimals are added exactly, in millionths, so a
// sum does not depend on the order of the rows and the same total comes out
// whether it was added up anew or changed by one row's difference.
class SummaryAccumulator {
public:
    SummaryAccumulator(SummaryKind kind, dataset::FieldType type) : m_kind(kind), m_type(type) {}

    void add(const QVariant &stored);
    // One counted value became another (null for a row that went): false when
    // the summary cannot follow exactly and must be added up again.
    bool replace(const QVariant &before, const QVariant &after);
    // Sum and average: a double; count: an int; max and min: the stored value.
    // Null when there was nothing to add up (count gives 0).
    QVariant result() const;

private:
    double sum() const;

    SummaryKind m_kind;
    dataset::FieldType m_type;
    double m_sum = 0;
    bool m_exact = true; // every number so far had at most six decimals
    qint64 m_millionths = 0;
    qint64 m_count = 0;
    QVariant m_extreme;
};

// The footer text of a summary value in the column's format.
QString summaryText(const ViewColumn &column, SummaryKind kind, dataset::FieldType type, const QVariant &value);

} // namespace kt::widgets
