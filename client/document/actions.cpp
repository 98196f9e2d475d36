// The dispatcher of component actions and the built-in procedures a button,
// menu item or double click runs: the row actions (rowactions.cpp), saving,
// closing, new documents, copies, files and attachments, import and export.
// Window links and document navigation are in windowlinks.cpp.

#include "client/document/ktorder.h"
#include "client/document/fieldvalues.h"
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

QString TKTOrder::textOfComponent(const char *field) const
{
    const dataset::TField *f = cds_clone_component.active() ? cds_clone_component.findField(QLatin1String(field)) : nullptr;
    return f ? f->asString() : QString();
}

int TKTOrder::intOfComponent(const char *field) const
{
    const dataset::TField *f = cds_clone_component.active() ? cds_clone_component.findField(QLatin1String(field)) : nullptr;
    return f ? f->asInteger() : 0;
}

bool TKTOrder::rightsEnforced() const { return intField(cds_order_pv, "f_purview") > 0; }

bool TKTOrder::refuseWithoutNewRight()
{
    if (!rightsEnforced() || intField(cds_order_pv, "f_new") >= 1)
        return false;
    foundation::ShowMsg(QStringLiteral("没有新增权限"), m_caption);
    return true;
}

int TKTOrder::variable_action(int component_number)
{
    try {
        iCurrentComponentNumber = component_number;
        const QString before = textOfComponent("variable_formula_before_button");
        if (!before.trimmed().isEmpty() && makeFormula(before, false).toDouble() < 0)
            return -1;
        if (const int style = intOfComponent("link_form_style_number"); style > 0) {
            runWindowLink(style, component_number);
            return 1;
        }
        const int procedure = intOfComponent("procedure_number");
        const int t = intOfComponent("table_number");
        if (runActionProcedure(component_number) < 0)
            return -1;
        if (!locateComponent(component_number))
            return -1;
        if (const QString formula = textOfComponent("variable_formula"); !formula.trimmed().isEmpty()) {
            iCurrentComponentNumber = component_number;
            // A long formula shows that the window is busy.
            std::unique_ptr<shell::TLoadFrmProgress> busy;
            if (intOfComponent("f_formula_loadfrm") > 0) {
                busy = std::make_unique<shell::TLoadFrmProgress>(QStringLiteral("正在处理 ..."), this);
                busy->show();
            }
            if (makeFormula(formula, true).toDouble() < 0)
                return -1;
        }
        if ((procedure == 1 || procedure == 18) && tableAt(t)) {
            {
                GatePause pause(*this);
                tableAt(t)->checkBrowseMode();
            }
            scroll_EditChanged(t);
        }
        return 1;
    } catch (const std::exception &e) {
        logError(QStringLiteral("variable_action   com:%1  %2").arg(component_number).arg(QString::fromUtf8(e.what())));
        return -1;
    }
}

