/*
 * Holds rows in memory and finds a field's column through a name-to-index hash built once in the
 * constructor.
 */
#include "platform/report/reportdata.h"

namespace kt::report {

TableDataset::TableDataset(QString name, QStringList fields, std::vector<QVariantList> rows)
    : m_name(std::move(name))
    , m_fields(std::move(fields))
    , m_rows(std::move(rows))
{
    // For a duplicated field name, the later column overwrites the earlier one.
    for (int i = 0; i < m_fields.size(); ++i)
        m_columns.insert(m_fields.at(i), i);
}

void TableDataset::addRow(QVariantList row)
{
    m_rows.push_back(std::move(row));
}

QVariant TableDataset::value(int row, const QString &fieldName) const
{
    if (row < 0 || row >= int(m_rows.size()))
        return {};
    const int column = m_columns.value(fieldName, -1);
    // A bad row or an unknown field gives an invalid QVariant, and so does a row shorter than the
    // column index.
    return column < 0 ? QVariant() : m_rows[size_t(row)].value(column);
}

} // namespace kt::report
