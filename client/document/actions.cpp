// The dispatcher of component actions and the built-in procedures a button,
// menu item or double click runs: the row operations of the model, saving,
// closing, new documents, copies, files and attachments, import and export.
// Window links and document navigation are in windowlinks.cpp.

#include "client/document/ktorder.h"
#include "client/document/scriptfiles.h"
#include "client/document/filedialogs.h"
#include "client/data/dahelpers.h"
#include "client/foundation/messages.h"
#include "client/foundation/session.h"
#include "client/sessiondata/maindata.h"
#include "client/shell/progresswindow.h"
#include "platform/dataset/fieldtypes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace kt::document {

using dataset::TClientDataSet;
using foundation::Session;


bool TKTOrder::refuseWithoutNewRight()
{
    if (!m_model.rightsEnforced() || m_model.right("f_new") >= 1)
        return false;
    foundation::ShowMsg(QStringLiteral("没有新增权限"), windowCaption());
    return true;
}

int TKTOrder::variable_action(int component_number)
{
    try {
        if (!m_model.locateComponent(component_number))
            return -1;
        const QString before = m_model.textOfComponent("variable_formula_before_button");
        if (!before.trimmed().isEmpty() && m_model.makeFormula(before, false, component_number).toDouble() < 0)
            return -1;
        if (!m_model.locateComponent(component_number))
            return -1;
        if (const int style = m_model.intOfComponent("link_form_style_number"); style > LinkStyle::None) {
            runWindowLink(style, component_number);
            return 1;
        }
        const int procedure = m_model.intOfComponent("procedure_number");
        const int t = m_model.intOfComponent("table_number");
        if (runActionProcedure(component_number) < 0)
            return -1;
        if (!m_model.locateComponent(component_number))
            return -1;
        if (const QString formula = m_model.textOfComponent("variable_formula"); !formula.trimmed().isEmpty()) {
            // A long formula shows that the window is busy.
            std::unique_ptr<shell::TLoadFrmProgress> busy;
            if (m_model.intOfComponent("f_formula_loadfrm") > 0) {
                busy = std::make_unique<shell::TLoadFrmProgress>(QStringLiteral("正在处理 ..."), this);
                busy->show();
            }
            if (m_model.makeFormula(formula, true, component_number).toDouble() < 0)
                return -1;
        }
        if ((procedure == Procedure::AppendRow || procedure == Procedure::CopyRow) && m_model.tableAt(t)) {
            {
                DocumentModel::GatePause pause(m_model);
                m_model.tableAt(t)->checkBrowseMode();
            }
            m_model.scroll_EditChanged(t);
        }
        return 1;
    } catch (const std::exception &e) {
        m_model.logError(QStringLiteral("variable_action   com:%1  %2").arg(component_number).arg(QString::fromUtf8(e.what())));
        if (data::isLostConnection(e))
            foundation::ShowMsg(data::userErrorText(e), windowCaption());
        return -1;
    }
}

int TKTOrder::runActionProcedure(int component_number)
{
    const int procedure = m_model.intOfComponent("procedure_number");
    const int t = m_model.intOfComponent("table_number");
    if (Procedure::needsTable(procedure) && t <= 0)
        return -1;
    auto succeeded = [](int result) { return result > 0 ? 1 : -1; };
    switch (procedure) {
    case Procedure::AppendRow: return m_model.variable_action_appendRow(t);
    case Procedure::DeleteRow: return m_model.variable_action_deleteRow(t);
    case Procedure::CloseAsChanged:
        m_model.bDirty = true;
        close();
        return -1;
    case Procedure::Close:
        close();
        return -1;
    case Procedure::Save: return succeeded(saveData());
    case Procedure::ExportGrid: return variable_action_exportGridTree();
    case Procedure::Reload:
        if (frame_closeCheckModify() > 0)
            reloadDocument();
        return 1;
    case Procedure::SaveAndClose:
        // A saved document closes without the after-formula; one that could
        // not be saved stays, and the formula runs.
        if (saveData() > 0) {
            close();
            return -1;
        }
        return 1;
    case Procedure::SaveAndNew: return saveAndStartNew();
    case Procedure::DeleteDocument:
        if (saveData(SaveRequest::Delete) > 0) {
            m_model.bDelete = true;
            close();
        }
        return -1;
    case Procedure::NewDocument: return variable_action_new();
    case Procedure::CopyAsNew:
        if (refuseWithoutNewRight())
            return -1;
        if (frame_closeCheckModify() > 0)
            variable_action_copyNew();
        return 1;
    case Procedure::PassToParent: return passToParent(component_number);
    case Procedure::Print:
        return variable_action_printDoc(m_model.textOfComponent("style_str").contains(QLatin1String("select_company_name")));
    case Procedure::PrintSetup: return variable_action_printSetup();
    case Procedure::SaveAndPrint:
        if (saveData() < 0)
            return -1;
        return variable_action_printDoc(m_model.textOfComponent("style_str").contains(QLatin1String("select_company_name")));
    case Procedure::CopyRow: return m_model.variable_action_copyRow(t, m_model.textOfComponent("style_str").contains(QLatin1String("appendrow")));
    case Procedure::AppendUnlessLastEmpty: return m_model.appendUnlessLastEmpty(t);
    case Procedure::Verify: return succeeded(saveData(SaveRequest::Verify));
    case Procedure::CancelVerify: return succeeded(saveData(SaveRequest::CancelVerify));
    case Procedure::ChooseFile: return variable_action_opendialog(t);
    case Procedure::PriorDocument: return variable_action_prior_doc(component_number);
    case Procedure::NextDocument: return variable_action_next_doc(component_number);
    case Procedure::UploadAsNewRow:
    case Procedure::UploadIntoRow: return uploadAttachment(t, procedure);
    case Procedure::DownloadSaveAs: return downloadAttachment(t, DownloadMode::SaveAs);
    case Procedure::DownloadOpenCopy: return downloadAttachment(t, DownloadMode::OpenCopy);
    case Procedure::DownloadSaveAndOpen: return downloadAttachment(t, DownloadMode::SaveAndOpen);
    case Procedure::LoadFileIntoField: return variable_action_load_file_to_field(t);
    case Procedure::SaveFieldToFile: return variable_action_save_field_to_file(t);
    case Procedure::MoveRowUp: return m_model.variable_action_up(t);
    case Procedure::MoveRowDown: return m_model.variable_action_down(t);
    case Procedure::ImportExcel: return variable_action_ImportExcel();
    case Procedure::InsertRow: return m_model.variable_action_InsertRow(t);
    default: return 0;
    }
}

