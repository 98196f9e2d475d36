/*
 * Small accessors over the current row of a component dataset. A missing column reads as 0 or
 * empty, and writing to one does nothing. locateComponentRow must place the row first.
 */
#include "client/model/componentrow.h"

namespace kt::model {

int ComponentRow::integer(const char *column) const
{
    const dataset::TField *f = m_rows.findField(QLatin1String(column));
    return f ? f->asInteger() : 0;
}

QString ComponentRow::text(const char *column) const
{
    const dataset::TField *f = m_rows.findField(QLatin1String(column));
    return f ? f->asString() : QString();
}

bool ComponentRow::has(const char *column) const
{
    return m_rows.findField(QLatin1String(column)) != nullptr;
}

// A substring test, so a keyword contained in a longer one also matches.
bool ComponentRow::style(const char *keyword) const
{
    return text("style_str").contains(QString::fromUtf8(keyword));
}

bool locateComponentRow(dataset::TClientDataSet &rows, int component_number)
{
    return rows.active() && rows.locate(QStringLiteral("component_number"), component_number);
}

void writeComponentColumn(dataset::TClientDataSet &rows, const char *column, const QVariant &value)
{
    dataset::TField *f = rows.findField(QLatin1String(column));
    if (!f)
        return;
    // Each write is posted at once, one column per edit.
    rows.edit();
    f->setValue(value);
    rows.post();
}

} // namespace kt::model
