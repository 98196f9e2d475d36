#pragma once

#include "platform/report/reportdata.h"

#include <QTreeWidget>
#include <vector>

// The list beside the designer's page of what a text can show: one node per
// dataset with its fields, the host's functions by category under 函数, and
// the report's variables under 变量. A double-click asks for the item's
// expression to be inserted into the text being edited; dragging an item
// onto a band carries the same expression.
namespace kt::report {

class FieldList : public QTreeWidget {
    Q_OBJECT
public:
    explicit FieldList(QWidget *parent = nullptr);

    void fill(const std::vector<ReportDatasetPtr> &datasets, const std::vector<ReportFunction> &functions);
    // What an item inserts ("[<head."金额">]"), empty for nodes that only group.
    static QString insertText(const QTreeWidgetItem *item);

signals:
    void insertRequested(const QString &text);

protected:
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QList<QTreeWidgetItem *> &items) const override;
};

// "[<head."金额">]": the expression of a dataset's field inside a text.
QString fieldExpression(const QString &dataset, const QString &field);

} // namespace kt::report
