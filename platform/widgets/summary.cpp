/*
 * Accumulates a column summary over stored values and turns it into display text. add folds in one
 * value at a time. replace updates the result for one changed value when that can be done without
 * a full pass, and returns false when the caller must rebuild the summary from scratch. Sums are
 * kept twice, as a double and as an exact count of millionths, and the exact total is used while
 * every value has fit it.
 */
#include "platform/widgets/summary.h"

#include "platform/dataset/values.h"
#include "platform/dataset/valuecodec.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>

namespace kt::widgets {

namespace values = dataset::values;

namespace {

// A number in millionths when it has at most six decimals and fits.
std::optional<qint64> millionthsOf(double d)
{
    // The negated comparison also rejects NaN. 9e9 millionths is about 9e15, still below 2^53, so
    // every such integer is exact in a double.
    if (!(std::fabs(d) < 9e9))
        return std::nullopt;
    const qint64 n = std::llround(d * 1e6);
    // The round trip must give back the same double. For example, 0.1 becomes 100000 and back to
    // 0.1, while 0.1234567 becomes 123457, which no longer matches, so it is refused.
    if (double(n) / 1e6 != d)
        return std::nullopt;
    return n;
}

// The double nearest to a count of millionths, rounded once.
double fromMillionths(qint64 n)
{
    char text[32];
    // The magnitude is taken in unsigned arithmetic, so the most negative qint64 does not overflow
    // when negated.
    const quint64 magnitude = n < 0 ? quint64(0) - quint64(n) : quint64(n);
    // Writing the decimal text and parsing it back gives the double nearest to the exact value in
    // one rounding; for example, -1500000 becomes "-1.500000" and so -1.5.
    const int length = std::snprintf(text, sizeof text, "%s%llu.%06llu", n < 0 ? "-" : "",
                                     static_cast<unsigned long long>(magnitude / 1000000),
                                     static_cast<unsigned long long>(magnitude % 1000000));
    double d = 0;
    std::from_chars(text, text + length, d);
    return d;
}

} // namespace

void SummaryAccumulator::add(const QVariant &stored)
{
    if (values::isNull(stored))
        return;
    // Nulls are left out of the count for every kind, so an Average divides only by values that
    // are present.
    ++m_count;
    switch (m_kind) {
    case SummaryKind::Sum:
    case SummaryKind::Average: {
        const double d = values::toDouble(m_type, stored);
        m_sum += d;
        if (m_exact) {
            const std::optional<qint64> n = millionthsOf(d);
            // Once one value has more than six decimals or the total overflows, the sum stays
            // inexact for the rest of the accumulator's life.
            m_exact = n && !__builtin_add_overflow(m_millionths, *n, &m_millionths);
        }
        break;
    }
    case SummaryKind::Max:
        if (!m_extreme.isValid() || values::compareStored(m_type, stored, m_extreme) > 0)
            m_extreme = stored;
        break;
    case SummaryKind::Min:
        if (!m_extreme.isValid() || values::compareStored(m_type, stored, m_extreme) < 0)
            m_extreme = stored;
        break;
    default:
        break;
    }
}

bool SummaryAccumulator::replace(const QVariant &before, const QVariant &after)
{
    if (values::identical(m_type, before, after))
        return true;
    const bool wasNull = values::isNull(before), isNull = values::isNull(after);
    switch (m_kind) {
    case SummaryKind::Count:
        break;
    case SummaryKind::Sum:
    case SummaryKind::Average: {
        // Only an exact total can take a difference without drifting from a fresh sum.
        const std::optional<qint64> from = wasNull ? 0 : millionthsOf(values::toDouble(m_type, before));
        const std::optional<qint64> to = isNull ? 0 : millionthsOf(values::toDouble(m_type, after));
        qint64 total = 0;
        if (!m_exact || !from || !to || __builtin_sub_overflow(m_millionths, *from, &total)
            || __builtin_add_overflow(total, *to, &total))
            return false;
        m_millionths = total;
        break;
    }
    case SummaryKind::Max:
    case SummaryKind::Min: {
        const int sign = m_kind == SummaryKind::Max ? 1 : -1;
        // The value that went may have been the extreme: only a fresh walk knows the next one.
        if (!wasNull && (!m_extreme.isValid() || sign * values::compareStored(m_type, before, m_extreme) >= 0))
            return false;
        if (!isNull && (!m_extreme.isValid() || sign * values::compareStored(m_type, after, m_extreme) > 0))
            m_extreme = after;
        break;
    }
    case SummaryKind::None:
        return true;
    }
    // This runs only when the kind's own update succeeded; it adds one when a null became a value
    // and subtracts one in the opposite case.
    m_count += qint64(!isNull) - qint64(!wasNull);
    return true;
}

double SummaryAccumulator::sum() const
{
    return m_exact ? fromMillionths(m_millionths) : m_sum;
}

QVariant SummaryAccumulator::result() const
{
    switch (m_kind) {
    // With no non-null values, Sum and Average give an invalid QVariant, which summaryText shows
    // as empty text; Count gives 0.
    case SummaryKind::Sum: return m_count ? QVariant(sum()) : QVariant();
    case SummaryKind::Average: return m_count ? QVariant(sum() / double(m_count)) : QVariant();
    case SummaryKind::Count: return QVariant(int(m_count));
    case SummaryKind::Max:
    case SummaryKind::Min: return m_extreme;
    case SummaryKind::None: break;
    }
    return QVariant();
}

QString summaryText(const ViewColumn &column, SummaryKind kind, dataset::FieldType type, const QVariant &value)
{
    if (kind == SummaryKind::None || !value.isValid())
        return QString();
    if (kind == SummaryKind::Count)
        return QString::number(value.toInt());
    // Sum and Average are always numeric; Max and Min are numeric only for numeric field types,
    // and otherwise use the editor's display text.
    const bool numeric = kind == SummaryKind::Sum || kind == SummaryKind::Average || dataset::isNumericType(type);
    if (!numeric)
        return column.editor().displayText(type, value); // the max or min of dates or texts
    // Sum and Average results are already doubles, while a Max or Min is still a stored value that
    // needs converting by its field type.
    const double d = (kind == SummaryKind::Sum || kind == SummaryKind::Average) ? value.toDouble()
                                                                                 : values::toDouble(type, value);
    // A summary format set on the column comes first, then the currency editor's number format,
    // then plain float text.
    if (!column.summaryFormat().trimmed().isEmpty())
        return dataset::codec::formatFloat(column.summaryFormat(), d);
    if (column.editor().kind == EditorKind::Currency)
        return column.editor().formatNumber(d);
    return dataset::codec::floatToText(d);
}

} // namespace kt::widgets
