#include "platform/excel/xlsreader.h"

#include "platform/excel/cellvalues.h"

#include <QFile>
#include <freexl.h>

namespace kt::excel {

namespace {

QString freexlErrorText(int code)
{
    switch (code) {
    case FREEXL_FILE_NOT_FOUND: return QStringLiteral("file not found");
    case FREEXL_INSUFFICIENT_MEMORY: return QStringLiteral("not enough memory");
    case FREEXL_INVALID_CFBF_HEADER:
    case FREEXL_CFBF_INVALID_SIGNATURE:
    case FREEXL_CFBF_INVALID_SECTOR_SIZE: return QStringLiteral("bad compound file header");
    case FREEXL_CFBF_READ_ERROR:
    case FREEXL_CFBF_SEEK_ERROR: return QStringLiteral("file ends early or cannot be read");
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND: return QStringLiteral("no workbook stream inside");
    case FREEXL_UNSUPPORTED_CHARSET:
    case FREEXL_INVALID_CHARACTER: return QStringLiteral("text in an unknown character set");
    case FREEXL_CRAFTED_FILE: return QStringLiteral("severely damaged contents");
    default: return QStringLiteral("damaged contents (FreeXL error %1)").arg(code);
    }
}

// The FreeXL handle, closed on every path.
class XlsHandle {
public:
    explicit XlsHandle(const QString &path) : m_path(path)
    {
        check(freexl_open(QFile::encodeName(path).constData(), &m_handle));
    }
    ~XlsHandle() { freexl_close(m_handle); }
    XlsHandle(const XlsHandle &) = delete;
    XlsHandle &operator=(const XlsHandle &) = delete;

    const void *get() const { return m_handle; }

    void check(int rc) const
    {
        if (rc != FREEXL_OK)
            throw ExcelError(QStringLiteral("%1: %2").arg(m_path, freexlErrorText(rc)));
    }
    unsigned int info(unsigned short what) const
    {
        unsigned int value = 0;
        check(freexl_get_info(m_handle, what, &value));
        return value;
    }

private:
    QString m_path;
    const void *m_handle = nullptr;
};

QString cellText(const FreeXL_CellValue &cell)
{
    switch (cell.type) {
    case FREEXL_CELL_INT: return QString::number(cell.value.int_value);
    case FREEXL_CELL_DOUBLE: return numberText(cell.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME: return QString::fromUtf8(cell.value.text_value);
    default: return {};
    }
}

} // namespace

std::vector<Sheet> readXls(const QString &path)
{
    XlsHandle xls(path);
    if (xls.info(FREEXL_BIFF_PASSWORD) == FREEXL_BIFF_OBFUSCATED)
        throw ExcelError(QStringLiteral("%1: the workbook is protected by a password").arg(path));
    const unsigned int count = xls.info(FREEXL_BIFF_SHEET_COUNT);
    std::vector<Sheet> sheets;
    for (unsigned short index = 0; index < count; ++index) {
        const char *name = nullptr;
        xls.check(freexl_get_worksheet_name(xls.get(), index, &name));
        xls.check(freexl_select_active_worksheet(xls.get(), index));
        unsigned int rows = 0;
        unsigned short columns = 0;
        xls.check(freexl_worksheet_dimensions(xls.get(), &rows, &columns));
        Sheet sheet(QString::fromUtf8(name));
        for (unsigned int row = 0; row < rows; ++row)
            for (unsigned short column = 0; column < columns; ++column) {
                FreeXL_CellValue cell;
                xls.check(freexl_get_cell_value(xls.get(), row, column, &cell));
                sheet.setCell(int(row) + 1, int(column) + 1, cellText(cell));
            }
        sheets.push_back(std::move(sheet));
    }
    return sheets;
}

} // namespace kt::excel
