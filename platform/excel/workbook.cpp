/*
 * Stores sheet cells sparsely by row and column, and opens a workbook file by handing it to the
 * .xlsx or .xls reader according to its leading bytes.
 */
#include "platform/excel/workbook.h"

#include "platform/excel/xlsreader.h"
#include "platform/excel/xlsxreader.h"

#include <QFile>

namespace kt::excel {

QString Sheet::cellText(int row, int column) const
{
    if (row < 1 || column < 1 || row > m_rows || column > m_columns)
        return {};
    return m_cells.value(key(row, column));
}

void Sheet::setCell(int row, int column, const QString &text)
{
    // Skipping empty texts keeps the used range at the last row and column that hold a value.
    if (text.isEmpty())
        return;
    // The key row × 16384 + column is unique only while column stays within kMaxColumns; for
    // example, row 2, column 3 gives 32771.
    m_cells.insert(key(row, column), text);
    m_rows = std::max(m_rows, row);
    m_columns = std::max(m_columns, column);
}

Workbook Workbook::open(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ExcelError(QStringLiteral("%1: %2").arg(path, file.errorString()));
    // Eight bytes cover both signatures, and the file is closed before the chosen reader opens the
    // path again. A zip needs only its four-byte prefix, while the compound-file signature must
    // fill all eight bytes.
    const QByteArray head = file.read(8);
    file.close();
    static const QByteArray zipMagic("PK\x03\x04", 4);
    static const QByteArray compoundFileMagic("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    if (head.startsWith(zipMagic))
        return Workbook(readXlsx(path));
    if (head == compoundFileMagic)
        return Workbook(readXls(path));
    throw ExcelError(QStringLiteral("%1: not an Excel workbook").arg(path));
}

} // namespace kt::excel
