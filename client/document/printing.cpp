// Printing a document: choosing a template, exposing the document's tables
// and spreadsheets to the report, preview, printing and the designer.

#include "client/data/dahelpers.h"
#include "client/document/filedialogs.h"
#include "client/document/ktorder.h"
#include "client/document/printdatasets.h"
#include "client/document/printtemplatecache.h"
#include "client/document/selectprintdialog.h"
#include "client/foundation/messages.h"
#include "client/foundation/textutils.h"
#include "client/sessiondata/maindata.h"
#include "platform/report/reportdesigner.h"
#include "platform/report/reportengine.h"
#include "platform/report/reportpreview.h"
#include "platform/report/templateformat.h"
#include "platform/widgets/spreadsheet.h"

#include <QFile>

namespace kt::document {

using dataset::TClientDataSet;

namespace {

const QString kDesignCaption = QStringLiteral("报表设计");

QString setupText(const char *field)
{
    // Without the main data this gives an empty text rather than reading a null pointer.
    return sessiondata::MainDataSets ? textField(sessiondata::MainDataSets->cds_main_setup, field) : QString();
}

bool saveBeforePrint()
{
    // Saving first is required only when the setup flag is above zero, and never when the main
    // data are not loaded.
    return sessiondata::MainDataSets && intField(sessiondata::MainDataSets->cds_main_setup, "f_save_before_print") > 0;
}

// The print heads: the stored ones (when there are any) and the own one as number 0.
void fillPrintCompanies(TClientDataSet &companies)
{
    // The stored heads come first in number order, and the own head is always appended last as
    // number 0. The list therefore has at least one row, and the chooser shows companies only when
    // some heads are stored.
    TClientDataSet stored;
    data::GetData(stored, QStringLiteral("select * from ss_print_company order by print_company_number"));
    auto add = [&](const QVariant &number, const QVariant &name, const QVariant &address) {
        companies.append();
        companies.fieldByName(QStringLiteral("print_company_number"))->setValue(number);
        companies.fieldByName(QStringLiteral("print_company_name"))->setValue(name);
        companies.fieldByName(QStringLiteral("print_company_address"))->setValue(address);
        companies.post();
    };
    if (stored.active() && !stored.isEmpty()) {
        for (stored.first(); !stored.eof(); stored.next())
            add(stored.fieldByName(QStringLiteral("print_company_number"))->value(),
                stored.fieldByName(QStringLiteral("print_company_name"))->value(),
                stored.fieldByName(QStringLiteral("print_company_address"))->value());
    }
    add(0, setupText("company_name"), setupText("company_print_head"));
}

} // namespace

// ---------------------------------------------------------------- choosing

int TKTOrder::variable_action_printInit_selfr3(bool b_sel_company, int i_flag)
{
    // The function returns 1 when a template with content is the cache's current row, and -1
    // otherwise. The offered list is read only when it is closed or empty, so it is reused across
    // prints until showReportDesigner closes it; i_flag 2 reads with design rights, and any other
    // value reads with view rights.
    const int type = m_model.iOrder_type_number;
    if (!cds_select_print.active() || cds_select_print.isEmpty())
        printcache::readOffered(cds_select_print, type, i_flag == 2);
    // A template the role may use but that no longer belongs to the type leaves an empty row.
    if (cds_select_print.active()) {
        // The cursor moves on only for a kept row; after a delete the loop tests the current row
        // again.
        for (cds_select_print.first(); !cds_select_print.eof();) {
            if (intField(cds_select_print, "fr3_number") <= 0)
                cds_select_print.deleteRecord();
            else
                cds_select_print.next();
        }
        // Merging the log keeps the deletions from being held as pending changes of the cached
        // list.
        cds_select_print.mergeChangeLog();
    }
    if (!cds_select_print.active() || cds_select_print.isEmpty()) {
        foundation::ShowMsg(QStringLiteral("未设置打印格式 或 没有打印权限"), windowCaption());
        return -1;
    }

    TKTOrder_SelectPrint chooser(hostWindow());
    for (cds_select_print.first(); !cds_select_print.eof(); cds_select_print.next()) {
        const int number = intField(cds_select_print, "fr3_number");
        // A template that cannot be brought into the cache is left out of the chooser. Refreshing
        // also fetches a version stored after the cached one.
        if (!printcache::refreshByNumber(number))
            continue;
        // An empty show_name falls back to fr3_name of the cache row that the refresh has just
        // located.
        QString shown = textField(cds_select_print, "show_name").trimmed();
        if (shown.isEmpty())
            shown = textField(printcache::cache(), "fr3_name");
        chooser.cds_show.append();
        chooser.cds_show.fieldByName(QStringLiteral("fr3_number"))->setValue(number);
        chooser.cds_show.fieldByName(QStringLiteral("show_name"))->setValue(shown);
        chooser.cds_show.post();
    }
    if (chooser.cds_show.isEmpty()) {
        foundation::ShowMsg(QStringLiteral("未设置打印格式 或 没有打印权限"), windowCaption());
        return -1;
    }
    chooser.cds_show.first();

    // The own print head is the default, and only a chooser that actually showed the companies
    // replaces it.
    m_model.sPrint_company_name = setupText("company_name");
    m_model.sPrint_company_address = setupText("company_print_head");
    // The chooser opens only when there is something to choose: more than one template, or a
    // request to pick a company. With one template and no such request, its row is used directly.
    if (chooser.cds_show.recordCount() > 1 || b_sel_company) {
        if (b_sel_company) {
            fillPrintCompanies(chooser.cds_print_company);
            if (chooser.cds_print_company.recordCount() > 1) {
                chooser.showPrintCompanies(true);
                // The default company is preselected when it is in the list; otherwise the first
                // row is.
                if (!chooser.cds_print_company.locate(QStringLiteral("print_company_number"), m_model.iDefault_print_company_number))
                    chooser.cds_print_company.first();
            }
        }
        chooser.ShowModal();
        // A chooser that comes back without bDirty set ends the call with -1.
        if (!chooser.bDirty)
            return -1;
        if (chooser.printCompaniesShown()) {
            m_model.sPrint_company_name = textField(chooser.cds_print_company, "print_company_name");
            m_model.sPrint_company_address = textField(chooser.cds_print_company, "print_company_address");
        }
    }
    // The choice has to be located again because the loop above left the cache cursor on the last
    // refreshed template. A null fr3_file counts as no template.
    const int chosen = intField(chooser.cds_show, "fr3_number");
    if (!printcache::cache().locate(QStringLiteral("fr3_number"), chosen))
        return -1;
    return printcache::cache().fieldByName(QStringLiteral("fr3_file"))->isNull() ? -1 : 1;
}

// ---------------------------------------------------------------- preparing

int TKTOrder::variable_action_printInit(int)
{
    DocumentModel::GatePause pause(m_model);
    // Each call creates a new engine, so datasets, variables and functions from an earlier print
    // are dropped.
    m_report = std::make_unique<report::ReportEngine>();
    for (const TKTCom &c : aCom)
        if (c.type_number == ComponentType::Spreadsheet && c.com) {
            auto *sheet = qobject_cast<widgets::SpreadSheet *>(c.com);
            // Positioning the clone on the component lets ComponentRow read its caption, which
            // becomes the name of the cell dataset.
            locateComponentRow(m_model.cds_clone_component, c.number);
            m_report->addDataset(std::make_shared<printdata::SheetCellsData>(ComponentRow(m_model.cds_clone_component).caption(), c.number, sheet));
        }
    TClientDataSet tables;
    tables.cloneCursor(m_model.cds_table, true);
    for (tables.first(); !tables.eof(); tables.next()) {
        const int t = intField(tables, "table_number");
        // Only tables with f_print above zero that also have a dataset are offered to the report.
        TClientDataSet *ds = intField(tables, "f_print") > 0 ? m_model.tableAt(t) : nullptr;
        if (!ds)
            continue;
        // The report knows the table by print_name, or by table_formula_name when print_name is
        // empty.
        QString name = textField(tables, "print_name").trimmed();
        if (name.isEmpty())
            name = textField(tables, "table_formula_name").trimmed();
        // The aliases are built before the copy is made because printAliases writes look-up texts
        // into the table's rows, and DocumentTableData then copies those rows.
        const printdata::Aliases aliases = printdata::printAliases(m_model, t);
        m_report->addDataset(std::make_shared<printdata::DocumentTableData>(name, *ds, aliases));
    }
    m_report->setVariable(QStringLiteral("print_company_name"), m_model.sPrint_company_name);
    m_report->setVariable(QStringLiteral("print_company_address"), m_model.sPrint_company_address);

    // This formula runs only after every table has been copied, so anything it changes in the
    // tables is not in the report data.
    const QString before = textField(m_model.cds_order_type, "formula_before_print");
    if (!before.trimmed().isEmpty())
        m_model.makeFormula(before, false);

    // XCurrencyCN turns its first argument into money words and uses 0 when it gets none;
    // XFindField needs two arguments and gives false with fewer.
    m_report->addFunction({QStringLiteral("function XCurrencyCN(n: real): String;"), QStringLiteral("VORNFUNCTION"),
                           QStringLiteral("小写金额转大写的函数"),
                           [](std::span<const QVariant> a) -> QVariant { return foundation::MoneyInWords(a.empty() ? 0 : a[0].toDouble()); }});
    m_report->addFunction({QStringLiteral("function XFindField(s_table,s_field:string): boolean;"), QStringLiteral("VORNFUNCTION"),
                           QStringLiteral("单据中是否有该标题的字段"),
                           [this](std::span<const QVariant> a) -> QVariant {
                               return a.size() >= 2 && printTableHasCaption(a[0].toString(), a[1].toString());
                           }});
    return 1;
}

// The first table named s_table (table_name or print_name) has a component captioned s_field.
bool TKTOrder::printTableHasCaption(const QString &table, const QString &caption)
{
    // Captions must match exactly, case included. A later table with the same name is never
    // searched.
    TClientDataSet tables;
    tables.cloneCursor(m_model.cds_table, true);
    for (tables.first(); !tables.eof(); tables.next()) {
        if (textField(tables, "table_name") != table && textField(tables, "print_name") != table)
            continue;
        const int t = intField(tables, "table_number");
        TClientDataSet components;
        components.cloneCursor(m_model.cds_component, true);
        for (components.first(); !components.eof(); components.next())
            if (ComponentRow(components).table() == t && ComponentRow(components).caption() == caption)
                return true;
        return false;
    }
    return false;
}

// ---------------------------------------------------------------- the report

std::optional<report::ReportTemplate> TKTOrder::cachedTemplate()
{
    QString error;
    // The template bytes come from the cache's current row, so the chosen template must be located
    // first. When parsing fails, the parser's error is shown and nothing is returned.
    const QByteArray content = printcache::cache().fieldByName(QStringLiteral("fr3_file"))->asBytes();
    std::optional<report::ReportTemplate> loaded = report::readTemplate(content, &error);
    if (!loaded)
        foundation::ShowMsg(error, windowCaption());
    return loaded;
}

void TKTOrder::showReportPreview(const report::ReportTemplate &tpl)
{
    QString error;
    // Preparing reads the datasets, variables and functions that variable_action_printInit put
    // into m_report, so that function must run first.
    std::optional<report::PreparedReport> prepared = m_report->prepare(tpl, &error);
    if (!prepared) {
        foundation::ShowMsg(error, windowCaption());
        return;
    }
    report::ReportPreview preview(std::move(*prepared), hostWindow());
    preview.setWindowTitle(windowCaption() + QStringLiteral(" - 打印预览"));
    // Exports go through the shared file dialog, with a filter chosen from the proposed file name.
    preview.setFileChooser([&preview](const QString &proposed, const QString &) {
        return fileDialogs().saveFile(&preview, proposed, filterForFileName(proposed), nullptr);
    });
    // The after-print formula runs on each printed signal, not when the preview merely opens or
    // closes.
    connect(&preview, &report::ReportPreview::printed, this, [this] {
        const QString after = textField(m_model.cds_order_type, "formula_after_print");
        if (!after.trimmed().isEmpty())
            m_model.makeFormula(after, false);
    });
    preview.exec();
}

void TKTOrder::showReportDesigner(const report::ReportTemplate &tpl)
{
    // The number is taken when the designer opens, so every save writes to the template that was
    // chosen then.
    const int fr3Number = intField(printcache::cache(), "fr3_number");
    report::ReportDesigner designer(tpl, *m_report, hostWindow());
    designer.setSaveHandler([this, fr3Number, &designer](const report::ReportTemplate &edited, bool saveAs) {
        const QByteArray content = report::writeTemplate(edited);
        // A plain save always goes to the database. Save As asks first: Yes stores like a plain
        // save, No writes an .fr3 file, and Cancel returns false without saving.
        if (saveAs) {
            const int answer = foundation::ShowMsg(QStringLiteral("将报表保存到数据库中吗？点【是】直接保存到数据库中，【否】保存到文件"), kDesignCaption,
                                                   foundation::MB_YESNOCANCEL | foundation::MB_ICONQUESTION);
            if (answer == foundation::IDCANCEL)
                return false;
            if (answer == foundation::IDNO) {
                const QString path = fileDialogs().saveFile(&designer, edited.name + QStringLiteral(".fr3"),
                                                            QStringLiteral("报表模板 (*.fr3)|*.fr3"), nullptr);
                if (path.isEmpty())
                    return false;
                QFile file(path);
                // A short write counts as a failure, e.g. 800 of 1024 bytes written.
                if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) {
                    foundation::ShowMsg(QStringLiteral("不能写入文件：") + path, kDesignCaption);
                    return false;
                }
                return true;
            }
        }
        // A missing template row or a failed save has already shown its own message inside
        // storeTemplate.
        if (!printcache::storeTemplate(fr3Number, content))
            return false;
        // The offered list is read again, and the cached row is older than the stored one now.
        cds_select_print.close();
        return true;
    });
    designer.exec();
}

