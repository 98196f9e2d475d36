#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <span>

// What a report reads: named datasets of rows with named fields, and
// functions the host adds. A field may be known under several names (the
// host's captions beside its field names): fieldNames lists every name a
// template may use.
namespace kt::report {

class ReportDataset {
public:
    virtual ~ReportDataset() = default;
    virtual QString name() const = 0;
    virtual QStringList fieldNames() const = 0;
    virtual int rowCount() const = 0;
    // The value of a field named in fieldNames() in row 0 … rowCount()-1.
    virtual QVariant value(int row, const QString &fieldName) const = 0;
};

using ReportDatasetPtr = std::shared_ptr<const ReportDataset>;

// A function a template may call in its expressions, answered by the host.
// The declaration is PascalScript: "function XCurrencyCN(n: real): String;".
struct ReportFunction {
    QString declaration;
    QString category;    // grouping in the designer's function list
    QString description; // shown in the designer
    std::function<QVariant(std::span<const QVariant> args)> call;
};

// A dataset over rows held in memory, for tests, benches and hosts whose
// data is already a table.
class TableDataset : public ReportDataset {
public:
    TableDataset(QString name, QStringList fields, std::vector<QVariantList> rows = {});
    void addRow(QVariantList row);
    QString name() const override { return m_name; }
    QStringList fieldNames() const override { return m_fields; }
    int rowCount() const override { return int(m_rows.size()); }
    QVariant value(int row, const QString &fieldName) const override;

private:
    QString m_name;
    QStringList m_fields;
    std::vector<QVariantList> m_rows;
    QHash<QString, int> m_columns; // field name → column
};

} // namespace kt::report
