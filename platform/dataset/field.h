#pragma once

#include "platform/dataset/fieldtypes.h"

#include <QDateTime>
#include <functional>

namespace kt::dataset {

class TClientDataSet;

// A column of a dataset as seen through one cursor: reads and writes the
// cursor's current row (or its edit buffer while editing or inserting).
class TField {
public:
    TField(TClientDataSet *dataSet, int index, const FieldDef &def);

    TClientDataSet *dataSet() const { return m_dataSet; }
    int index() const { return m_index; }
    const QString &fieldName() const { return m_name; }
    FieldType dataType() const { return m_type; }
    int size() const { return m_size; }

    bool required() const { return m_required; }
    void setRequired(bool on) { m_required = on; }
    bool readOnly() const { return m_readOnly; }
    void setReadOnly(bool on) { m_readOnly = on; }
    bool visible() const { return m_visible; }
    void setVisible(bool on) { m_visible = on; }
    QString displayLabel() const { return m_displayLabel.isEmpty() ? m_name : m_displayLabel; }
    void setDisplayLabel(const QString &label) { m_displayLabel = label; }

    // The value in its public form (Currency as double); an invalid QVariant is null.
    QVariant value() const;
    // The stored form: exactly what packets carry.
    const QVariant &storedValue() const;
    // The value the current row had when it was loaded or last accepted.
    QVariant oldValue() const;
    bool isNull() const { return !storedValue().isValid(); }
    // True when setting v would leave the stored value as it is; compared in
    // the stored form, as a date-time's public form goes through the time zone.
    bool holds(const QVariant &v) const;

    QString asString() const;
    int asInteger() const;
    qint64 asLargeInt() const;
    double asFloat() const;
    double asCurrency() const { return asFloat(); }
    bool asBoolean() const;
    QDateTime asDateTime() const;
    QDate asDate() const { return asDateTime().date(); }
    QByteArray asBytes() const;

    // Writes need the dataset in edit or insert state. Empty text clears a
    // non-text field; a value that does not convert throws DataSetError.
    void setValue(const QVariant &v);
    void setAsString(const QString &s) { setValue(QVariant(s)); }
    void setAsInteger(int i) { setValue(QVariant(i)); }
    void setAsLargeInt(qint64 i) { setValue(QVariant(qlonglong(i))); }
    void setAsFloat(double d) { setValue(QVariant(d)); }
    void setAsBoolean(bool b) { setValue(QVariant(b)); }
    void setAsDateTime(const QDateTime &dt) { setValue(QVariant(dt)); }
    void clear() { setValue(QVariant()); }

    // Called after this field's value changed in the edit buffer.
    std::function<void(TField &)> onChange;

private:
    TClientDataSet *m_dataSet;
    int m_index;
    QString m_name;
    FieldType m_type;
    int m_size;
    bool m_required;
    bool m_readOnly;
    bool m_visible = true;
    QString m_displayLabel;
};

} // namespace kt::dataset
