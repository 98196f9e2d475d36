/*
 * Builds the import dialog: a sheet grid on the left and a mapping grid on the right, where each
 * target column gets a sheet column picked from a lookup. Moving between sheets refilters the
 * sheet columns and clears every mapping. OK confirms only if at least one row is mapped to a
 * positive sheet column index; otherwise it shows a message. initData must run before mappings or
 * confirmation do anything.
 */
#include "client/document/orderimportdialog.h"

#include "client/foundation/messages.h"
#include "platform/widgets/grid.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

namespace kt::document {

using dataset::FieldType;

TKTOrder_Import::TKTOrder_Import(QWidget *parent)
    : TTemplateSizeDialog(QStringLiteral("导入数据"), QSize(686, 498), parent)
{
    md_sheets.fieldDefs() = {{QStringLiteral("sheet_name"), FieldType::String, 50},
                             {QStringLiteral("sheet_index"), FieldType::Integer}};
    md_sheets.createDataSet();
    // Every move in the sheet list runs sheetChanged, including moves made by the caller while
    // filling.
    md_sheets.afterScroll = [this](dataset::TClientDataSet &) { sheetChanged(); };
    ds_sheets.setDataSet(&md_sheets);
    ds_sheet_column.setDataSet(&cds_sheet_column);
    ds_import.setDataSet(&cds_import);

    grid_sheets = new widgets::Grid(this);
    grid_sheets->addColumn(QStringLiteral("sheet_name"), QStringLiteral("EXCEL 页"))->setEditing(false);
    grid_sheets->setEditing(false);
    grid_sheets->setDataSource(&ds_sheets);

    grid_import = new widgets::Grid(this);
    auto lookup = widgets::EditorProperties::of(widgets::EditorKind::Lookup);
    // The lookup lists excel_column_name from the current sheet's columns and stores
    // excel_column_index in the row.
    lookup.setLookup(&ds_sheet_column, QStringLiteral("excel_column_index"), QStringLiteral("excel_column_name"));
    grid_import->addColumn(QStringLiteral("excel_column_index"), QStringLiteral("从EXCCEL"), lookup)->setWidth(240);
    grid_import->addColumn(QStringLiteral("column_name"), QStringLiteral("导入到"))->setEditing(false);
    grid_import->column(1)->setWidth(200);
    grid_import->setSortingEnabled(false);
    // Each pick is posted at once, so cds_import holds it without leaving the row.
    grid_import->setImmediatePost(true);
    grid_import->setDataSource(&ds_import);

    se_first_row = new QSpinBox(this);
    // The upper bound 1048576 allows any first row from 0 up to that value.
    se_first_row->setRange(0, 1048576);
    se_first_row->setValue(2); // row 1 holds the headers
    cb_skip_empty = new QCheckBox(QStringLiteral("不导入空行"), this);
    cb_skip_empty->setChecked(true);
    btn_import = new QPushButton(QStringLiteral("确定"), this);
    btn_del_all = new QPushButton(QStringLiteral("取消"), this);
    connect(btn_import, &QPushButton::clicked, this, &TKTOrder_Import::importClick);
    connect(btn_del_all, &QPushButton::clicked, this, &QDialog::reject);

    auto *grids = new QHBoxLayout;
    grids->addWidget(grid_sheets, 1);
    grids->addWidget(grid_import, 3);
    auto *options = new QHBoxLayout;
    options->addWidget(new QLabel(QStringLiteral("从第"), this));
    options->addWidget(se_first_row);
    options->addWidget(new QLabel(QStringLiteral("几行开始导入"), this));
    options->addSpacing(16);
    options->addWidget(cb_skip_empty);
    options->addStretch();
    options->addWidget(btn_import);
    options->addWidget(btn_del_all);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grids, 1);
    layout->addLayout(options);
}

void TKTOrder_Import::initData()
{
    cds_sheet_column.close();
    cds_sheet_column.fieldDefs() = {{QStringLiteral("sheet_index"), FieldType::Integer},
                                    {QStringLiteral("excel_column_name"), FieldType::String, 2000},
                                    {QStringLiteral("excel_column_index"), FieldType::Integer}};
    cds_sheet_column.createDataSet();
    // Sorting by excel_column_index orders the lookup list by column position.
    cds_sheet_column.setIndexFieldNames(QStringLiteral("excel_column_index"));
    cds_import.close();
    cds_import.fieldDefs() = {{QStringLiteral("column_name"), FieldType::String, 2000},
                              {QStringLiteral("field_name"), FieldType::String, 2000},
                              {QStringLiteral("column_index"), FieldType::Integer},
                              {QStringLiteral("excel_column_index"), FieldType::Integer},
                              {QStringLiteral("f_lookup"), FieldType::Integer},
                              {QStringLiteral("lookup_field_name"), FieldType::String, 2000},
                              {QStringLiteral("lookup_table_number"), FieldType::Integer}};
    cds_import.createDataSet();
    cds_import.setIndexFieldNames(QStringLiteral("column_index"));
    // The clones are separate cursors on the same data. importClick filters cds_clone_import, so
    // the grid bound to cds_import keeps showing every row.
    cds_clone_import.cloneCursor(cds_import, true);
    cds_clone_column.cloneCursor(cds_sheet_column, true);
}

void TKTOrder_Import::sheetChanged()
{
    // Nothing happens until bss is set, a sheet exists and initData has run.
    if (!bss || md_sheets.isEmpty() || !cds_sheet_column.active())
        return;
    // For example, sheet_index 2 gives the filter "sheet_index=2".
    cds_sheet_column.setFilter(QStringLiteral("sheet_index=") + md_sheets.fieldByName(QStringLiteral("sheet_index"))->asString());
    cds_sheet_column.setFiltered(true);
    clearMappings();
}

void TKTOrder_Import::clearMappings()
{
    if (!cds_import.active())
        return;
    // checkBrowseMode leaves any open edit first, so the loop can edit rows.
    cds_import.checkBrowseMode();
    dataset::TField *mapped = cds_import.fieldByName(QStringLiteral("excel_column_index"));
    // The current row is remembered and restored after the loop. A value of 0 or below is not
    // restored.
    const int current = cds_import.recNo();
    // Controls stay disabled while the loop moves through every row and are enabled again at the
    // end.
    cds_import.disableControls();
    for (cds_import.first(); !cds_import.eof(); cds_import.next())
        if (!mapped->isNull()) {
            cds_import.edit();
            mapped->clear();
            cds_import.post();
        }
    if (current > 0)
        cds_import.setRecNo(current);
    cds_import.enableControls();
}

void TKTOrder_Import::importClick()
{
    if (cds_import.active()) {
        cds_import.checkBrowseMode();
        // Null and non-positive indexes do not pass the filter, so a row counts only once a real
        // sheet column is chosen.
        cds_clone_import.setFilter(QStringLiteral("excel_column_index>0"));
        cds_clone_import.setFiltered(true);
        if (!cds_clone_import.isEmpty()) {
            confirm();
            return;
        }
    }
    // Reached when initData has not run or no row is mapped. The dialog stays open.
    foundation::ShowMsg(QStringLiteral("请选择导入列数"), windowTitle());
}

} // namespace kt::document