// ---------------------------------------------------------------- procedures

// The last row of the operation log is a verification of at least the
// level; a type without an operation log keeps its level in the master row.
bool TKTOrder::verifiedForPrinting(int needed) const
{
    if (TClientDataSet *operations = m_model.tableAt(m_model.iOperate_table_number)) {
        TClientDataSet log;
        log.cloneCursor(*operations, true);
        log.last();
        // Example: with needed 2, a last row of operate type 30 and class 3 passes. Class 1 fails,
        // and so does a last row of any other type, even if an earlier row verified.
        return !log.isEmpty() && intField(log, "operate_type_number") == 30 && intField(log, "verify_class_number") >= needed;
    }
    const TClientDataSet *master = m_model.masterTable();
    // Without an operation log table, the master row's own class is compared; a missing or empty
    // master refuses printing.
    return master && !master->isEmpty() && intField(*master, "verify_class_number") >= needed;
}

int TKTOrder::variable_action_printDoc(bool b_sel_company_name)
{
    // A new document is refused here only when the setup demands saving before printing.
    if (m_model.iDocStat == DocKind::New && saveBeforePrint()) {
        foundation::ShowMsg(QStringLiteral("尚未保存，不能打印"), windowCaption());
        return -1;
    }
    // The verification check applies only when the type requires verification and names a level
    // above zero.
    if (intField(m_model.cds_order_pv, "f_verify") > 0 && intField(m_model.cds_order_pv, "max_print_verify_class_number") > 0) {
        if (!verifiedForPrinting(intField(m_model.cds_order_pv, "max_print_verify_class_number"))) {
            foundation::ShowMsg(QStringLiteral("尚未审核，不能打印"), windowCaption());
            return -1;
        }
    }
    bool unsaved = false;
    // Only tables 1 to iTable_count-1 with save mode 1 to 6 are checked. checkBrowseMode runs on
    // every one of them, even after a change has been found, before its change count is read.
    for (int t = 1; t < m_model.iTable_count; ++t) {
        TClientDataSet *ds = m_model.tableAt(t);
        const int mode = m_model.tableSaveMode(t);
        if (!ds || mode < 1 || mode > 6)
            continue;
        ds->checkBrowseMode();
        unsaved = unsaved || ds->changeCount() > 0;
    }
    if (unsaved && saveBeforePrint()) {
        foundation::ShowMsg(QStringLiteral("尚未保存，请先保存数据后再打印"), windowCaption());
        return -1;
    }
    // A template is chosen before the data are prepared, so nothing is built when the chooser is
    // cancelled. The preview opens only if the template parses.
    if (variable_action_printInit_selfr3(b_sel_company_name, 1) < 0 || variable_action_printInit(1) < 0)
        return -1;
    if (const std::optional<report::ReportTemplate> tpl = cachedTemplate())
        showReportPreview(*tpl);
    return 1;
}

