// The Excel export of a laid-out report: its texts put into a grid, one
// row per distinct top edge on each page, one column per distinct left edge
// in the whole report, written by the grids' workbook writer.
#include "platform/report/reportoutput.h"

#include "platform/dataset/valuecodec.h"
#include "platform/widgets/exportwriters.h"

#include <QMap>
#include <cmath>
#include <set>

namespace kt::report {

namespace {

// Edges closer than a tenth of a millimetre are one edge.
qint64 edgeKey(double mm)
{
    return std::llround(mm * 10);
}

bool readsAsNumber(QString text)
{
    text.remove(QLatin1Char(','));
    double value = 0;
    return dataset::codec::parseFloat(text, value);
}

} // namespace

bool writeXlsx(const PreparedReport &report, const QString &path, QString *error)
{
    std::set<qint64> lefts;
    for (const PreparedPage &page : report.pages)
        for (const PreparedItem &item : page.items)
            if (item.kind == ObjectKind::Text)
                lefts.insert(edgeKey(item.rect.left()));
    QMap<qint64, int> columnOf;
    for (const qint64 left : lefts)
        columnOf.insert(left, int(columnOf.size()));
    const int columns = int(columnOf.size());

    std::vector<QStringList> lines;
    std::vector<bool> numeric(size_t(columns), false);
    for (const PreparedPage &page : report.pages) {
        QMap<qint64, QStringList> rows; // top edge → cells, in order down the page
        for (const PreparedItem &item : page.items) {
            if (item.kind != ObjectKind::Text || item.text.isEmpty())
                continue;
            QStringList &cells = rows[edgeKey(item.rect.top())];
            if (cells.isEmpty())
                cells = QStringList(columns, QString());
            const int column = columnOf.value(edgeKey(item.rect.left()));
            QString &cell = cells[column];
            cell = cell.isEmpty() ? item.text : cell + QLatin1Char(' ') + item.text;
            // Right-aligned numbers are amounts; numbers elsewhere may be codes ("007").
            if (item.hAlign == 2 && readsAsNumber(item.text))
                numeric[size_t(column)] = true;
        }
        for (QStringList &cells : rows)
            lines.push_back(std::move(cells));
    }

    widgets::ExportTable table;
    table.title = report.name;
    table.numeric = numeric;
    // The report's first line (its title or column titles) heads the sheet.
    if (!lines.empty())
        table.headers = lines.front();
    for (size_t i = 1; i < lines.size(); ++i)
        table.rows.push_back({widgets::ExportTable::Row::Kind::Data, 0, lines[i]});
    return widgets::writeXlsx(table, path, error);
}

} // namespace kt::report