int TKTOrder::runActionProcedure(int component_number)
{
    const int procedure = intOfComponent("procedure_number");
    const int t = intOfComponent("table_number");
    const bool rowProcedure = procedure == 1 || procedure == 2 || procedure == 18 || procedure == 19 || procedure == 33
                              || procedure == 34 || procedure == 36 || (procedure >= 23 && procedure <= 32 && procedure != 24 && procedure != 25);
    if (rowProcedure && t <= 0)
        return -1;
    switch (procedure) {
    case 1: return variable_action_appendRow(t);
    case 2: return variable_action_deleteRow(t);
    case 3:
        bDirty = true;
        close();
        return -1;
    case 4:
        close();
        return -1;
    case 5: return saveData() > 0 ? 1 : -1;
    case 6: return variable_action_exportGridTree();
    case 7:
        if (frame_closeCheckModify() > 0)
            reloadDocument();
        return 1;
    case 8:
        if (saveData() > 0)
            close();
        return -1;
    case 10: return saveAndStartNew();
    case 11:
        if (saveData(true) > 0) {
            bDelete = true;
            close();
        }
        return -1;
    case 12: return variable_action_new();
    case 13:
        if (refuseWithoutNewRight())
            return -1;
        if (frame_closeCheckModify() > 0)
            variable_action_copyNew();
        return 1;
    case 14: return passToParent(component_number);
    case 15:
    case 16:
    case 17:
        if (procedure == 17 && saveData() < 0)
            return -1;
        foundation::ShowMsg(QStringLiteral("此版本尚不能打印单据。"), m_caption);
        return 1;
    case 18: return variable_action_copyRow(t);
    case 19: return appendUnlessLastEmpty(t);
    case 20: return saveData(false, true) > 0 ? 1 : -1;
    case 21: return saveData(false, false, true) > 0 ? 1 : -1;
    case 23: return variable_action_opendialog(t);
    case 24: return variable_action_prior_doc();
    case 25: return variable_action_next_doc();
    case 26:
    case 32: return uploadAttachment(t, procedure);
    case 27: return downloadAttachment(t, 1);
    case 28: return downloadAttachment(t, 3);
    case 29: return downloadAttachment(t, 2);
    case 30: return variable_action_load_file_to_field(t);
    case 31: return variable_action_save_field_to_file(t);
    case 33: return variable_action_up(t);
    case 34: return variable_action_down(t);
    case 35: return variable_action_ImportExcel();
    case 36: return variable_action_InsertRow(t);
    default: return 0;
    }
}

void TKTOrder::reloadDocument()
{
    GatePause pause(*this);
    frame6_loadData(iDocStat);
}

int TKTOrder::saveAndStartNew()
{
    if (refuseWithoutNewRight())
        return -1;
    bNext = true;
    if (saveData() < 0)
        return -1;
    iDocStat = 1;
    GatePause pause(*this);
    if (frame5_beforeLoadData() < 0 || frame6_loadData(1) < 0)
        return -1;
    frame9_table_initData();
    frame12_set_first_focus();
    return 1;
}

int TKTOrder::passToParent(int component_number)
{
    QObject *item = component_number > 0 && component_number < int(aCom.size()) ? aCom[size_t(component_number)].com : nullptr;
    bool visible = false;
    if (auto *w = qobject_cast<QWidget *>(item))
        visible = w->isVisible();
    else if (item)
        visible = item->property("visible").toBool();
    if (visible)
        bNext = true;
    bDirty = true;
    close();
    return -1;
}

int TKTOrder::appendUnlessLastEmpty(int t)
{
    TClientDataSet *ds = tableAt(t);
    if (!ds)
        return -1;
    if (ds->isEmpty())
        return variable_action_appendRow(t);
    if (intField(*ds, "material_number") <= 0)
        return 1;
    ds->checkBrowseMode();
    ds->next();
    if (intField(*ds, "material_number") > 0) {
        ds->last();
        if (intField(*ds, "material_number") > 0)
            return variable_action_appendRow(t);
    }
    return 1;
}

int TKTOrder::variable_action_new()
{
    if (refuseWithoutNewRight())
        return -1;
    if (frame_closeCheckModify() > 0) {
        iDocStat = 1;
        GatePause pause(*this);
        frame5_beforeLoadData();
        frame6_loadData(1);
        frame9_table_initData();
    }
    return 1;
}