void TKTOrder::reloadDocument()
{
    DocumentModel::GatePause pause(m_model);
    m_model.frame6_loadData(m_model.iDocStat);
}

int TKTOrder::saveAndStartNew()
{
    if (refuseWithoutNewRight())
        return -1;
    m_model.bNext = true;
    if (saveData() < 0)
        return -1;
    m_model.iDocStat = DocKind::New;
    DocumentModel::GatePause pause(m_model);
    if (m_model.frame5_beforeLoadData() < 0 || m_model.frame6_loadData(DocKind::New) < 0)
        return -1;
    m_model.frame9_table_initData();
    frame12_set_first_focus();
    return 1;
}

int TKTOrder::passToParent(int component_number)
{
    QObject *item = itemOf(component_number);
    bool visible = false;
    if (auto *w = qobject_cast<QWidget *>(item))
        visible = w->isVisible();
    else if (item)
        visible = item->property("visible").toBool();
    if (visible)
        m_model.bNext = true;
    m_model.bDirty = true;
    close();
    return -1;
}

void TKTOrder::variable_action_copyNew()
{
    shell::TLoadFrmProgress busy(QStringLiteral("正在载入数据 ..."), this);
    busy.show();
    m_model.copyAsNew();
}

int TKTOrder::variable_action_new()
{
    if (refuseWithoutNewRight())
        return -1;
    if (frame_closeCheckModify() > 0) {
        m_model.iDocStat = DocKind::New;
        DocumentModel::GatePause pause(m_model);
        m_model.frame5_beforeLoadData();
        m_model.frame6_loadData(DocKind::New);
        m_model.frame9_table_initData();
    }
    return 1;
}

// ------------------------------------------------------------ files

// The acting component's file column of table t and a file chosen to go in
// it; false when there is no such column or the user cancelled.
bool TKTOrder::chooseFileForField(int t, dataset::TField *&target, QString &path)
{
    TClientDataSet *ds = m_model.tableAt(t);
    target = ds ? ds->findField(m_model.textOfComponent("field_name")) : nullptr;
    if (!target)
        return false;
    path = fileDialogs().openFile(this, QStringLiteral("所有文件 (*.*)|*.*"));
    return !path.isEmpty();
}

int TKTOrder::variable_action_opendialog(int t)
{
    dataset::TField *target = nullptr;
    QString path;
    if (!chooseFileForField(t, target, path))
        return -1;
    target->dataSet()->edit();
    target->setValue(path);
    return 1;
}

int TKTOrder::variable_action_load_file_to_field(int t)
{
    dataset::TField *target = nullptr;
    QString path;
    if (!chooseFileForField(t, target, path))
        return -1;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_model.dtLoadFileAge = QDateTime();
        foundation::ShowMsg(QStringLiteral("未找到文件: ") + path, windowCaption());
        return -1;
    }
    const QByteArray contents = file.readAll();
    target->dataSet()->edit();
    // A text column holds the file as text (UTF-8), a binary one as it is.
    if (dataset::isTextType(target->dataType()))
        target->setValue(QString::fromUtf8(contents));
    else
        target->setValue(contents);
    m_model.dtLoadFileAge = QFileInfo(path).lastModified();
    return 1;
}

