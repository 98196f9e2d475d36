#include "client/saving/savefields.h"

namespace kt::saving {

void copyColumns(const dataset::TClientDataSet &from, dataset::TClientDataSet &to, const std::function<bool(const QString &)> &skip)
{
    for (int i = 0; i < to.fieldCount(); ++i) {
        dataset::TField *target = to.field(i);
        const dataset::TField *source = from.findField(target->fieldName());
        if (!source || (skip && skip(target->fieldName())))
            continue;
        const QVariant value = source->isNull() ? QVariant() : source->value();
        setIfPresent(to, target->fieldName(), value);
    }
}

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
