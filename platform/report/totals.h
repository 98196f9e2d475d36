#pragma once

#include "platform/report/expressiontext.h"

#include <QVariant>

// The running value of one aggregate of a report: SUM, COUNT, MIN, MAX or
// AVG over the rows it has been given since it was last reset.
namespace kt::report {

class Total {
public:
    explicit Total(AggregateKind kind = AggregateKind::Sum)
        : m_kind(kind)
    {}

    void reset() { *this = Total(m_kind); }
    // One more row; for every kind but COUNT with the value of its expression.
    void addRow(const QVariant &value = {});
    // SUM and AVG of no rows are 0, COUNT is 0, MIN and MAX are empty.
    QVariant value() const;

private:
    AggregateKind m_kind;
    double m_sum = 0;
    qint64 m_rows = 0;
    qint64 m_values = 0; // rows with a value (not empty, not null)
    QVariant m_min;
    QVariant m_max;
};

} // namespace kt::report
