#pragma once

#include "platform/dataset/clientdataset.h"
#include "platform/dataset/datasource.h"

#include <QHash>
#include <QObject>

namespace kt::widgets {

// The list of a lookup editor: the key and list field of every row of a list
// source, read through a cursor clone (the list source's cursor never moves)
// and kept until the list source changes.
class LookupList : public QObject, private dataset::DataLink {
    Q_OBJECT
public:
    LookupList(dataset::TDataSource *listSource, const QString &keyField, const QString &listField,
               QObject *parent = nullptr);
    ~LookupList() override;

    dataset::TDataSource *listSource() const { return DataLink::dataSource(); }
    const QString &keyField() const { return m_keyField; }
    const QString &listField() const { return m_listField; }

    int count() const;
    QVariant key(int index) const;   // public form
    QString text(int index) const;
    int indexOfKey(const QVariant &key) const; // -1 when not listed
    int indexOfText(const QString &text) const;
    QString textForKey(const QVariant &key) const; // "" when not listed

signals:
    void changed();

private:
    void activeChanged() override { invalidate(); }
    void dataSetChanged() override { invalidate(); }
    void layoutChanged() override { invalidate(); }
    void recordChanged(dataset::TField *) override { invalidate(); }
    void invalidate();
    void load() const;
    static QString keyText(const QVariant &key);

    QString m_keyField;
    QString m_listField;
    mutable bool m_loaded = false;
    mutable std::vector<QVariant> m_keys;
    mutable QStringList m_texts;
    mutable QHash<QString, int> m_byKey;
};

} // namespace kt::widgets
