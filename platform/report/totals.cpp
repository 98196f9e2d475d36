/*
 * Keeps one aggregate row by row. addRow counts every row and skips empty and null values. It then
 * either adds numbers up or keeps the least or greatest value seen, with a comparison that orders
 * numeric texts as numbers. value reads the result in the kind's terms.
 */
#include "platform/report/totals.h"

#include "platform/dataset/valuecodec.h"

namespace kt::report {

namespace {

// Numbers compare as numbers, texts that read as numbers too; anything else as Qt orders it.
bool less(const QVariant &a, const QVariant &b)
{
    double x = 0, y = 0;
    // Dates are kept out of the numeric comparison even when their text parses, so they compare as
    // QVariant orders them.
    const bool numbers = dataset::codec::parseFloat(a.toString(), x) && dataset::codec::parseFloat(b.toString(), y)
                         && a.typeId() != QMetaType::QDateTime && b.typeId() != QMetaType::QDateTime;
    if (numbers)
        return x < y;
    return QVariant::compare(a, b) == QPartialOrdering::Less;
}

} // namespace

void Total::addRow(const QVariant &value)
{
    ++m_rows;
    // COUNT counts every row, empty or not, so it needs nothing beyond m_rows.
    if (m_kind == AggregateKind::Count || !value.isValid() || value.isNull())
        return;
    ++m_values;
    if (m_kind == AggregateKind::Sum || m_kind == AggregateKind::Avg) {
        double number = 0;
        // Texts go through the codec's parser, as in less; other types use QVariant's own
        // conversion.
        if (value.typeId() == QMetaType::QString)
            dataset::codec::parseFloat(value.toString(), number);
        else
            number = value.toDouble();
        m_sum += number;
    } else if (m_kind == AggregateKind::Min) {
        // The first value always becomes the minimum, since m_min starts empty.
        if (m_values == 1 || less(value, m_min))
            m_min = value;
    } else if (m_values == 1 || less(m_max, value)) {
        m_max = value;
    }
}

QVariant Total::value() const
{
    switch (m_kind) {
    case AggregateKind::Sum: return m_sum;
    case AggregateKind::Count: return m_rows;
    // Divides by the rows that have a value: 10, 20 and a null give 30 / 2 = 15.
    case AggregateKind::Avg: return m_values ? m_sum / double(m_values) : 0.0;
    case AggregateKind::Min: return m_min;
    case AggregateKind::Max: return m_max;
    }
    return {};
}

} // namespace kt::report
