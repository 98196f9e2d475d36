#pragma once

#include "platform/report/reportdata.h"

#include <QPair>
#include <QPointer>
#include <QStringList>
#include <vector>

namespace kt::dataset {
class TClientDataSet;
}
namespace kt::model {
class DocumentModel;
}
namespace kt::widgets {
class SpreadSheet;
}

// What a document offers its report: each table with f_print as a report
// dataset whose fields are known by their field names and by the captions
// of the components that show them, and each spreadsheet as a dataset of
// cells.
namespace kt::document::printdata {

// field name → caption, in the order the aliases were made.
using Aliases = QList<QPair<QString, QString>>;

// The aliases of a table: the captions of its grid columns and edits, the
// edit-button text of search edits, the print field of look-ups (whose
// looked-up text is written into every row first) and the Firebird caption
// columns "FF<i>" of the table's query.
Aliases printAliases(model::DocumentModel &document, int table);

// The working copy of a table as report rows, read when the report is prepared.
class DocumentTableData : public report::ReportDataset {
public:
    DocumentTableData(QString name, const dataset::TClientDataSet &table, const Aliases &aliases);
    QString name() const override { return m_name; }
    QStringList fieldNames() const override { return m_names; }
    int rowCount() const override { return int(m_rows.size()); }
    QVariant value(int row, const QString &fieldName) const override;

private:
    QString m_name;
    QStringList m_names;       // field names, then the aliases
    QHash<QString, int> m_column; // every name (lower case) → column
    std::vector<QVariantList> m_rows;
};

// A spreadsheet's cells: one row whose field "<column>_<row>" holds the text
// of that cell (indexes from 0).
class SheetCellsData : public report::ReportDataset {
public:
    SheetCellsData(QString name, int componentNumber, widgets::SpreadSheet *sheet);
    QString name() const override { return m_name; }
    QStringList fieldNames() const override;
    int rowCount() const override { return 1; }
    QVariant value(int row, const QString &fieldName) const override;
    int tag() const { return m_tag; }

private:
    QString m_name;
    int m_tag;
    QPointer<widgets::SpreadSheet> m_sheet;
};

} // namespace kt::document::printdata
