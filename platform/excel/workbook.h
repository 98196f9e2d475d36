#pragma once

#include <QHash>
#include <QString>
#include <stdexcept>
#include <vector>

namespace kt::excel {

// A workbook that cannot be read: missing, not a workbook, damaged, or
// protected. The text says which file and why.
class ExcelError : public std::runtime_error {
public:
    explicit ExcelError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

// One worksheet as text. Rows and columns count from 1, as in the sheet
// itself; the used range runs from A1 to the last row and the last column
// that hold a value, so an empty sheet has 0 rows and 0 columns.
//
// Cell texts are the values, not what the cell's number format draws:
// numbers in plain decimal notation (up to 15 significant digits), dates and
// times as "yyyy-MM-dd", "yyyy-MM-dd hh:mm:ss" or "hh:mm:ss", booleans as
// "TRUE" or "FALSE", error values as their code ("#DIV/0!").
class Sheet {
public:
    explicit Sheet(const QString &name = {}) : m_name(name) {}

    const QString &name() const { return m_name; }
    int usedRows() const { return m_rows; }
    int usedColumns() const { return m_columns; }
    QString cellText(int row, int column) const; // "" outside the sheet or for an empty cell

    // For the readers: an empty text leaves the cell empty.
    void setCell(int row, int column, const QString &text);

private:
    static qint64 key(int row, int column) { return qint64(row) * kMaxColumns + column; }

    QString m_name;
    QHash<qint64, QString> m_cells;
    int m_rows = 0;
    int m_columns = 0;

public:
    // The limits of the newest file format; cells beyond them mean a damaged file.
    static constexpr int kMaxRows = 1048576;
    static constexpr int kMaxColumns = 16384;
};

// An Excel workbook read whole into memory: .xls (Excel 97–2003) and .xlsx
// (Excel 2007 and later). The format is told by the file's contents, not by
// its name.
class Workbook {
public:
    // Throws ExcelError when the file cannot be read as a workbook.
    static Workbook open(const QString &path);

    int sheetCount() const { return int(m_sheets.size()); }
    const Sheet &sheet(int index) const { return m_sheets.at(size_t(index)); } // from 0
    const std::vector<Sheet> &sheets() const { return m_sheets; }

private:
    explicit Workbook(std::vector<Sheet> sheets) : m_sheets(std::move(sheets)) {}
    std::vector<Sheet> m_sheets;
};

} // namespace kt::excel
