// Who may save, delete, verify or cancel a verification.

#include "client/data/dahelpers.h"
#include "client/foundation/session.h"
#include "client/saving/savefields.h"
#include "client/saving/saverun.h"
#include "client/model/documentkinds.h"
#include "client/model/savemodes.h"
#include "client/sessiondata/maindata.h"


namespace kt::saving {

using foundation::Session;

void SaveRun::findMaster()
{
    // iMaster_table stays -1 when no table is in master mode; with several, the last one wins.
    w.iMaster_table = -1;
    for (const SaveTable &t : tables)
        if (t.mode == model::SaveMode::Master)
            w.iMaster_table = t.number;
    w.sMaster_field = w.orderTypeText("master_field_name").trimmed();
    TClientDataSet *m = master();
    // An absent or empty master leaves masterDate invalid, so stampDocumentRows then writes no
    // order_date.
    if (!m || m->isEmpty())
        return;
    if (hasField(*m, QStringLiteral("order_date")))
        masterDate = m->fieldByName(QStringLiteral("order_date"))->value();
    // A new document keeps its current iOrder_number; only an existing one reads it from the
    // master field.
    if (w.iDocStat != model::DocKind::New && hasField(*m, w.sMaster_field))
        w.iOrder_number = intField(*m, w.sMaster_field);
}

// The narrowest rule set wins: a self rule (1 or more) allows only the user's own documents even
// when the wider rights are granted; a self-department rule also allows an operator whose
// department is found in cds_main_dept; otherwise the all rule decides. Example: self 0, selfDept
// 1, all 1, another user's department not in the list gives false.
bool SaveRun::ruleAllows(int self, int selfDept, int all, int operatorNumber) const
{
    if (self >= 1)
        return operatorNumber == Session.employee_number;
    if (selfDept >= 1) {
        if (operatorNumber == Session.employee_number)
            return true;
        const QString dept = data::GetString(QStringLiteral("select dept_number from dd_employee where employee_number=")
                                             + QString::number(operatorNumber)).trimmed();
        // An operator with no department, or no open department list, is denied.
        if (dept.isEmpty() || !sessiondata::MainDataSets || !sessiondata::MainDataSets->cds_main_dept.active())
            return false;
        TClientDataSet depts;
        depts.cloneCursor(sessiondata::MainDataSets->cds_main_dept, true);
        return depts.locate(QStringLiteral("dept_number"), dept.toInt());
    }
    return all > 0;
}

int SaveRun::checkSaveOrDeleteRights()
{
    TClientDataSet *m = master();
    const bool hasRow = m && !m->isEmpty();
    // Either a positive verify_class_number or a positive f_verify counts as verified.
    const bool verified = hasRow && (intField(*m, QStringLiteral("verify_class_number")) > 0 || intField(*m, QStringLiteral("f_verify")) > 0);
    const int operatorNumber = hasRow ? intField(*m, QStringLiteral("operator_number")) : 0;
    if (bDelete) {
        if (w.iDocStat == model::DocKind::New)
            return stop(QStringLiteral("尚未创建，不能删除"));
        if (verified)
            return stop(QStringLiteral("已经审核，不能删除"));
        // Deleting is allowed by the delete rules or when the operator's documents are shared for
        // deletion.
        if (ruleAllows(w.right("f_delete_self"), w.right("f_delete_self_dept"), w.right("f_delete"), operatorNumber)
            || (sessiondata::MainDataSets && sessiondata::MainDataSets->sharedBy(operatorNumber, "f_share_delete")))
            return 1;
        return stop(QStringLiteral("没有删除权限"));
    }
    // This check applies to new and existing documents alike, before they are told apart.
    if (verified && w.right("f_modify_after_verify") < 1)
        return stop(QStringLiteral("已经审核，不能修改"));
    if (w.iDocStat == model::DocKind::New) {
        if (w.right("f_new") < 1)
            return stop(QStringLiteral("没有新增权限"));
        return 1;
    }
    // A document without an operator (operator_number below 1) may be changed by anyone who
    // reaches this point.
    if (operatorNumber < 1 || ruleAllows(w.right("f_modify_self"), w.right("f_modify_self_dept"), w.right("f_modify"), operatorNumber)
        || (sessiondata::MainDataSets && sessiondata::MainDataSets->sharedBy(operatorNumber, "f_share_modify")))
        return 1;
    return stop(QStringLiteral("没有修改权限"));
}

int SaveRun::checkVerify()
{
    if (w.cds_verify.isEmpty())
        return stop(QStringLiteral("没有审核权限"));
    if (w.iDocStat == model::DocKind::New)
        return stop(QStringLiteral("尚未保存，不能审核"));
    const int highest = w.right("max_verify_class_number");
    const int old = w.iOld_verify_class_number;
    // When the old level already equals the user's highest level, there is nothing left for this
    // user to verify.
    if (highest == old)
        return stop(QStringLiteral("该单据已经审核，不能再次审核"));
    TClientDataSet levels;
    levels.cloneCursor(w.cds_verify, true);
    newVerifyLevel = 0;
    // The next level is taken when the user holds it, e.g. old 1 and a level 2 row gives 2;
    // otherwise the first row, in cds_verify's order, above old that allows skipping is used.
    if (levels.locate(QStringLiteral("verify_class_number"), old + 1)) {
        newVerifyLevel = old + 1;
    } else {
        // A level further up, for a user who may skip levels.
        for (levels.first(); !levels.eof(); levels.next()) {
            if (intField(levels, QStringLiteral("f_over_verify")) > 0 && intField(levels, QStringLiteral("verify_class_number")) > old) {
                newVerifyLevel = intField(levels, QStringLiteral("verify_class_number"));
                break;
            }
        }
        if (newVerifyLevel == 0)
            return stop(QStringLiteral("没有该级审核权限"));
    }
    // For example, highest 3 and old 2 give new level 3, so finalVerify is true.
    finalVerify = newVerifyLevel == highest;
    return 1;
}

int SaveRun::checkCancelVerify()
{
    if (w.cds_verify.isEmpty())
        return stop(QStringLiteral("没有撤销审核权限"));
    TClientDataSet *m = master();
    if (!m || m->isEmpty() || intField(*m, QStringLiteral("verify_class_number")) < 1)
        return stop(QStringLiteral("该单据尚未审核"));
    TClientDataSet levels;
    levels.cloneCursor(w.cds_verify, true);
    // Cancelling needs any held level at or above the document's old level; e.g. old 2 with levels
    // 1 and 3 is allowed.
    for (levels.first(); !levels.eof(); levels.next())
        if (intField(levels, QStringLiteral("verify_class_number")) >= w.iOld_verify_class_number)
            return 1;
    return stop(QStringLiteral("没有撤销审核权限"));
}

} // namespace kt::saving
