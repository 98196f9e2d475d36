#pragma once

// The named operations of XFunction that fill or read the window's charts,
// flow charts, spreadsheets and grids from its tables. Controls are named by
// their component name, tables by the names formulas use; an unknown table
// is told to the user, an unknown control does nothing.

#include <QString>
#include <QVariant>

namespace kt::model {
class DocumentModel;
}
namespace kt::widgets {
class Grid;
}

namespace kt::document {

class TKTOrder;

// "set_barseries_data": the series cleared and one point per row.
void fillChartSeries(TKTOrder &window, const QString &chart, const QString &table, int series, const QString &valueField,
                     const QString &labelField);

// "set_flow_data": one rectangle per node row (flow_id, flow_text,
// flow_color, flow_level, object_index, order_number and, where the node
// table has it, order_type_number for the double click), one arrow per link
// row from from_id to to_id.
void fillFlowChart(TKTOrder &window, const QString &chart, const QString &nodeTable, const QString &linkTable);

// "create_grid_column": `gridCaptionField` is "grid;caption;field"; the
// colour word ("clred", "clyellow", "clgray", "clgreen", "clblue" anywhere
// in it) colours the column's header.
void addGridColumn(TKTOrder &window, const QString &gridCaptionField, int band, int width, const QString &colourWord);

// "sheet_to_dataset": the sheet saved into a field of the table's current row, posted.
void saveSheetToField(TKTOrder &window, const QString &sheet, const QString &table, const QString &field);
// "dataset_to_sheet": the sheet loaded from that field, shown without grid lines and headers.
void loadSheetFromField(TKTOrder &window, const QString &sheet, const QString &table, const QString &field);
// "load_sheet_template": the sheet loaded from a column of the spreadsheet
// templates (ss_template_file, read once into the main window's cache).
void loadSheetTemplate(TKTOrder &window, const QString &sheet, const QString &column);

// The table's index "index1" in the grid's sort order (descending keys as
// descending fields); false, and nothing done, when the grid is not sorted.
bool indexLikeGrid(model::DocumentModel &document, const QString &table, const widgets::Grid &grid);

// "set_index_by_grid": the table's index "index1" follows the grid's sort
// keys (descending keys as descending fields); without sort keys the table
// goes back to its own order.
void indexTableLikeGrid(TKTOrder &window, const QString &table, const QString &grid);

// "set_multiselect_value": the value written into the field of every row
// selected in the grid, under a progress window; the cursor comes back to
// where it was.
void writeSelectedRows(TKTOrder &window, const QString &grid, const QString &field, const QVariant &value);

} // namespace kt::document