void TKTOrder::variable_action_copyNew()
{
    shell::TLoadFrmProgress busy(QStringLiteral("正在载入数据 ..."), this);
    busy.show();
    GatePause pause(*this);
    TClientDataSet tables;
    tables.cloneCursor(cds_table, true);
    struct Snapshot {
        int table;
        int mode;
        QList<QList<std::pair<QString, QVariant>>> rows;
    };
    std::vector<Snapshot> snapshots;
    for (tables.first(); !tables.eof(); tables.next()) {
        const int t = intField(tables, "table_number"), mode = intField(tables, "table_save_mode_number");
        TClientDataSet *ds = tableAt(t);
        if (!ds || mode < 1 || mode > 3)
            continue;
        ds->checkBrowseMode();
        Snapshot s{t, mode, {}};
        TClientDataSet walk;
        walk.cloneCursor(*ds, true);
        for (walk.first(); !walk.eof(); walk.next()) {
            QList<std::pair<QString, QVariant>> row;
            for (int i = 0; i < walk.fieldCount(); ++i)
                row.append({walk.field(i)->fieldName(), walk.field(i)->value()});
            s.rows.append(row);
        }
        snapshots.push_back(std::move(s));
    }

    iDocStat = 1;
    frame5_beforeLoadData();
    frame6_loadData(1);
    for (const Snapshot &s : snapshots) {
        TClientDataSet *ds = tableAt(s.table);
        if (!ds)
            continue;
        ds->disableControls();
        TClientDataSet filled;
        data::GetData(filled, QStringLiteral(" select distinct backfill_field_name  from fm_order_backfill as a where backfill_table_name='%1'")
                                  .arg(tableName(s.table)));
        QStringList backFilled;
        if (filled.active())
            for (filled.first(); !filled.eof(); filled.next())
                backFilled << filled.field(0)->asString().trimmed();
        ds->emptyDataSet();
        for (const auto &row : s.rows) {
            ds->append();
            for (const auto &[name, value] : row)
                if (dataset::TField *f = ds->findField(name))
                    f->setValue(value);
            if (s.mode == 3) {
                aMax_item_number[size_t(s.table)] = std::max(aMax_item_number[size_t(s.table)], intField(*ds, "item_number"));
                aMax_item_index[size_t(s.table)] = std::max(aMax_item_index[size_t(s.table)], intField(*ds, "item_index"));
                if (dataset::TField *key = ds->findField(sMaster_field))
                    key->setValue(-1);
                for (const QString &name : backFilled)
                    if (dataset::TField *f = ds->findField(name))
                        f->clear();
            }
            ds->post();
        }
        ds->first();
        ds->enableControls();
    }
    if (TClientDataSet *master = tableAt(iMaster_table); master && !master->isEmpty()) {
        master->edit();
        if (dataset::TField *key = master->findField(sMaster_field))
            key->setValue(-1);
        for (const char *f : {"operate_datetime", "modify_number", "modify_datetime", "verify_number", "verify_datetime", "f_verify",
                              "verify_class_number"})
            if (dataset::TField *field = master->findField(QLatin1String(f)))
                field->clear();
        master->post();
        iOrder_number = -1;
    }
    frame9_table_initData();
    if (const QString formula = textField(cds_order_type, "formula_after_copy_new"); !formula.trimmed().isEmpty())
        makeFormula(formula, false);
}

// ------------------------------------------------------------ files

// The acting component's file column of table t and a file chosen to go in
// it; false when there is no such column or the user cancelled.
bool TKTOrder::chooseFileForField(int t, dataset::TField *&target, QString &path)
{
    TClientDataSet *ds = tableAt(t);
    target = ds ? ds->findField(textOfComponent("field_name")) : nullptr;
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
        dtLoadFileAge = QDateTime();
        foundation::ShowMsg(QStringLiteral("未找到文件: ") + path, m_caption);
        return -1;
    }
    const QByteArray contents = file.readAll();
    target->dataSet()->edit();
    // A text column holds the file as text (UTF-8), a binary one as it is.
    if (dataset::isTextType(target->dataType()))
        target->setValue(QString::fromUtf8(contents));
    else
        target->setValue(contents);
    dtLoadFileAge = QFileInfo(path).lastModified();
    return 1;
}

