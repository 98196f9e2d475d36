#include "platform/widgets/summary.h"

#include "platform/dataset/values.h"
#include "platform/dataset/valuecodec.h"

namespace kt::widgets {

namespace values = dataset::values;

void SummaryAccumulator::add(const QVariant &stored)
{
    if (values::isNull(stored))
        return;
    ++m_count;
    switch (m_kind) {
    case SummaryKind::Sum:
    case SummaryKind::Average:
        m_sum += values::toDouble(m_type, stored);
        break;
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

QVariant SummaryAccumulator::result() const
{
    switch (m_kind) {
    case SummaryKind::Sum: return m_count ? QVariant(m_sum) : QVariant();
    case SummaryKind::Average: return m_count ? QVariant(m_sum / double(m_count)) : QVariant();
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
    const bool numeric = kind == SummaryKind::Sum || kind == SummaryKind::Average || dataset::isNumericType(type);
    if (!numeric)
        return column.editor().displayText(type, value); // the max or min of dates or texts
    const double d = (kind == SummaryKind::Sum || kind == SummaryKind::Average) ? value.toDouble()
                                                                                 : values::toDouble(type, value);
    if (!column.summaryFormat().trimmed().isEmpty())
        return dataset::codec::formatFloat(column.summaryFormat(), d);
    if (column.editor().kind == EditorKind::Currency)
        return column.editor().formatNumber(d);
    return dataset::codec::floatToText(d);
}

} // namespace kt::widgets
