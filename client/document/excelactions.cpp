// Export of a grid or tree list of the window (to Excel, text, XML or HTML)
// and import of rows from an Excel workbook into the first grid.

#include "client/document/ktorder.h"
#include "client/document/excelexport.h"
#include "client/document/excelimport.h"
#include "client/document/filedialogs.h"
#include "client/foundation/messages.h"
#include "client/sessiondata/maindata.h"
#include "client/data/dahelpers.h"
#include "platform/widgets/exporttable.h"

#include <optional>

namespace kt::document {

using dataset::TClientDataSet;

// Export is allowed when the role flag f_all_export is above 0; otherwise the role number must
// parse as an integer, and pv_export must have a row for that role and this window's order type
// whose f_export, trimmed, reads "1".
bool TKTOrder::mayExport()
{
    if (sessiondata::MainDataSets && sessiondata::MainDataSets->roleFlag(QStringLiteral("f_all_export")) > 0)
        return true;
    // When MainDataSets is missing or cds_main_role has no role_number column, role stays empty,
    // toInt fails, and export is refused without a query.
    const QString role = sessiondata::MainDataSets ? sessiondata::MainDataSets->cds_main_role.findField(QStringLiteral("role_number"))
                                                   ? sessiondata::MainDataSets->cds_main_role.fieldByName(QStringLiteral("role_number"))->asString()
                                                   : QString()
                                             : QString();
    bool numeric = false;
    const int roleNumber = role.toInt(&numeric);
    return numeric
           && data::GetString(QStringLiteral("select f_export from pv_export where role_number=%1 and order_type_number=%2 and f_export>0")
                                  .arg(roleNumber)
                                  .arg(m_model.iOrder_type_number))
                      .trimmed()
                  == QLatin1String("1");
}

int TKTOrder::variable_action_exportGridTree()
{
    if (!mayExport()) {
        foundation::ShowMsg(QStringLiteral("没有导出数据权限"), windowCaption());
        return -1;
    }
    // exportComponent gives 1 when a file was written, 0 when nothing was offered or the user
    // cancelled, and -1 when writing failed; here 0 and -1 both become -1.
    return exportComponent(this, windowCaption(), exportCandidatesOf(m_model.cds_component, aCom)) > 0 ? 1 : -1;
}

int TKTOrder::variable_action_ImportExcel()
{
    const QString path = fileDialogs().openFile(this, QStringLiteral("Excel (*.xls *.xlsx)|*.xls;*.xlsx"));
    if (path.isEmpty())
        return -1;
    // Only the first grid takes imported rows; locating it makes its row current, so
    // intOfComponent reads that grid's table_number.
    const int grid = firstGridComponent(m_model.cds_component);
    if (grid <= 0 || !m_model.locateComponent(grid))
        return -1;
    const int t = m_model.intOfComponent("table_number");
    const int append = appendRowComponent(m_model.cds_component, t);
    if (append <= 0 || !m_model.tableAt(t))
        return -1;
    ExcelImportJob job;
    job.parent = this;
    job.caption = windowCaption();
    job.table = m_model.tableAt(t);
    job.targets = importTargetsOfGrid(m_model.cds_component, grid);
    job.lookupTable = [this](int table) { return m_model.tableAt(table); };
    job.appendRow = [this, append] { return variable_action(append) > 0; };
    // The pause lives in an optional so that beginRows can start it and endRows can end it.
    // RowLoopScope in importExcel calls both around the row loop, and the grid's data source stays
    // detached from table t until endRows reattaches it.
    std::optional<DocumentModel::GatePause> pause;
    job.beginRows = [&] {
        pause.emplace(m_model);
        m_model.aDs_Table[size_t(t)]->setDataSet(nullptr);
    };
    job.endRows = [&] {
        m_model.aDs_Table[size_t(t)]->setDataSet(m_model.aCds_Table[size_t(t)]);
        pause.reset();
    };
    return importExcel(job, path) > 0 ? 1 : -1;
}

} // namespace kt::document
