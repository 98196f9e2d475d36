// saveData: the order of the steps, the outcomes and the progress window.

#include "client/saving/savepipeline.h"

#include "client/data/dahelpers.h"
#include "client/document/documentsaver.h"
#include "client/foundation/messages.h"
#include "client/saving/laterpostings.h"
#include "client/saving/savefields.h"
#include "client/saving/saverun.h"
#include "client/saving/savescriptfunctions.h"

#include <QThread>
#include <QWidget>

namespace kt::saving {

using foundation::ShowMsg;

std::function<void(int)> &retryPause()
{
    static std::function<void(int)> pause = [](int ms) { QThread::msleep(ulong(ms)); };
    return pause;
}

SaveRun::SaveRun(TKTOrder &window, bool b_delete, bool b_verify, bool b_verify_cancel)
    : w(window)
    , bDelete(b_delete)
    , bVerify(b_verify)
    , bCancel(b_verify_cancel)
{
    TClientDataSet rows;
    rows.cloneCursor(w.cds_table, true);
    for (rows.first(); !rows.eof(); rows.next()) {
        SaveTable t;
        t.number = intField(rows, QStringLiteral("table_number"));
        t.mode = intField(rows, QStringLiteral("table_save_mode_number"));
        t.name = textField(rows, QStringLiteral("table_name")).trimmed();
        t.saveSql = textField(rows, QStringLiteral("save_sql"));
        t.mainItem = intField(rows, QStringLiteral("f_main_item"));
        t.ddSourceTable = intField(rows, QStringLiteral("save_dd_table_number"));
        t.ddMasterField = textField(rows, QStringLiteral("save_dd_master_field")).trimmed();
        t.ddModify = intField(rows, QStringLiteral("f_save_dd_modify"));
        if (t.number > 0 && t.number < w.iTable_count) {
            t.work = w.aCds_Table[size_t(t.number)];
            t.stored = w.aCds_Save[size_t(t.number)].get();
        }
        tables.push_back(t);
    }
}

SaveRun::~SaveRun()
{
    closeProgress();
}

int SaveRun::stop(const QString &message)
{
    closeProgress();
    if (stepTenReached)
        w.bOrderEditValueChanged = true;
    if (!message.isEmpty())
        ShowMsg(message, caption());
    return -1;
}

int SaveRun::fail(const QString &message)
{
    saveDatafail(w, bVerify, bCancel);
    return stop(message);
}

QString SaveRun::caption() const
{
    // The progress window has no caption of its own.
    return progressExists ? QString() : w.windowCaption();
}

void SaveRun::showProgress()
{
    if (!progress)
        progress = std::make_unique<TLoadFrmSave>(w.window());
    progressExists = true;
    progress->show();
}

void SaveRun::hideProgress()
{
    if (progress)
        progress->hide();
}

void SaveRun::closeProgress()
{
    if (progress) {
        progress->hide();
        progress.reset();
    }
    progressExists = false;
}

QString SaveRun::orderTypeText(const char *field) const
{
    return textField(w.cds_order_type, QLatin1String(field));
}

int SaveRun::orderTypeInt(const char *field) const
{
    return intField(w.cds_order_type, QLatin1String(field));
}

int SaveRun::pvInt(const char *field) const
{
    return w.cds_order_pv.isEmpty() ? 0 : intField(w.cds_order_pv, QLatin1String(field));
}

TClientDataSet *SaveRun::master() const
{
    if (w.iMaster_table <= 0 || w.iMaster_table >= w.iTable_count)
        return nullptr;
    TClientDataSet *ds = w.aCds_Table[size_t(w.iMaster_table)];
    return ds && ds->active() ? ds : nullptr;
}

const SaveTable *SaveRun::tableByNumber(int number) const
{
    for (const SaveTable &t : tables)
        if (t.number == number)
            return &t;
    return nullptr;
}

int SaveRun::run()
{
    // A. Preconditions and rights
    if (searchResultsOpen())
        return stop(QStringLiteral("请先选择或取消搜索结果"));
    now = data::GetTime(0);
    findMaster();
    if (!bVerify && !bCancel && pvInt("f_purview") > 0 && checkSaveOrDeleteRights() < 0)
        return -1;
    if (bVerify && checkVerify() < 0)
        return -1;
    if (bCancel && checkCancelVerify() < 0)
        return -1;

    // B. Progress window, delete confirmation and validation
    showProgress();
    w.bDeleting = bDelete;
    if (bDelete) {
        if (confirmDelete() < 0)
            return -1;
        stepTenReached = true;
    } else {
        clearDictionaryLinks();
        stepTenReached = true;
        if (validateTables() < 0)
            return -1;
        hideProgress();
        if (w.iDocStat != 1 && !bVerify && !bCancel && !changed)
            return stop(QStringLiteral("未作修改"));
        showProgress();
        const QString beforeSave = orderTypeText("formula_before_save");
        if (!beforeSave.trimmed().isEmpty() && w.makeFormula(beforeSave, false).toInt() < 0)
            return fail();
        if (reserveDocumentNumber() < 0)
            return -1;

        // C. Stamping the working copies
        stampTables();
        for (const SaveTable &t : tables)
            if (t.mode == 7 && buildDictionaryEntries(t) < 0)
                return -1;
    }

    // D. Reading the stored state
    if (const QString refused = laterStepRefusal(LaterStep::BackFill, w); !refused.isEmpty())
        return fail(refused);
    if (readStoredCopies() < 0)
        return -1;
    if (const QString refused = laterStepRefusal(LaterStep::ChangeLog, w); !refused.isEmpty())
        return fail(refused);
    // The stock and FIFO sets would be prepared here; the gate makes sure
    // that no document type needs them, so the merge posts nothing to them.
    for (LaterStep step : {LaterStep::Stock, LaterStep::Fifo})
        if (const QString refused = laterStepRefusal(step, w); !refused.isEmpty())
            return fail(refused);
    w.sAll_Material_Sql.clear();

    // E. Merging and the document code
    if (mergeTables() < 0)
        return -1;
    if (drawDocumentCode() < 0)
        return -1;

    // F. Writing to the server, G. after a successful write
    if (const QString refused = laterStepRefusal(LaterStep::SaveMessage, w); !refused.isEmpty())
        return fail(refused);
    if (writeToServer() < 0)
        return -1;
    settle();
    return 1;
}

int saveData(TKTOrder &window, bool b_delete, bool b_verify, bool b_verify_cancel)
{
    try {
        return SaveRun(window, b_delete, b_verify, b_verify_cancel).run();
    } catch (const std::exception &e) {
        window.logError(QStringLiteral("saveData ") + QString::fromUtf8(e.what()));
        ShowMsg(QString::fromUtf8(e.what()), window.windowCaption());
        saveDatafail(window, b_verify, b_verify_cancel);
        return -1;
    }
}

void saveDatafail(TKTOrder &window, bool b_verify, bool b_verify_cancel)
{
    window.bOrderEditValueChanged = true;
    if (!b_verify && !b_verify_cancel)
        return;
    if (window.iMaster_table <= 0 || window.iMaster_table >= window.iTable_count)
        return;
    TClientDataSet *master = window.aCds_Table[size_t(window.iMaster_table)];
    if (!master || !master->active() || master->isEmpty() || !hasField(*master, QStringLiteral("f_verify")))
        return;
    // The display goes back to what it was; the row stays in edit state.
    const int shown = b_verify ? 0 : 1;
    if (intField(*master, QStringLiteral("f_verify")) != shown) {
        editRow(*master);
        master->fieldByName(QStringLiteral("f_verify"))->setValue(shown);
    }
}

void installDocumentSaver()
{
    document::DocumentSaver &saver = document::documentSaver();
    saver.save = [](TKTOrder &window, bool b_delete, bool b_verify, bool b_verify_cancel) {
        return saveData(window, b_delete, b_verify, b_verify_cancel);
    };
    saver.scriptFunction = [](TKTOrder &window, const QString &upperName, std::span<const QVariant> args, QVariant &result) {
        return answerSaveScriptFunction(window, upperName, args, result);
    };
}

} // namespace kt::saving