int TKTOrder::variable_action_save_field_to_file(int t)
{
    TClientDataSet *ds = m_model.tableAt(t);
    const QString field = m_model.textOfComponent("field_name");
    if (!ds || ds->isEmpty() || !ds->findField(field))
        return -1;
    const QString defaultName = m_model.sSave_as_file_name;
    m_model.sSave_as_file_name.clear();
    const QString path = fileDialogs().saveFile(this, defaultName, filterForFileName(defaultName), nullptr);
    if (path.isEmpty())
        return -1;
    if (QFile::exists(path)
        && foundation::ShowMsg(QStringLiteral("文件已经存在，是否要覆盖？"), windowCaption(), foundation::MB_YESNO) != foundation::IDYES)
        return -1;
    // Written whole or not at all: an existing file is replaced only at the end.
    QSaveFile file(path);
    const dataset::TField *source = ds->fieldByName(field);
    const QByteArray contents = dataset::isTextType(source->dataType()) ? source->asString().toUtf8() : source->asBytes();
    if (!file.open(QIODevice::WriteOnly) || file.write(contents) < 0 || !file.commit()) {
        foundation::ShowMsg(QStringLiteral("不能写入文件: ") + path, windowCaption());
        return -1;
    }
    return 1;
}

// The attachment's place on the file server: year\month\[e<enterprise>]f<type>k<document>[i<item>]<name>.
QString TKTOrder::attachmentServerPath(const QDateTime &serverTime, const TClientDataSet &row, const QString &file) const
{
    QString path = QStringLiteral("%1\\%2\\").arg(serverTime.date().year()).arg(serverTime.date().month());
    if (Session.xb_web)
        path += QStringLiteral("e%1").arg(Session.enterprise_number);
    path += QStringLiteral("f%1k%2").arg(m_model.iOrder_type_number).arg(m_model.iOrder_number);
    if (const dataset::TField *item = row.findField(QStringLiteral("item_number")))
        path += QStringLiteral("i%1").arg(item->asInteger());
    return path + QFileInfo(file).fileName();
}

bool TKTOrder::mayAttachFiles()
{
    if ((sessiondata::MainDataSets ? sessiondata::MainDataSets->roleFlag(QStringLiteral("f_upload_file")) : 0) <= 0) {
        foundation::ShowMsg(QStringLiteral("没有文件上传权限"), windowCaption());
        return false;
    }
    if (m_model.iOrder_number <= 0) {
        foundation::ShowMsg(QStringLiteral("尚未保存不能上传附件"), windowCaption());
        return false;
    }
    return true;
}

int TKTOrder::uploadAttachment(int t, int procedure)
{
    if (!mayAttachFiles())
        return -1;
    const QString path = fileDialogs().openFile(this, QStringLiteral("所有文件 (*.*)|*.*"));
    if (path.isEmpty())
        return -1;
    if (!QFileInfo::exists(path)) {
        foundation::ShowMsg(QStringLiteral("未找到文件: ") + path, windowCaption());
        return -1;
    }
    return variable_action_append_file(path, procedure, t);
}

int TKTOrder::variable_action_append_file(const QString &s_file_path, int i_procedure, int t)
{
    TClientDataSet *ds = m_model.tableAt(t);
    if (!ds)
        return -1;
    if (i_procedure == Procedure::UploadAsNewRow)
        m_model.variable_action_appendRow(t);
    if (ds->isEmpty())
        return -1;
    const QDateTime now = data::GetTime(0);
    const QString serverPath = attachmentServerPath(now, *ds, s_file_path);
    if (data::UploadFile(serverPath, s_file_path, 0) < 0)
        return -1;
    DocumentModel::GatePause pause(m_model);
    if (ds->state() == dataset::DataSetState::Browse)
        ds->edit();
    if (dataset::TField *f = ds->findField(m_model.textOfComponent("server_file_path_field")))
        f->setValue(serverPath);
    if (dataset::TField *f = ds->findField(m_model.textOfComponent("field_name")))
        f->setValue(QFileInfo(s_file_path).fileName());
    if (dataset::TField *f = ds->findField(QStringLiteral("upload_datetime")))
        f->setValue(now);
    ds->post();
    return 1;
}

int TKTOrder::downloadAttachment(int t, int mode)
{
    TClientDataSet *ds = m_model.tableAt(t);
    if (!ds || ds->isEmpty())
        return -1;
    const dataset::TField *server = ds->findField(m_model.textOfComponent("server_file_path_field"));
    const dataset::TField *name = ds->findField(m_model.textOfComponent("field_name"));
    if (!server || server->asString().trimmed().isEmpty())
        return -1;
    const QString fileName = QFileInfo(name ? name->asString() : server->asString().section(QLatin1Char('\\'), -1)).fileName();
    QString target;
    if (mode == DownloadMode::OpenCopy) {
        const QString dir = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
        target = QDir(dir).filePath(fileName);
    } else {
        target = fileDialogs().saveFile(this, fileName, QStringLiteral("所有文件 (*.*)|*.*"), nullptr);
        if (target.isEmpty())
            return -1;
    }
    if (data::DownloadFile(server->asString(), target, 0) < 0)
        return -1;
    if (mode != DownloadMode::SaveAs)
        fileDialogs().openWithDesktop(target);
    return 1;
}

} // namespace kt::document
