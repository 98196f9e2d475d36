// Writing the document: every change set in one server call, repeated up to
// four times; then the window settles on what was written and tells its parent.

#include "client/data/dahelpers.h"
#include "client/foundation/messages.h"
#include "client/saving/savefields.h"
#include "client/saving/savepipeline.h"
#include "client/saving/saverun.h"

namespace kt::saving {

namespace {

constexpr int kMaxChangeSets = 12;
constexpr int kAttempts = 4;

} // namespace

int SaveRun::collectChangeSets(QList<QByteArray> &deltas, QStringList &names, bool &tooMany)
{
    tooMany = false;
    for (const SaveTable &t : tables) {
        TClientDataSet *source = nullptr;
        if (t.mode == 1 || t.mode == 2 || t.mode == 3 || t.mode == 5 || t.mode == 6 || t.mode == 8)
            source = t.stored;
        else if (t.mode == 4 || t.mode == 7)
            source = t.work;
        if (!source || !source->active() || source->changeCount() == 0)
            continue;
        if (deltas.size() == kMaxChangeSets) {
            tooMany = true;
            return -1;
        }
        deltas << source->delta();
        names << t.name;
    }
    // Back-fill targets, FIFO rows, stock rows and change-log rows follow
    // here; their steps have nothing to add while the gates hold.
    return int(deltas.size());
}

int SaveRun::writeToServer()
{
    bool written = false;
    for (int attempt = 1; attempt <= kAttempts && !written; ++attempt) {
        if (attempt == kAttempts && retryPause())
            retryPause()(1000);
        const QString beforeDelta = orderTypeText("formula_before_delta");
        if (!beforeDelta.trimmed().isEmpty() && w.makeFormula(beforeDelta, false).toInt() < 0)
            return fail();
        data::DeltaBatch batch;
        bool tooMany = false;
        if (collectChangeSets(batch.deltas, batch.tables, tooMany) < 0 && tooMany)
            return fail(QStringLiteral("保存表太多，无法保存"));
        if (batch.deltas.isEmpty()) {
            foundation::ShowMsg(QStringLiteral("未做修改"), caption());
            written = true;
            break;
        }
        while (batch.deltas.size() < kMaxChangeSets) {
            batch.deltas << QByteArray();
            batch.tables << QString();
        }
        batch.sqlText = w.sSave_Sql;
        written = data::SaveDelta12(batch) >= 0;
    }
    closeProgress();
    w.sSave_Sql.clear();
    if (!written) {
        foundation::ShowMsg(QStringLiteral("无法保存，可能服务器忙或同时有其他人编辑此记录，请稍候再试"), w.windowCaption());
        saveDatafail(w, bVerify, bCancel);
        return -1;
    }
    return 1;
}

void SaveRun::settle()
{
    w.iSave_Type_number = bDelete ? 3 : bVerify ? 4 : bCancel ? 5 : w.iDocStat == 1 ? 1 : 2;
    const QString afterSave = orderTypeText("formula_after_save");
    if (!afterSave.trimmed().isEmpty())
        w.makeFormula(afterSave, false);

    if (!bDelete) {
        w.iThis_time_operator_item_number = 0;
        if (w.iDocStat == 1) {
            w.iDocStat = 2;
            w.bDirtyNew = true;
        }
        w.clearGate();
        for (const SaveTable &t : tables) {
            if (!t.work || !t.work->active())
                continue;
            switch (t.mode) {
            case 1:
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
            case 2:
            case 3:
            case 4:
            case 8:
                t.work->mergeChangeLog();
                break;
            case 7:
                t.work->emptyDataSet();
                break;
            case 5:
            case 6: {
                TClientDataSet rows;
                rows.cloneCursor(*t.work, true);
                for (rows.first(); !rows.eof();) {
                    const int flag = intField(rows, QStringLiteral("update_flag"));
                    if (flag == -1) {
                        rows.deleteRecord();
                        continue;
                    }
                    if (flag != 0 && hasField(rows, QStringLiteral("update_flag"))) {
                        rows.edit();
                        rows.fieldByName(QStringLiteral("update_flag"))->setValue(0);
                        rows.post();
                    }
                    rows.next();
                }
                t.work->mergeChangeLog();
                if (t.stored && t.stored->active())
                    t.stored->emptyDataSet();
                if (t.mode == 5)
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
    w.bDirty = true;
    if (bDelete)
        w.bDelete = true;
    tellParent();
    w.bDirty = false;
    // The save's messages go out here; the gate of the pipeline made sure there are none.
    if (!bDelete)
        w.openGate();
}

void SaveRun::tellParent()
{
    tellParentOfSave(w);
}

void tellParentOfSave(TKTOrder &w)
{
    if (!w.bUpdate_parent_when_save)
        return;
    if (!w.fParent_form) {
        w.fParent_form = nullptr;
        w.bUpdate_parent_when_save = false;
        return;
    }
    if (!w.OnDocSave)
        return;
    int key = 0;
    if (w.iMaster_table > 0 && w.iMaster_table < w.iTable_count)
        if (TClientDataSet *m = w.aCds_Table[size_t(w.iMaster_table)]; m && m->active() && !m->isEmpty())
            key = intField(*m, w.sMaster_field);
    w.OnDocSave(true, w.iParent_Component_number, w.iUpdate_type, &w, w.sUpdate_list_field_name, w.iUpdate_List_table_number, key);
}

} // namespace kt::saving
