#pragma once

// Importing rows from an Excel workbook into the first grid of a document
// window: the user maps sheet columns onto grid columns in TKTOrder_Import,
// then every sheet row from the chosen first row on becomes a new grid row,
// appended through the window's own append-row action.

#include "platform/dataset/clientdataset.h"

#include <QString>
#include <functional>
#include <vector>

class QWidget;

namespace kt::document {

// A grid column that imported cells can go into.
struct ExcelImportTarget {
    QString column_name;          // the column's caption
    QString field_name;           // the field of the grid's table
    int f_lookup = 0;             // 1: the cell holds the text the lookup table shows
    QString lookup_field_name;    // the lookup table's column holding that text
    int lookup_table_number = 0;  // the window's table the lookup lists
};

// What an import works on; the document window fills it.
struct ExcelImportJob {
    QWidget *parent = nullptr; // owner of the dialogs
    QString caption;           // caption of the message boxes (the window caption)
    dataset::TClientDataSet *table = nullptr; // the grid's table
    std::vector<ExcelImportTarget> targets;   // in the grid's column order
    // The window's table of a lookup table number; nullptr when there is none.
    std::function<dataset::TClientDataSet *(int table_number)> lookupTable;
    // Appends a row to table through the append-row action, so that its
    // formulas run; the new row must be left current (in insert state or
    // posted). false stops the import (the action was refused).
    std::function<bool()> appendRow;
    // Called around the row loop, always in pairs: the window closes its
    // reaction gate and detaches the grid's data source, and undoes both.
    std::function<void()> beginRows, endRows;
};

// Reads the workbook at path (.xls or .xlsx, told by its contents), lets the user map its columns and imports
// its rows. 1 when rows were imported, 0 when the user cancelled, -1 when
// the workbook could not be read or a cell did not fit its field (the user
// was told) or an append was refused. Rows imported before a failure stay.
int importExcel(const ExcelImportJob &job, const QString &path);

// ----- from the window's component rows (cds_component)

// The first grid (type 4); 0 when the window has none.
int firstGridComponent(dataset::TClientDataSet &components);
// The append-row component (procedure 1) of a table; 0 when there is none.
int appendRowComponent(dataset::TClientDataSet &components, int table_number);
// The import targets of a grid: its shown columns (no bands, pop-up menus or
// search columns), lookup columns with their lookup table.
std::vector<ExcelImportTarget> importTargetsOfGrid(dataset::TClientDataSet &components, int grid_number);

} // namespace kt::document
