/*
 * Gives a dataset column its reads and writes through one cursor. Every read asks the dataset for
 * the current value at this field's index and converts that stored value with the values helpers.
 * Every write hands the value to the dataset's setFieldValue.
 */
#include "platform/dataset/field.h"
#include "platform/dataset/clientdataset.h"
#include "platform/dataset/values.h"

namespace kt::dataset {

TField::TField(TClientDataSet *dataSet, int index, const FieldDef &def)
    : m_dataSet(dataSet), m_index(index), m_name(def.name), m_type(def.type), m_size(def.size),
      m_required(def.required), m_readOnly(def.readOnly)
{
}

const QVariant &TField::storedValue() const
{
    return m_dataSet->currentValue(m_index);
}

QVariant TField::value() const
{
    return values::toPublic(m_type, storedValue());
}

QVariant TField::oldValue() const
{
    return values::toPublic(m_type, m_dataSet->originalValue(m_index));
}

// Converts v to its stored form before comparing, so an error that values::toStorage raises for a
// value it cannot convert reaches the caller.
bool TField::holds(const QVariant &v) const
{
    return values::identical(m_type, storedValue(), values::toStorage(m_type, m_size, v, m_name));
}

QString TField::asString() const
{
    return values::toText(m_type, storedValue());
}

int TField::asInteger() const
{
    // Narrows the 64-bit value to int.
    return int(values::toInt64(m_type, storedValue()));
}

qint64 TField::asLargeInt() const
{
    return values::toInt64(m_type, storedValue());
}

double TField::asFloat() const
{
    return values::toDouble(m_type, storedValue());
}

bool TField::asBoolean() const
{
    return values::toBool(m_type, storedValue());
}

QDateTime TField::asDateTime() const
{
    return values::toDateTime(m_type, storedValue());
}

QByteArray TField::asBytes() const
{
    const QVariant &v = storedValue();
    // A byte array comes back unchanged; any other value comes back as the UTF-8 of its text form.
    if (v.typeId() == QMetaType::QByteArray)
        return v.toByteArray();
    return asString().toUtf8();
}

void TField::setValue(const QVariant &v)
{
    m_dataSet->setFieldValue(m_index, v);
}

} // namespace kt::dataset