int TKTOrder::variable_action_printSetup()
{
    // Flag 2 selects design rights if the offered list has to be read, and no company choice is
    // offered.
    if (variable_action_printInit_selfr3(false, 2) < 0 || variable_action_printInit(2) < 0)
        return -1;
    if (const std::optional<report::ReportTemplate> tpl = cachedTemplate())
        showReportDesigner(*tpl);
    return 1;
}

int TKTOrder::printByTemplateName(const QString &templateName, const QString &mode)
{
    // Printed by name, always with the own print head.
    m_model.sPrint_company_name = setupText("company_name");
    m_model.sPrint_company_address = setupText("company_print_head");
    // The trimmed mode is passed to init as a number. A mode other than 1 or 2 prepares the
    // report, shows nothing and still returns 1.
    if (variable_action_printInit(mode.trimmed().toInt()) < 0)
        return -1;
    // After the refresh, the located row's name must equal templateName exactly, otherwise the
    // call returns -1.
    if (!printcache::refreshByName(templateName) || textField(printcache::cache(), "fr3_name") != templateName)
        return -1;
    const std::optional<report::ReportTemplate> tpl = cachedTemplate();
    if (!tpl)
        return -1;
    if (mode.trimmed() == QLatin1String("1"))
        showReportPreview(*tpl);
    else if (mode.trimmed() == QLatin1String("2"))
        showReportDesigner(*tpl);
    return 1;
}

} // namespace kt::document
