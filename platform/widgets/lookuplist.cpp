/*
 * Builds a lazily loaded list of key and display text pairs from every row of a list source, for
 * lookup editors. Any notification from the data link clears the loaded flag and emits changed();
 * the next accessor call reloads by walking a cloned cursor, so the source's own cursor stays put.
 */
#include "platform/widgets/lookuplist.h"

#include "platform/dataset/values.h"

namespace kt::widgets {

using dataset::TClientDataSet;

LookupList::LookupList(dataset::TDataSource *listSource, const QString &keyField, const QString &listField,
                       QObject *parent)
    : QObject(parent)
    , m_keyField(keyField)
    , m_listField(listField)
{
    DataLink::setDataSource(listSource);
}

LookupList::~LookupList()
{
    // Any changed() that detaching the source would cause is suppressed while the object is being
    // destroyed.
    blockSignals(true);
    DataLink::setDataSource(nullptr);
}

void LookupList::invalidate()
{
    m_loaded = false;
    emit changed();
}

QString LookupList::keyText(const QVariant &key)
{
    // Keys compare by their text, so that an integer key field and a float
    // or text value holding the same number find each other.
    if (!key.isValid())
        return QString();
    // A whole double like 3.0 becomes "3", the same text an integer key 3 gives.
    if (key.typeId() == QMetaType::Double) {
        const double d = key.toDouble();
        if (d == double(qint64(d)))
            return QString::number(qint64(d));
    }
    return key.toString();
}

void LookupList::load() const
{
    if (m_loaded)
        return;
    // Set before the checks, so an inactive source or a missing field yields an empty list that
    // stays until the next invalidate().
    m_loaded = true;
    m_keys.clear();
    m_texts.clear();
    m_byKey.clear();
    TClientDataSet *ds = DataLink::dataSet();
    if (!ds || !ds->active())
        return;
    const dataset::TField *keyField = ds->findField(m_keyField);
    const dataset::TField *listField = ds->findField(m_listField);
    if (!keyField || !listField)
        return;
    TClientDataSet walker;
    walker.cloneCursor(*ds, false);
    dataset::TField *k = walker.field(keyField->index());
    dataset::TField *t = walker.field(listField->index());
    for (walker.first(); !walker.eof(); walker.next()) {
        const QVariant key = k->value();
        // With duplicate keys the later row wins in the index, so indexOfKey() returns the last
        // such row while indexOfText() returns the first match.
        m_byKey.insert(keyText(key), int(m_keys.size()));
        m_keys.push_back(key);
        m_texts.append(t->asString());
    }
}

int LookupList::count() const
{
    load();
    return int(m_keys.size());
}

QVariant LookupList::key(int index) const
{
    load();
    return index >= 0 && index < int(m_keys.size()) ? m_keys[size_t(index)] : QVariant();
}

QString LookupList::text(int index) const
{
    load();
    return index >= 0 && index < m_texts.size() ? m_texts.at(index) : QString();
}

int LookupList::indexOfKey(const QVariant &key) const
{
    load();
    if (!key.isValid())
        return -1;
    return m_byKey.value(keyText(key), -1);
}

int LookupList::indexOfText(const QString &text) const
{
    load();
    return m_texts.indexOf(text);
}

QString LookupList::textForKey(const QVariant &key) const
{
    return text(indexOfKey(key));
}

} // namespace kt::widgets
