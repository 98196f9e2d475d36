/*
 * Renders a column as text for comparing two copies of a row: empty when missing or null,
 * date-times to the millisecond, others as the field's own text.
 */
#include "client/saving/savefields.h"

namespace kt::saving {

QString comparableText(const dataset::TClientDataSet &ds, const QString &name)
{
    const dataset::TField *f = ds.findField(name);
    if (!f || f->isNull())
        return {};
    if (f->dataType() == dataset::FieldType::DateTime)
        return f->asDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    return f->asString();
}

} // namespace kt::saving
