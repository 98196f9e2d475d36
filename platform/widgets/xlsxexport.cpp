// Excel files through libxlsxwriter, kept in its own file so that only this
// source sees the library's C headers.
#include "platform/widgets/exportwriters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <xlsxwriter.h>

namespace kt::widgets {

namespace {

using Kind = ExportTable::Row::Kind;

// A number as the grid shows it ("1,234.50", "-3"), or nothing.
std::optional<double> numberOf(QString text)
{
    // Thousands separators are dropped before parsing, so "1,234.50" reads as 1234.5; text that
    // still does not parse gives nullopt and is written as a string.
    text.remove(QLatin1Char(','));
    bool ok = false;
    const double d = text.trimmed().toDouble(&ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

} // namespace

bool writeXlsx(const ExportTable &table, const QString &path, QString *error)
{
    // The library writes straight to its target: write next to a temporary
    // name and rename, so that a failure leaves no half-written file.
    QTemporaryDir scratch(QFileInfo(path).absolutePath() + QStringLiteral("/.export-XXXXXX"));
    if (!scratch.isValid()) {
        if (error)
            *error = QStringLiteral("无法写入文件 %1：%2").arg(path, scratch.errorString());
        return false;
    }
    const QString temporary = scratch.filePath(QStringLiteral("export.xlsx"));
    const QByteArray target = QFile::encodeName(temporary);
    lxw_workbook *workbook = workbook_new(target.constData());
    if (!workbook) {
        if (error)
            *error = QStringLiteral("无法创建 Excel 文件 %1").arg(path);
        return false;
    }
    // One worksheet under the library's default name, plus three formats: header, group and
    // summary rows. Data rows use no format.
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, nullptr);
    lxw_format *header = workbook_add_format(workbook);
    format_set_bold(header);
    format_set_bg_color(header, 0xEEEEEE);
    format_set_border(header, LXW_BORDER_THIN);
    lxw_format *group = workbook_add_format(workbook);
    format_set_bold(group);
    format_set_bg_color(group, 0xE8EEF7);
    lxw_format *footer = workbook_add_format(workbook);
    format_set_bg_color(footer, 0xF3F3F3);
    format_set_align(footer, LXW_ALIGN_RIGHT);

    // Row 0 holds the headers; every table row, group rows included, then takes the next row.
    lxw_row_t row = 0;
    for (int c = 0; c < table.headers.size(); ++c) {
        worksheet_write_string(sheet, row, lxw_col_t(c), table.headers.at(c).toUtf8().constData(), header);
        // Every column gets width 14, whatever it holds.
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), 14, nullptr);
    }
    for (const ExportTable::Row &r : table.rows) {
        ++row;
        if (r.kind == Kind::Group) {
            // A group row writes only its first cell, into column A, indented two spaces per
            // level: level 2 gives four spaces.
            const QString text = QString(r.level * 2, QLatin1Char(' ')) + r.cells.value(0);
            worksheet_write_string(sheet, row, 0, text.toUtf8().constData(), group);
            continue;
        }
        // Any row that is neither data nor group gets the footer format.
        lxw_format *format = r.kind == Kind::Data ? nullptr : footer;
        for (int c = 0; c < r.cells.size(); ++c) {
            const QString &text = r.cells.at(c);
            // Empty texts are skipped, leaving the sheet cell blank.
            if (text.isEmpty())
                continue;
            // Only columns flagged in numeric, within its size, are tried as numbers; the others
            // stay text even when they look numeric.
            const bool number = c < int(table.numeric.size()) && table.numeric[size_t(c)];
            const auto value = number ? numberOf(text) : std::nullopt;
            if (value)
                worksheet_write_number(sheet, row, lxw_col_t(c), *value, format);
            else
                worksheet_write_string(sheet, row, lxw_col_t(c), text.toUtf8().constData(), format);
        }
    }
    // Nothing reaches the file until workbook_close, which also frees the workbook and its
    // formats.
    const lxw_error result = workbook_close(workbook);
    if (result != LXW_NO_ERROR) {
        if (error)
            *error = QStringLiteral("无法写入 Excel 文件 %1：%2").arg(path, QString::fromUtf8(lxw_strerror(result)));
        return false;
    }
    // An existing file at path is removed first, since QFile::rename does not replace an existing
    // target.
    QFile::remove(path);
    if (!QFile::rename(temporary, path)) {
        if (error)
            *error = QStringLiteral("无法写入文件 %1").arg(path);
        return false;
    }
    return true;
}

} // namespace kt::widgets
