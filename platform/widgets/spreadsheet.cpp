/*
 * A QTableWidget of text cells addressed as (column, row) with lettered column headers. Edits made
 * by the user emit endEdit through itemChanged. Writes made by code set m_loading for their
 * duration so they emit nothing. save writes the non-empty cells, the sizes and the column widths
 * as compact JSON tagged with a format name and version. load checks that tag and rebuilds the
 * sheet from it.
 */
#include "platform/widgets/spreadsheet.h"

#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopedValueRollback>

namespace kt::widgets {

namespace {
const char *const kFormat = "kt-sheet";
constexpr int kFormatVersion = 1;
} // namespace

SpreadSheet::SpreadSheet(int rows, int columns, QWidget *parent)
    : QTableWidget(rows, columns, parent)
{
    QStringList names;
    for (int c = 0; c < columns; ++c)
        names.append(columnName(c));
    setHorizontalHeaderLabels(names);
    // Rows get the font's line height plus 6 pixels of padding.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    connect(this, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        // Cells filled through setCellText or load raise itemChanged too; m_loading keeps those
        // from being reported as user edits.
        if (!m_loading)
            emit endEdit(item->column(), item->row());
    });
}

QString SpreadSheet::columnName(int column)
{
    QString name;
    // Bijective base 26 works from the least significant letter. For column 27, c = 28 gives 'B',
    // then c = 1 gives 'A', so "AB"; column 25 gives "Z", and column 26 gives "AA".
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        name.prepend(QChar(u'A' + (c - 1) % 26));
    return name;
}

bool SpreadSheet::headersShown() const
{
    return !horizontalHeader()->isHidden();
}

void SpreadSheet::setHeadersShown(bool on)
{
    horizontalHeader()->setVisible(on);
    verticalHeader()->setVisible(on);
}

QString SpreadSheet::cellText(int column, int row) const
{
    const QTableWidgetItem *i = item(row, column);
    return i ? i->text() : QString();
}

void SpreadSheet::setCellText(int column, int row, const QString &text)
{
    if (row < 0 || column < 0)
        return;
    // QScopedValueRollback restores the earlier value, so a call made inside load leaves m_loading
    // true until load itself ends.
    QScopedValueRollback guard(m_loading, true);
    // Writing past the edge grows the sheet to reach the cell; negative indices were rejected
    // above.
    if (row >= rowCount())
        setRowCount(row + 1);
    if (column >= columnCount())
        setColumnCount(column + 1);
    if (QTableWidgetItem *i = item(row, column))
        i->setText(text);
    else
        setItem(row, column, new QTableWidgetItem(text));
}

QByteArray SpreadSheet::save() const
{
    QJsonArray cells;
    for (int r = 0; r < rowCount(); ++r)
        for (int c = 0; c < columnCount(); ++c)
            if (const QTableWidgetItem *i = item(r, c); i && !i->text().isEmpty())
                cells.append(QJsonArray{c, r, i->text()});
    QJsonArray widths;
    for (int c = 0; c < columnCount(); ++c)
        widths.append(columnWidth(c));
    const QJsonObject sheet{{QStringLiteral("format"), QString::fromLatin1(kFormat)},
                            {QStringLiteral("version"), kFormatVersion},
                            {QStringLiteral("rows"), rowCount()},
                            {QStringLiteral("columns"), columnCount()},
                            {QStringLiteral("widths"), widths},
                            {QStringLiteral("cells"), cells}};
    return QJsonDocument(sheet).toJson(QJsonDocument::Compact);
}

bool SpreadSheet::load(const QByteArray &bytes)
{
    const QJsonObject sheet = QJsonDocument::fromJson(bytes).object();
    // Missing or unparsable JSON yields an empty object whose format does not match. Both checks
    // run before anything is cleared, so a rejected load leaves the sheet untouched. Newer
    // versions are refused, and older or equal ones accepted.
    if (sheet.value(QStringLiteral("format")).toString() != QLatin1String(kFormat)
        || sheet.value(QStringLiteral("version")).toInt() > kFormatVersion)
        return false;
    QScopedValueRollback guard(m_loading, true);
    clearContents();
    // At least one row and one column survive a zero, negative or missing count.
    setRowCount(std::max(1, sheet.value(QStringLiteral("rows")).toInt()));
    setColumnCount(std::max(1, sheet.value(QStringLiteral("columns")).toInt()));
    QStringList names;
    for (int c = 0; c < columnCount(); ++c)
        names.append(columnName(c));
    setHorizontalHeaderLabels(names);
    const QJsonArray widths = sheet.value(QStringLiteral("widths")).toArray();
    // Extra widths beyond the column count are ignored, and missing ones leave the current widths
    // in place.
    for (int c = 0; c < widths.size() && c < columnCount(); ++c)
        setColumnWidth(c, widths.at(c).toInt());
    for (const QJsonValue &cell : sheet.value(QStringLiteral("cells")).toArray()) {
        const QJsonArray a = cell.toArray();
        // A cell outside the stated size grows the sheet through setCellText.
        setCellText(a.at(0).toInt(), a.at(1).toInt(), a.at(2).toString());
    }
    return true;
}

} // namespace kt::widgets
