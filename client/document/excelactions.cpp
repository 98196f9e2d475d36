// Export of a grid or tree list of the window (to Excel, text, XML or HTML)
// and import of rows from an Excel workbook into the first grid.

#include "client/document/ktorder.h"
#include "client/document/filedialogs.h"
#include "client/foundation/messages.h"
#include "client/shell/maindata.h"
#include "client/data/dahelpers.h"
#include "platform/widgets/bandedview.h"
#include "platform/widgets/exporttable.h"

namespace kt::document {

using dataset::TClientDataSet;

bool TKTOrder::mayExport()
{
    if (shell::MainDataSets && shell::MainDataSets->roleFlag(QStringLiteral("f_all_export")) > 0)
        return true;
    const QString role = shell::MainDataSets ? shell::MainDataSets->cds_main_role.findField(QStringLiteral("role_number"))
                                                   ? shell::MainDataSets->cds_main_role.fieldByName(QStringLiteral("role_number"))->asString()
                                                   : QString()
                                             : QString();
    bool numeric = false;
    const int roleNumber = role.toInt(&numeric);
    return numeric
           && data::GetString(QStringLiteral("select f_export from pv_export where role_number=%1 and order_type_number=%2 and f_export>0")
                                  .arg(roleNumber)
                                  .arg(iOrder_type_number))
                      .trimmed()
                  == QLatin1String("1");
}

std::vector<int> TKTOrder::exportableComponents() const
{
    std::vector<int> found;
    for (const TKTCom &c : aCom)
        if ((c.type_number == 4 || c.type_number == 5) && qobject_cast<widgets::BandedView *>(c.com))
            found.push_back(c.number);
    return found;
}

int TKTOrder::variable_action_exportGridTree()
{
    if (!mayExport()) {
        foundation::ShowMsg(QStringLiteral("没有导出数据权限"), m_caption);
        return -1;
    }
    const std::vector<int> candidates = exportableComponents();
    if (candidates.empty())
        return -1;
    int chosen = candidates.front();
    QString defaultName = QString(m_caption).replace(QLatin1Char('/'), QLatin1Char('_'));
    if (candidates.size() > 1) {
        if (!exportChooser)
            return -1;
        chosen = exportChooser(*this, candidates);
        if (chosen <= 0)
            return -1;
        defaultName = aCom[size_t(chosen)].name;
        if (locateComponent(chosen))
            defaultName = textOfComponent("caption_name");
    }
    int filterIndex = 1;
    const QString path = fileDialogs().saveFile(this, defaultName,
                                                QStringLiteral("Excel (*.Xls)|*.Xls|Text (*.txt)|*.txt|XML (*.xml)|*.xml|HTML (*.html)|*.html"),
                                                &filterIndex);
    if (path.isEmpty())
        return -1;
    static const widgets::ExportFormat formats[] = {widgets::ExportFormat::Xlsx, widgets::ExportFormat::Text, widgets::ExportFormat::Xml,
                                                    widgets::ExportFormat::Html};
    const widgets::ExportFormat format = formats[std::clamp(filterIndex, 1, 4) - 1];
    QString error;
    if (!widgets::exportView(*qobject_cast<widgets::BandedView *>(aCom[size_t(chosen)].com), path, format, &error)) {
        foundation::ShowMsg(error, m_caption);
        return -1;
    }
    return 1;
}

} // namespace kt::document

namespace kt::document {
int TKTOrder::variable_action_ImportExcel() { return -1; } // WIRE-IMPORT
}
