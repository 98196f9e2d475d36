/*
 * Runs an Excel import: opens the workbook, fills TKTOrder_Import with the sheets, each sheet's
 * used columns and the grid's targets, and reads back the user's column mapping. It then appends
 * one grid row per sheet row. Each row is appended through job.appendRow, put into edit state when
 * needed, filled cell by cell through writeCell and posted. The row loop runs inside RowLoopScope,
 * so the job's beginRows and endRows calls stay paired even when a cell fails or an append is
 * refused. The functions at the end read the window's component rows through cloned cursors to
 * find the grid, its append-row component and its targets.
 */
#include "client/document/excelimport.h"

#include "client/model/componentrow.h"
#include "client/model/componenttypes.h"
#include "client/model/procedures.h"
#include "client/document/orderimportdialog.h"
#include "client/foundation/messages.h"
#include "client/shell/progresswindow.h"
#include "platform/dataset/dataseterror.h"
#include "platform/excel/workbook.h"

#include <QCheckBox>
#include <QSpinBox>
#include <optional>

namespace kt::document {

using model::ComponentRow;

namespace {

namespace ComponentType = model::ComponentType;

// A mapped target: which grid field takes which sheet column.
struct ColumnMapping {
    // The target as the dialog returns it; excel_column is 1-based, like the sheet's cell columns.
    ExcelImportTarget target;
    int excel_column = 0;
};

// The user's choice in the dialog.
struct ImportChoice {
    // The dialog stores sheets 1-based in sheet_index, so choiceOf subtracts 1.
    int sheet = 0; // from 0
    std::vector<ColumnMapping> mappings;
    int first_row = 1;
    bool skip_empty = true;
};

// Each sheet is listed with a 1-based index, and each of its used columns is labelled with its
// number plus the first row's text. For example, column 3 headed "Price" shows as 第3列 Price.
// Targets get column_index 1, 2, … in the order given, which is the grid's column order.
void fillDialog(TKTOrder_Import &dlg, const excel::Workbook &book, const std::vector<ExcelImportTarget> &targets)
{
    dlg.initData();
    for (int s = 0; s < book.sheetCount(); ++s) {
        const excel::Sheet &sheet = book.sheet(s);
        dlg.md_sheets.append();
        dlg.md_sheets.fieldByName(QStringLiteral("sheet_name"))->setValue(sheet.name());
        dlg.md_sheets.fieldByName(QStringLiteral("sheet_index"))->setValue(s + 1);
        dlg.md_sheets.post();
        for (int c = 1; c <= sheet.usedColumns(); ++c) {
            dlg.cds_sheet_column.append();
            dlg.cds_sheet_column.fieldByName(QStringLiteral("sheet_index"))->setValue(s + 1);
            dlg.cds_sheet_column.fieldByName(QStringLiteral("excel_column_name"))
                ->setValue(QStringLiteral("第%1列 %2").arg(c).arg(sheet.cellText(1, c)));
            dlg.cds_sheet_column.fieldByName(QStringLiteral("excel_column_index"))->setValue(c);
            dlg.cds_sheet_column.post();
        }
    }
    int index = 0;
    for (const ExcelImportTarget &t : targets) {
        dlg.cds_import.append();
        dlg.cds_import.fieldByName(QStringLiteral("column_name"))->setValue(t.column_name);
        dlg.cds_import.fieldByName(QStringLiteral("field_name"))->setValue(t.field_name);
        dlg.cds_import.fieldByName(QStringLiteral("column_index"))->setValue(++index);
        dlg.cds_import.fieldByName(QStringLiteral("f_lookup"))->setValue(t.f_lookup);
        dlg.cds_import.fieldByName(QStringLiteral("lookup_field_name"))->setValue(t.lookup_field_name);
        dlg.cds_import.fieldByName(QStringLiteral("lookup_table_number"))->setValue(t.lookup_table_number);
        dlg.cds_import.post();
    }
    dlg.cds_import.first();
    dlg.bss = true;
    dlg.md_sheets.first();
}

// Only targets mapped to a sheet column (excel_column_index above 0) become mappings. They are
// read through a filtered clone, so the dialog's own cds_import stays unfiltered.
ImportChoice choiceOf(TKTOrder_Import &dlg)
{
    ImportChoice choice;
    choice.sheet = dlg.md_sheets.fieldByName(QStringLiteral("sheet_index"))->asInteger() - 1;
    dataset::TClientDataSet mapped;
    mapped.cloneCursor(dlg.cds_import, true);
    mapped.setFilter(QStringLiteral("excel_column_index>0"));
    mapped.setFiltered(true);
    for (mapped.first(); !mapped.eof(); mapped.next()) {
        ColumnMapping m;
        m.target.column_name = mapped.fieldByName(QStringLiteral("column_name"))->asString();
        m.target.field_name = mapped.fieldByName(QStringLiteral("field_name"))->asString();
        m.target.f_lookup = mapped.fieldByName(QStringLiteral("f_lookup"))->asInteger();
        m.target.lookup_field_name = mapped.fieldByName(QStringLiteral("lookup_field_name"))->asString();
        m.target.lookup_table_number = mapped.fieldByName(QStringLiteral("lookup_table_number"))->asInteger();
        m.excel_column = mapped.fieldByName(QStringLiteral("excel_column_index"))->asInteger();
        choice.mappings.push_back(m);
    }
    choice.first_row = std::max(1, dlg.se_first_row->value()); // a blank or 0 counts as the first row
    choice.skip_empty = dlg.cb_skip_empty->isChecked();
    return choice;
}

// Only mapped columns are checked, and whitespace-only text counts as blank; with no mappings
// every row is blank.
bool rowIsBlank(const excel::Sheet &sheet, int row, const std::vector<ColumnMapping> &mappings)
{
    for (const ColumnMapping &m : mappings)
        if (!sheet.cellText(row, m.excel_column).trimmed().isEmpty())
            return false;
    return true;
}

// Writes one cell into the current row: the text itself, or for a lookup
// target the lookup table's value of the same field in the row showing the
// text (nothing when no row shows it). Throws DataSetError when the value
// does not fit the field.
void writeCell(const ExcelImportJob &job, const ExcelImportTarget &target, const QString &text)
{
    // A plain target takes the cell text as it is; a value the field cannot take throws
    // DataSetError, which importRows catches.
    dataset::TField *field = job.table->fieldByName(target.field_name);
    if (target.f_lookup <= 0) {
        field->setValue(text);
        return;
    }
    // A lookup table that is missing, inactive or lacks the lookup column leaves the cell
    // unwritten, and the field keeps what the append gave it.
    dataset::TClientDataSet *list = job.lookupTable ? job.lookupTable(target.lookup_table_number) : nullptr;
    if (!list || !list->active() || !list->findField(target.lookup_field_name))
        return;
    dataset::TClientDataSet walker;
    walker.cloneCursor(*list, false); // the lookup table's own cursor stays where it is
    // The value copied is the lookup row's field with the same name as the grid's field. For
    // example, a cell "Beijing" for field city_id locates the row whose lookup column reads
    // "Beijing" and copies that row's city_id.
    if (const dataset::TField *value = walker.findField(target.field_name);
        value && walker.locate(target.lookup_field_name, text))
        field->setValue(value->value());
}

// beginRows and endRows of a job around the row loop, on every path.
class RowLoopScope {
public:
    // Both callbacks are optional. The scope is built only after the dialog was confirmed, so a
    // cancel never calls either of them.
    explicit RowLoopScope(const ExcelImportJob &job) : m_job(job)
    {
        if (m_job.beginRows)
            m_job.beginRows();
    }
    ~RowLoopScope()
    {
        if (m_job.endRows)
            m_job.endRows();
    }
    // Copies are deleted so that endRows runs exactly once per beginRows.
    RowLoopScope(const RowLoopScope &) = delete;
    RowLoopScope &operator=(const RowLoopScope &) = delete;

private:
    const ExcelImportJob &m_job;
};

// Appends one row per sheet row; false when a cell did not fit or an append was refused.
bool importRows(const ExcelImportJob &job, const excel::Sheet &sheet, const ImportChoice &choice)
{
    // The progress position is the current row as a percentage of the last used row; row 50 of 200
    // shows 25.
    shell::TLoadFrmProgress progress(QStringLiteral("导入数据"), job.parent);
    progress.show();
    const int rows = sheet.usedRows();
    // Rows above first_row are never read. When first_row is past the last used row, the loop does
    // nothing and the import counts as successful.
    for (int row = choice.first_row; row <= rows; ++row) {
        progress.setPosition(rows > 0 ? row * 100 / rows : 100);
        // A blank row is passed over before it is appended, so that the
        // window's row numbers stay without gaps.
        if (choice.skip_empty && rowIsBlank(sheet, row, choice.mappings))
            continue;
        // A refused append ends the whole import; rows posted before it stay in the table.
        if (!job.appendRow())
            return false;
        // Cell values need an editable row; a row still in insert state is written to directly.
        if (job.table->state() == dataset::DataSetState::Browse)
            job.table->edit(); // the append action posts its new row
        for (const ColumnMapping &m : choice.mappings) {
            const QString text = sheet.cellText(row, m.excel_column);
            // An empty cell keeps whatever value the appended row already has in that field.
            if (text.trimmed().isEmpty())
                continue;
            try {
                writeCell(job, m.target, text);
            } catch (const dataset::DataSetError &) {
                foundation::ShowMsg(QStringLiteral("在导入第%1行 第%2列 数据时发生格式错误").arg(row).arg(m.excel_column),
                                    job.caption);
                return false;
            }
        }
        // Each row is posted before the next append starts.
        job.table->post();
    }
    return true;
}

} // namespace

// Only ExcelError from opening is caught; in that case the user is told and -1 is returned before
// any dialog is shown.
int importExcel(const ExcelImportJob &job, const QString &path)
{
    std::optional<excel::Workbook> book;
    try {
        book.emplace(excel::Workbook::open(path));
    } catch (const excel::ExcelError &) {
        foundation::ShowMsg(QStringLiteral("打开Excel文件出错，请检查文件是否损坏 或者 系统是否安装了 Microsoft Excel!"), job.caption);
        return -1;
    }
    TKTOrder_Import dlg(job.parent);
    fillDialog(dlg, *book, job.targets);
    dlg.ShowModal();
    // A cancel or a workbook without sheets returns 0 before beginRows runs. Otherwise the sheet
    // is the one current in md_sheets.
    if (!dlg.bDirty || book->sheetCount() == 0)
        return 0;
    const ImportChoice choice = choiceOf(dlg);
    // The scope is declared before the loop so that endRows runs when importRows returns or
    // throws.
    const RowLoopScope scope(job);
    return importRows(job, book->sheet(choice.sheet), choice) ? 1 : -1;
}

// The first grid in component-row order; 0 when no row is a grid.
int firstGridComponent(dataset::TClientDataSet &components)
{
    dataset::TClientDataSet rows;
    rows.cloneCursor(components, false);
    const ComponentRow row(rows);
    for (rows.first(); !rows.eof(); rows.next())
        if (row.type() == ComponentType::Grid)
            return row.number();
    return 0;
}

// The first row that has the given table_number and procedure AppendRow; 0 when no row matches.
int appendRowComponent(dataset::TClientDataSet &components, int table_number)
{
    dataset::TClientDataSet rows;
    rows.cloneCursor(components, false);
    const ComponentRow row(rows);
    for (rows.first(); !rows.eof(); rows.next())
        if (row.table() == table_number && row.integer("procedure_number") == model::Procedure::AppendRow)
            return row.number();
    return 0;
}

// Targets are the grid's child rows (parent equal to grid_number) with f_invisible 0, other than
// bands, pop-up menus and search columns. Lookup columns take value_field_name as the lookup
// column plus their lookup table; every other kind is a plain target.
std::vector<ExcelImportTarget> importTargetsOfGrid(dataset::TClientDataSet &components, int grid_number)
{
    std::vector<ExcelImportTarget> targets;
    dataset::TClientDataSet rows;
    rows.cloneCursor(components, false);
    const ComponentRow row(rows);
    for (rows.first(); !rows.eof(); rows.next()) {
        const int type = row.type();
        if (row.parent() != grid_number || row.integer("f_invisible") != 0 || type == ComponentType::GridBand || type == ComponentType::PopupMenu
            || type == ComponentType::GridSearchColumn)
            continue;
        ExcelImportTarget t;
        t.column_name = row.caption();
        t.field_name = row.field();
        if (type == ComponentType::GridLookupColumn) {
            t.f_lookup = 1;
            t.lookup_field_name = row.text("value_field_name");
            t.lookup_table_number = row.integer("lookup_table_number");
        }
        targets.push_back(t);
    }
    return targets;
}

} // namespace kt::document
