// saveData: the order of the steps, the outcomes and the progress window.

#include "client/saving/savepipeline.h"

#include "client/data/dahelpers.h"
#include "client/foundation/messages.h"
#include "client/saving/savefields.h"
#include "client/saving/saverun.h"
#include "client/saving/savescriptfunctions.h"
#include "client/model/documentkinds.h"
#include "client/model/savemodes.h"

#include <QThread>

namespace kt::saving {

using foundation::ShowMsg;

// Returns the one shared pause by reference, so assigning to it changes it for every later caller;
// by default it blocks the calling thread for the given milliseconds.
std::function<void(int)> &retryPause()
{
    static std::function<void(int)> pause = [](int ms) { QThread::msleep(ulong(ms)); };
    return pause;
}

// Builds one SaveTable per row of cds_table; only numbers from 1 to iTable_count-1 get working and
// stored copies, e.g. with iTable_count 4, tables 1 to 3.
SaveRun::SaveRun(DocumentModel &document, SaveRequest saveRequest)
    : w(document)
    , request(saveRequest)
    , bDelete(saveRequest == SaveRequest::Delete)
    , bVerify(saveRequest == SaveRequest::Verify)
    , bCancel(saveRequest == SaveRequest::CancelVerify)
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

// Common exit of every failed step: closes the progress window, clears bFifo_changed, marks the
// document edited once stepTenReached is set, shows any message and returns -1 for callers to pass
// on.
int SaveRun::stop(const QString &message)
{
    closeProgress();
    w.bFifo_changed = false;
    if (stepTenReached)
        w.bOrderEditValueChanged = true;
    if (!message.isEmpty())
        ShowMsg(message, caption());
    return -1;
}

// Also restores the verify display through saveDatafail before stopping.
int SaveRun::fail(const QString &message)
{
    saveDatafail(w, request);
    return stop(message);
}

QString SaveRun::caption() const
{
    // The progress window has no caption of its own.
    return progressExists ? QString() : w.caption();
}

void SaveRun::showProgress()
{
    // The window is created once and reused after hideProgress; only closeProgress destroys it.
    if (!progress)
        progress = std::make_unique<TLoadFrmSave>(w.view().dialogParent());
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

TClientDataSet *SaveRun::master() const
{
    return w.masterTable();
}

const SaveTable *SaveRun::tableByNumber(int number) const
{
    for (const SaveTable &t : tables)
        if (t.number == number)
            return &t;
    return nullptr;
}

// Runs the steps in a fixed order, each failing step returning -1 at once; stored copies are read
// only after stamping, so merging compares against the latest server state.
int SaveRun::run()
{
    // A. Preconditions and rights
    if (w.view().searchResultsOpen())
        return stop(QStringLiteral("请先选择或取消搜索结果"));
    now = data::GetTime(0);
    findMaster();
    if (!bVerify && !bCancel && w.right("f_purview") > 0 && checkSaveOrDeleteRights() < 0)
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
        // From here a stop marks the document as edited again.
        stepTenReached = true;
    } else {
        clearDictionaryLinks();
        stepTenReached = true;
        if (validateTables() < 0)
            return -1;
        hideProgress();
        // An existing document saved with no changes stops here, without calling fail.
        if (w.iDocStat != model::DocKind::New && !bVerify && !bCancel && !changed)
            return stop(QStringLiteral("未作修改"));
        showProgress();
        const QString beforeSave = w.orderTypeText("formula_before_save");
        if (!beforeSave.trimmed().isEmpty() && w.makeFormula(beforeSave, false).toInt() < 0)
            return fail();
        if (reserveDocumentNumber() < 0)
            return -1;

        // C. Stamping the working copies
        stampTables();
        for (const SaveTable &t : tables)
            if (t.mode == model::SaveMode::Dictionary && buildDictionaryEntries(t) < 0)
                return -1;
    }

    // D. Reading the stored state
    if (readStoredCopies() < 0)
        return -1;
    if (prepareBackFill() < 0 || openChangeLog() < 0)
        return -1;
    noteDocumentDates();
    preparePostings();

    // E. Merging and the document code
    if (mergeTables() < 0)
        return -1;
    if (checkPostings() < 0)
        return -1;
    if (drawDocumentCode() < 0)
        return -1;

    // F. Writing to the server, G. after a successful write
    if (writeToServer() < 0)
        return -1;
    settle();
    return 1;
}

// An exception from any step is logged, shown to the user and followed by the same resets as a
// failed step.
int saveData(DocumentModel &document, SaveRequest request)
{
    try {
        return SaveRun(document, request).run();
    } catch (const std::exception &e) {
        document.logError(QStringLiteral("saveData ") + QString::fromUtf8(e.what()));
        ShowMsg(data::userErrorText(e), document.caption());
        saveDatafail(document, request);
        return -1;
    }
}

// Marks the document edited, and after a failed verify or cancel sets the shown f_verify back.
void saveDatafail(DocumentModel &document, SaveRequest request)
{
    document.bOrderEditValueChanged = true;
    if (request != SaveRequest::Verify && request != SaveRequest::CancelVerify)
        return;
    TClientDataSet *master = document.masterTable();
    if (!master || master->isEmpty() || !hasField(*master, QStringLiteral("f_verify")))
        return;
    // The display goes back to what it was; the row stays in edit state.
    const int shown = request == SaveRequest::Verify ? 0 : 1;
    if (intField(*master, QStringLiteral("f_verify")) != shown) {
        editRow(*master);
        master->fieldByName(QStringLiteral("f_verify"))->setValue(shown);
    }
}

} // namespace kt::saving