int TKTOrder::variable_action_save_field_to_file(int t)
{
    TClientDataSet *ds = tableAt(t);
    const QString field = textOfComponent("field_name");
    if (!ds || ds->isEmpty() || !ds->findField(field))
        return -1;
    const QString defaultName = sSave_as_file_name;
    sSave_as_file_name.clear();
    const QString suffix = QFileInfo(defaultName).suffix();
    const QString filter = suffix.isEmpty() ? QStringLiteral("所有文件 (*.*)|*.*")
                                            : QStringLiteral("%1 (*.%1)|*.%1").arg(suffix);
    const QString path = fileDialogs().saveFile(this, defaultName, filter, nullptr);
    if (path.isEmpty())
        return -1;
    if (QFile::exists(path)
        && foundation::ShowMsg(QStringLiteral("文件已经存在，是否要覆盖？"), m_caption, foundation::MB_YESNO) != foundation::IDYES)
        return -1;
    // Written whole or not at all: an existing file is replaced only at the end.
    QSaveFile file(path);
    const dataset::TField *source = ds->fieldByName(field);
    const QByteArray contents = dataset::isTextType(source->dataType()) ? source->asString().toUtf8() : source->asBytes();
    if (!file.open(QIODevice::WriteOnly) || file.write(contents) < 0 || !file.commit()) {
        foundation::ShowMsg(QStringLiteral("不能写入文件: ") + path, m_caption);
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
    path += QStringLiteral("f%1k%2").arg(iOrder_type_number).arg(iOrder_number);
    if (const dataset::TField *item = row.findField(QStringLiteral("item_number")))
        path += QStringLiteral("i%1").arg(item->asInteger());
    return path + QFileInfo(file).fileName();
}

int TKTOrder::uploadAttachment(int t, int procedure)
{
    if ((sessiondata::MainDataSets ? sessiondata::MainDataSets->roleFlag(QStringLiteral("f_upload_file")) : 0) <= 0) {
        foundation::ShowMsg(QStringLiteral("没有文件上传权限"), m_caption);
        return -1;
    }
    if (iOrder_number <= 0) {
        foundation::ShowMsg(QStringLiteral("尚未保存不能上传附件"), m_caption);
        return -1;
    }
    const QString path = fileDialogs().openFile(this, QStringLiteral("所有文件 (*.*)|*.*"));
    if (path.isEmpty())
        return -1;
    if (!QFileInfo::exists(path)) {
        foundation::ShowMsg(QStringLiteral("未找到文件: ") + path, m_caption);
        return -1;
    }
    return variable_action_append_file(path, procedure, t);
}

int TKTOrder::variable_action_append_file(const QString &s_file_path, int i_procedure, int t)
{
    TClientDataSet *ds = tableAt(t);
    if (!ds)
        return -1;
    if (i_procedure == 26)
        variable_action_appendRow(t);
    if (ds->isEmpty())
        return -1;
    const QDateTime now = data::GetTime(0);
    const QString serverPath = attachmentServerPath(now, *ds, s_file_path);
    if (data::UploadFile(serverPath, s_file_path, 0) < 0)
        return -1;
    GatePause pause(*this);
    if (ds->state() == dataset::DataSetState::Browse)
        ds->edit();
    if (dataset::TField *f = ds->findField(textOfComponent("server_file_path_field")))
        f->setValue(serverPath);
    if (dataset::TField *f = ds->findField(textOfComponent("field_name")))
        f->setValue(QFileInfo(s_file_path).fileName());
    if (dataset::TField *f = ds->findField(QStringLiteral("upload_datetime")))
        f->setValue(now);
    ds->post();
    return 1;
}

int TKTOrder::downloadAttachment(int t, int mode)
{
    TClientDataSet *ds = tableAt(t);
    if (!ds || ds->isEmpty())
        return -1;
    const dataset::TField *server = ds->findField(textOfComponent("server_file_path_field"));
    const dataset::TField *name = ds->findField(textOfComponent("field_name"));
    if (!server || server->asString().trimmed().isEmpty())
        return -1;
    const QString fileName = QFileInfo(name ? name->asString() : server->asString().section(QLatin1Char('\\'), -1)).fileName();
    QString target;
    if (mode == 3) {
        const QString dir = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
        target = QDir(dir).filePath(fileName);
    } else {
        target = fileDialogs().saveFile(this, fileName, QStringLiteral("所有文件 (*.*)|*.*"), nullptr);
        if (target.isEmpty())
            return -1;
    }
    if (data::DownloadFile(server->asString(), target, 0) < 0)
        return -1;
    if (mode != 1)
        fileDialogs().openWithDesktop(target);
    return 1;
}

} // namespace kt::document
