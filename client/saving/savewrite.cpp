// Writing the document: every change set in one server call, repeated up to
// four times; then the window settles on what was written and tells its parent.

#include "client/data/dahelpers.h"
#include "client/foundation/messages.h"
#include "client/saving/savefields.h"
#include "client/saving/savemessage.h"
#include "client/saving/savepipeline.h"
#include "client/saving/saverun.h"
#include "client/model/documentkinds.h"
#include "client/model/savemodes.h"

namespace kt::saving {

namespace {

// The batch always carries exactly this many slots; a document with more change sets cannot be
// saved.
constexpr int kMaxChangeSets = 12;
constexpr int kAttempts = 4;

} // namespace

int SaveRun::collectChangeSets(QList<QByteArray> &deltas, QStringList &names, bool &tooMany)
{
    tooMany = false;
    // Inactive or unchanged sets are skipped and count as success; a set beyond the limit sets
    // tooMany and stops the collection.
    auto add = [&](const TClientDataSet &set, const QString &name) {
        if (!set.active() || set.changeCount() == 0)
            return true;
        if (deltas.size() == kMaxChangeSets) {
            tooMany = true;
            return false;
        }
        deltas << set.delta();
        names << name;
        return true;
    };
    for (const SaveTable &t : tables) {
        // Document and list tables send what was merged into their stored
        // copies; direct and dictionary tables their own changes.
        const TClientDataSet *source = nullptr;
        // Tables in any other mode send nothing.
        if (model::SaveMode::isDocumentTable(t.mode) || model::SaveMode::isListTable(t.mode))
            source = t.stored;
        else if (t.mode == model::SaveMode::Direct || t.mode == model::SaveMode::Dictionary)
            source = t.work;
        if (source && !add(*source, t.name))
            return -1;
    }
    // The back-fill goes as increments with the SQL text. The postings and
    // the change log follow.
    if (fifo && fifo->hasMaterials() && !add(fifo->cds_save_fifo, QStringLiteral("im_fifo")))
        return -1;
    if (stock && !add(stock->cds_save_stock, QStringLiteral("im_warehouse_stock")))
        return -1;
    if (changeLog && !add(changeLog->cds_save_monitor, QStringLiteral("ss_monitor")))
        return -1;
    // The number of change sets, or -1 when there are too many.
    return int(deltas.size());
}

int SaveRun::writeToServer()
{
    bool written = false;
    for (int attempt = 1; attempt <= kAttempts && !written; ++attempt) {
        // Only the last attempt pauses, and only when retryPause holds a target.
        if (attempt == kAttempts && retryPause())
            retryPause()(1000);
        // A refused write may have met another save of the same goods; the
        // postings are worked out again from the balances and matches as they
        // are now, so that the next attempt does not repeat stale rows.
        if (attempt > 1 && checkPostings() < 0)
            return -1;
        // formula_before_delta is evaluated on every attempt; a negative result ends the run.
        const QString beforeDelta = w.orderTypeText("formula_before_delta");
        if (!beforeDelta.trimmed().isEmpty() && w.makeFormula(beforeDelta, false).toInt() < 0)
            return fail();
        data::DeltaBatch batch;
        bool tooMany = false;
        if (collectChangeSets(batch.deltas, batch.tables, tooMany) < 0 && tooMany)
            return fail(QStringLiteral("保存表太多，无法保存"));
        // With no change sets a message is shown and the save counts as written, so the caller
        // goes on as after a real write.
        if (batch.deltas.isEmpty()) {
            foundation::ShowMsg(QStringLiteral("未做修改"), caption());
            written = true;
            break;
        }
        // Pads the batch with empty slots up to twelve, e.g. 3 sets get 9 empty ones.
        while (batch.deltas.size() < kMaxChangeSets) {
            batch.deltas << QByteArray();
            batch.tables << QString();
        }
        // The back-fill increments run in the same transaction, before the
        // text that scripts add.
        batch.sqlText = (backfill ? backfill->statements() : QString()) + w.sSave_Sql;
        // Any non-negative result counts as written and ends the loop.
        written = data::SaveDelta12(batch) >= 0;
    }
    // The clean-up runs whether or not the write succeeded; clearing sSave_Sql keeps a later save
    // from sending the script text again.
    if (fifo)
        fifo->cds_fifo_material.clear();
    w.bFifo_changed = false;
    if (stock)
        stock->cds_save_stock.close();
    closeProgress();
    w.sSave_Sql.clear();
    if (!written) {
        foundation::ShowMsg(QStringLiteral("无法保存，可能服务器忙或同时有其他人编辑此记录，请稍候再试"), w.caption());
        // After every attempt is refused, saveDatafail makes the document react to edits again and
        // puts the verify flag back.
        saveDatafail(w, request);
        return -1;
    }
    return 1;
}

void SaveRun::settle()
{
    using namespace model;
    // The save kind is chosen in this order: delete, verify, cancel, then new or changed. It reads
    // iDocStat before a new document is switched to existing below.
    w.iSave_Type_number = bDelete ? SaveKind::Deleted
                          : bVerify ? SaveKind::Verified
                          : bCancel ? SaveKind::VerifyCancelled
                          : w.iDocStat == DocKind::New ? SaveKind::NewSaved : SaveKind::ChangedSaved;
    // formula_after_save runs before the tables settle, so it still sees the document as new when
    // it was.
    const QString afterSave = w.orderTypeText("formula_after_save");
    if (!afterSave.trimmed().isEmpty())
        w.makeFormula(afterSave, false);

    if (!bDelete) {
        w.iThis_time_operator_item_number = 0;
        if (w.iDocStat == DocKind::New) {
            w.iDocStat = DocKind::Existing;
            w.bDirtyNew = true;
        }
        // The table updates below run between clearGate and openGate.
        w.clearGate();
        for (const SaveTable &t : tables) {
            if (!t.work || !t.work->active())
                continue;
            switch (t.mode) {
            case SaveMode::Master:
                // Stamps made from the stored copy become visible.
                if (t.stored && t.stored->active() && !t.stored->isEmpty() && !t.work->isEmpty()) {
                    t.stored->first();
                    editRow(*t.work);
                    copyColumns(*t.stored, *t.work);
                    postRow(*t.work);
                }
                t.work->mergeChangeLog();
                if (t.stored && t.stored->active())
                    t.stored->emptyDataSet();
                break;
            case SaveMode::Companion:
            case SaveMode::Detail:
            case SaveMode::Direct:
            case SaveMode::OperationLog:
                t.work->mergeChangeLog();
                break;
            case SaveMode::Dictionary:
                // The dictionary working set is emptied; buildDictionaryEntries loads it again on
                // the next save.
                t.work->emptyDataSet();
                break;
            case SaveMode::List:
            case SaveMode::ListDetail: {
                TClientDataSet rows;
                rows.cloneCursor(*t.work, true);
                // Removed rows are deleted, which moves the cursor on, so next() is skipped for
                // them; other rows go back to Unchanged so the next save applies only newer edits.
                for (rows.first(); !rows.eof();) {
                    const int flag = intField(rows, QStringLiteral("update_flag"));
                    if (flag == UpdateFlag::Removed) {
                        rows.deleteRecord();
                        continue;
                    }
                    if (flag != UpdateFlag::Unchanged && hasField(rows, QStringLiteral("update_flag"))) {
                        rows.edit();
                        rows.fieldByName(QStringLiteral("update_flag"))->setValue(UpdateFlag::Unchanged);
                        rows.post();
                    }
                    rows.next();
                }
                t.work->mergeChangeLog();
                if (t.stored && t.stored->active())
                    t.stored->emptyDataSet();
                if (t.mode == SaveMode::List)
                    w.iStart_Update_index = w.aMax_update_index[size_t(t.number)];
                break;
            }
            default:
                break;
            }
        }
        w.openGate();
    }

    w.iSave_DD_New_Count = 0;
    w.aSave_DD_New.clear();
    w.frame10_init_doc_stat();
    w.frame11_component_old_editbutton();
    // bDirty is set only while the view reports the save, and cleared afterwards.
    w.bDirty = true;
    if (bDelete)
        w.bDelete = true;
    w.view().reportSaved();
    w.bDirty = false;
    saveMessage(w);
    if (!bDelete)
        w.openGate();
}

} // namespace kt::saving
