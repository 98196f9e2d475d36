#pragma once

#include "client/document/templatesizedialog.h"
#include "platform/dataset/clientdataset.h"
#include "platform/dataset/datasource.h"

class QCheckBox;
class QPushButton;
class QSpinBox;

namespace kt::widgets {
class Grid;
}

namespace kt::document {

// "导入数据": the user picks a sheet of the workbook, maps its columns onto
// the columns of the document grid, and chooses the first sheet row to import
// and whether empty rows are left out. The caller calls initData, fills
// md_sheets, cds_sheet_column and cds_import, sets bss, shows the dialog and
// reads the choice back when bDirty is set: the current md_sheets row, the
// cds_import rows with excel_column_index > 0, se_first_row and cb_skip_empty.
class TKTOrder_Import : public TTemplateSizeDialog {
    Q_OBJECT
public:
    explicit TKTOrder_Import(QWidget *parent = nullptr);

    // Creates the empty cds_import and cds_sheet_column and their second cursors.
    void initData();

    // The workbook's sheets: sheet_name, sheet_index (from 1).
    dataset::TClientDataSet md_sheets;
    // The columns of all sheets: sheet_index, excel_column_name, excel_column_index;
    // filtered to the current sheet.
    dataset::TClientDataSet cds_sheet_column;
    // One row per import target: column_name, field_name, column_index,
    // excel_column_index (the mapped sheet column, null when not mapped),
    // f_lookup, lookup_field_name, lookup_table_number.
    dataset::TClientDataSet cds_import;
    dataset::TClientDataSet cds_clone_import, cds_clone_column;
    // Set by the caller once the sheets are filled; before that, moving in
    // the sheet list does nothing.
    bool bss = false;

    widgets::Grid *grid_sheets = nullptr;
    widgets::Grid *grid_import = nullptr;
    QSpinBox *se_first_row = nullptr;    // "从第" … "几行开始导入"
    QCheckBox *cb_skip_empty = nullptr;  // "不导入空行"
    QPushButton *btn_import = nullptr;   // "确定"
    QPushButton *btn_del_all = nullptr;  // "取消"

private:
    // Once bss is set, moving in the sheet list shows the columns of the new
    // sheet and clears every mapping, so that no mapping refers to another
    // sheet's columns (the caller moves to the first sheet after setting bss).
    void sheetChanged();
    void clearMappings();
    void importClick();

    dataset::TDataSource ds_sheets, ds_sheet_column, ds_import;
};

} // namespace kt::document
