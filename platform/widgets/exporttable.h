#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace kt::widgets {

class BandedView;

// What a grid or tree list shows, as text, ready to be written out: the
// shown columns in display order, every row with every group and node
// expanded, group rows, group footers and the footer.
struct ExportTable {
    struct Row {
        enum class Kind { Data, Group, GroupFooter, Footer };
        Kind kind = Kind::Data;
        int level = 0;     // grouping or tree depth
        QStringList cells; // one per column; a group row has its text in the first
    };
    QString title;
    QStringList headers;
    std::vector<bool> numeric; // per column: numbers, written as numbers and right-aligned
    std::vector<Row> rows;
};

ExportTable exportTableOf(const BandedView &view);

enum class ExportFormat { Xlsx, Text, Xml, Html };

// Writes a grid or tree list to a file; false with the reason in *error when
// the file cannot be written.
bool exportView(const BandedView &view, const QString &path, ExportFormat format, QString *error = nullptr);
bool writeExport(const ExportTable &table, const QString &path, ExportFormat format, QString *error = nullptr);

// The format of a file name's extension (.xlsx and .xls both write Excel).
ExportFormat exportFormatOf(const QString &path);

} // namespace kt::widgets
