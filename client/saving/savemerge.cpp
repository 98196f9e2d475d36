// Reading the stored state of the document and merging the working copies
// into it: lines matched by item number, the master row checked against
// changes by others and stamped with who did what and when.

#include "client/data/dahelpers.h"
#include "client/foundation/session.h"
#include "client/foundation/textutils.h"
#include "client/saving/docnumbering.h"
#include "client/saving/savefields.h"
#include "client/saving/saverun.h"
#include "client/model/documentkinds.h"
#include "client/model/savemodes.h"

#include <QSet>

namespace kt::saving {

using foundation::Session;

namespace {

// Working and stored lines are matched on this column, so it decides which lines are updated,
// added or removed.
const QString kItem = QStringLiteral("item_number");

// A line that moves goods has no empty dimension or deletion mark: an unused
// one is 0, so that the balances, the lines and the views meet on it.
void zeroStockDimensions(TClientDataSet &row)
{
    // Only columns that exist and are null are set, so a value already present stays; the row must
    // already be in edit or insert state, as it is when mergeDetailSave calls this before posting.
    for (const char *column : {"stock_mapping_number1", "stock_mapping_number2", "stock_mapping_number3", "f_delete"})
        if (hasField(row, column) && isNullField(row, QLatin1String(column)))
            setIfPresent(row, QLatin1String(column), 0);
}

// Always deletes the first row until none remain, so the loop does not depend on where the cursor
// lands after each delete.
void removeAllRows(TClientDataSet &ds)
{
    while (!ds.isEmpty()) {
        ds.first();
        ds.deleteRecord();
    }
}

} // namespace

// Loads the stored rows of each document table that has a stored copy, limited to this document by
// the master field. A table's own save_sql is used when given, with its [search_condition]
// placeholder replaced; otherwise the whole row set of the table is selected. Any failed read
// fails the run.
int SaveRun::readStoredCopies()
{
    const QString number = QString::number(w.iOrder_number);
    for (const SaveTable &t : tables) {
        if (!t.stored || !model::SaveMode::isDocumentTable(t.mode))
            continue;
        // For example, master field order_number and document 42 give " and a.order_number=42" in
        // place of the placeholder, or "select * from T where order_number=42" without save_sql.
        const QString sql = t.saveSql.trimmed().isEmpty()
                                ? QStringLiteral("select * from ") + t.name + QStringLiteral(" where ") + w.sMaster_field + QLatin1Char('=') + number
                                : foundation::ReplaceAllIgnoreCase(t.saveSql, QStringLiteral("[search_condition]"),
                                                                   QStringLiteral(" and a.") + w.sMaster_field + QLatin1Char('=') + number);
        if (data::GetData(*t.stored, sql) != 1)
            return fail();
    }
    return 1;
}

// Only tables whose working and stored copies are both open are merged; modes other than line,
// master and companion are skipped. The first failure stops the loop, so later tables stay
// unmerged.
int SaveRun::mergeTables()
{
    for (const SaveTable &t : tables) {
        if (!t.work || !t.work->active() || !t.stored || !t.stored->active())
            continue;
        int result = 1;
        if (model::SaveMode::isLineTable(t.mode))
            result = bDelete ? mergeDetailDelete(t) : mergeDetailSave(t);
        else if (t.mode == model::SaveMode::Master || t.mode == model::SaveMode::Companion)
            result = bDelete ? mergeMasterDelete(t) : mergeMasterSave(t);
        if (result < 0)
            return -1;
    }
    return 1;
}

// Refuses when any undeleted document still holds this one's number; otherwise every stored line
// goes through backFill, postLine and logChange with only an old side, then is marked deleted or
// removed.
int SaveRun::mergeDetailDelete(const SaveTable &t)
{
    // Lines that other documents were made from keep this document.
    TClientDataSet references;
    // The back-fill configuration lists, for this table, each table and column that records the
    // document another one was made from.
    if (data::GetData(references, QStringLiteral(" select distinct mapping_order_field_name,b.table_name  from fm_order_backfill as a left join "
                                                  "fm_order_table as b on b.order_type_number=a.order_type_number and "
                                                  "b.table_number=a.table_number where backfill_table_name='")
                                       + foundation::QuoteSql(t.name) + QLatin1Char('\''))
        != 1)
        return fail();
    for (references.first(); !references.eof(); references.next()) {
        const QString field = textField(references, QStringLiteral("mapping_order_field_name")).trimmed();
        TClientDataSet hit;
        // One undeleted row carrying this document's number in that column is enough to refuse;
        // the message names that row's document type.
        if (data::GetData(hit, QStringLiteral(" select top 1 ") + field + QStringLiteral(" ,b.order_type_name") + QStringLiteral(" from ")
                                   + textField(references, QStringLiteral("table_name")).trimmed() + QStringLiteral("  as a")
                                   + QStringLiteral(" left join fm_order_type as b on b.order_type_number=a.order_type_number")
                                   + QStringLiteral(" where a.f_delete=0 and a.") + field + QLatin1Char('=') + QString::number(w.iOrder_number))
            != 1)
            return fail();
        if (!hit.isEmpty())
            return fail(QStringLiteral("本单据已被 ") + textField(hit, QStringLiteral("order_type_name")) + QStringLiteral(" 引用，不能删除"));
    }
    // Back-fill and the change log take the old side of every line here once
    // they exist; the gates of the pipeline made sure there is nothing to take.
    TClientDataSet &stored = *t.stored;
    // postLine gets the stored line as old side and an empty PostingLine as new side.
    for (stored.first(); !stored.eof(); stored.next()) {
        if (backFill(t, &stored, nullptr) < 0)
            return -1;
        postLine(t, PostingLine::of(stored), intField(stored, kItem), PostingLine());
        logChange(ChangeLog::LineRemovedWithDocument, t, &stored, nullptr);
    }
    // With f_delete the rows are kept and marked 1, one edit and post per row; without it they are
    // deleted.
    if (hasField(stored, QStringLiteral("f_delete"))) {
        for (stored.first(); !stored.eof(); stored.next()) {
            stored.edit();
            setIfPresent(stored, QStringLiteral("f_delete"), 1);
            postRow(stored);
        }
    } else {
        removeAllRows(stored);
    }
    return 1;
}

// Brings the stored lines in line with the working ones: a matching item number overwrites its
// stored row, a new one appends a row, and stored rows whose item number is not among the working
// lines are deleted. Each case first calls backFill and logChange, and postLine when posting, with
// nullptr or an empty PostingLine for the missing side.
int SaveRun::mergeDetailSave(const SaveTable &t)
{
    TClientDataSet &stored = *t.stored;
    auto backFilled = [&](const QString &column) { return w.findBackFill(t.name + QLatin1Char('_') + column); };
    // Postings for updated and added lines run only when stock or fifo is on and the stored table
    // has in_party_number.
    const bool posting = (stock || fifo) && hasField(stored, QStringLiteral("in_party_number"));
    QSet<int> kept;
    TClientDataSet rows;
    // A separate cursor walks the working rows, leaving the working table's own cursor where it
    // was.
    rows.cloneCursor(*t.work, true);
    // Matching the columns by name for every line took most of this loop.
    const model::ColumnCopy changedLine(rows, stored, backFilled), addedLine(rows, stored);
    // Locating each line's stored row walked the stored rows once per line.
    QHash<int, dataset::Bookmark> storedRows;
    // Only the first stored row of each item number is indexed; a later duplicate is never
    // updated, and is not removed while its item number is kept.
    for (stored.first(); !stored.eof(); stored.next())
        if (const int item = intField(stored, kItem); !storedRows.contains(item))
            storedRows.insert(item, stored.bookmark());
    for (rows.first(); !rows.eof(); rows.next()) {
        const int item = intField(rows, kItem);
        kept.insert(item);
        const auto found = storedRows.constFind(item);
        // A bookmark whose row is no longer valid sends the line to the append branch.
        if (found != storedRows.cend() && stored.bookmarkValid(*found)) {
            stored.gotoBookmark(*found);
            if (backFill(t, &stored, &rows) < 0)
                return -1;
            if (posting) // reading the posting fields of lines that post nothing took a quarter of this loop
                postLine(t, PostingLine::of(stored), item, PostingLine::of(rows));
            logChange(ChangeLog::LineChanged, t, &stored, &rows);
            stored.edit();
            changedLine.copyRow();
        } else {
            if (backFill(t, nullptr, &rows) < 0)
                return -1;
            if (posting)
                postLine(t, PostingLine(), item, PostingLine::of(rows));
            logChange(ChangeLog::LineAdded, t, nullptr, &rows);
            stored.append();
            addedLine.copyRow();
        }
        if (posting)
            zeroStockDimensions(stored);
        // Read before post, which ends the Insert state; an edited row with no changed value is
        // cancelled, so only real changes and appends are posted.
        const bool added = stored.state() == dataset::DataSetState::Insert;
        if (stored.modified() || added)
            stored.post();
        else
            stored.cancel();
        // Recording the appended row means a second working line with the same item number updates
        // it instead of appending again.
        if (added && !storedRows.contains(item))
            storedRows.insert(item, stored.bookmark());
    }
    // The cursor advances only past kept rows; after deleteRecord the loop reads whatever row the
    // cursor is on next.
    for (stored.first(); !stored.eof();) {
        if (kept.contains(intField(stored, kItem))) {
            stored.next();
        } else {
            if (backFill(t, &stored, nullptr) < 0)
                return -1;
            postLine(t, PostingLine::of(stored), intField(stored, kItem), PostingLine());
            logChange(ChangeLog::LineRemoved, t, &stored, nullptr);
            stored.deleteRecord();
        }
    }
    return 1;
}

// Compares the stored row with the values the working copy was loaded with: f_delete,
// modify_datetime and verify_datetime, each only when the stored table has that column, date-times
// to the millisecond through comparableText.
bool SaveRun::unchangedSinceLoaded(const SaveTable &t) const
{
    const TClientDataSet &stored = *t.stored;
    const TClientDataSet &work = *t.work;
    // A master row that is gone was deleted by someone else; a companion
    // row may simply not have been written yet.
    if (stored.isEmpty())
        return t.mode != model::SaveMode::Master;
    if (hasField(stored, QStringLiteral("f_delete")) && intField(stored, QStringLiteral("f_delete")) != intField(work, QStringLiteral("f_delete")))
        return false;
    for (const QString &column : {QStringLiteral("modify_datetime"), QStringLiteral("verify_datetime")})
        if (hasField(stored, column) && comparableText(stored, column) != comparableText(work, column))
            return false;
    return true;
}

// An empty stored companion row needs nothing. Without f_delete the row is removed before any
// comparison; with it, the row is marked deleted only if unchanged since loading, and the deleting
// employee and server time are recorded when delete_number exists.
int SaveRun::mergeMasterDelete(const SaveTable &t)
{
    TClientDataSet &stored = *t.stored;
    if (stored.isEmpty())
        return t.mode == model::SaveMode::Master ? fail(QStringLiteral("本单据刚被修改，请重新打开此单据")) : 1;
    if (backFill(t, &stored, nullptr) < 0)
        return -1;
    logChange(ChangeLog::DocumentDeleted, t, &stored, nullptr);
    if (!hasField(stored, QStringLiteral("f_delete"))) {
        removeAllRows(stored);
        return 1;
    }
    if (!unchangedSinceLoaded(t))
        return fail(QStringLiteral("本单据刚被修改，请重新打开此单据"));
    stored.edit();
    setIfPresent(stored, QStringLiteral("f_delete"), 1);
    if (hasField(stored, QStringLiteral("delete_number"))) {
        setIfPresent(stored, QStringLiteral("delete_number"), Session.employee_number);
        setIfPresent(stored, QStringLiteral("delete_datetime"), data::GetTime(0));
    }
    stored.post();
    return 1;
}

// Writes the single working row into the stored copy, appending when nothing is stored yet, then
// records who created, changed, verified or withdrew verification, with the run's time.
int SaveRun::mergeMasterSave(const SaveTable &t)
{
    TClientDataSet &stored = *t.stored;
    TClientDataSet &work = *t.work;
    if (work.isEmpty())
        return 1;
    if (backFill(t, stored.isEmpty() ? nullptr : &stored, &work) < 0)
        return -1;
    if (!stored.isEmpty())
        logChange(ChangeLog::MasterChanged, t, &stored, &work);
    // A plain save of a new document has nothing loaded to compare with; verifying or cancelling
    // one still compares.
    if ((w.iDocStat != model::DocKind::New || bVerify || bCancel) && !unchangedSinceLoaded(t))
        return fail(QStringLiteral("本单据刚被修改，请重新打开此单据"));
    if (stored.isEmpty())
        stored.append();
    else
        stored.edit();
    copyColumns(work, stored, [&](const QString &column) { return w.findBackFill(t.name + QLatin1Char('_') + column); });

    // Names go only onto the working row, which is edited and posted on its own; the stored row
    // receives employee numbers.
    auto nameOnWorkRow = [&](const char *column, const QVariant &value) {
        if (!hasField(work, QLatin1String(column)))
            return;
        editRow(work);
        setIfPresent(work, QLatin1String(column), value);
        postRow(work);
    };
    // A new document records its creator; an existing one records the modifier only when changed
    // is set.
    if (w.iDocStat == model::DocKind::New) {
        setIfPresent(stored, QStringLiteral("operator_number"), Session.employee_number);
        setIfPresent(stored, QStringLiteral("operate_datetime"), now);
        nameOnWorkRow("operator_name", Session.employee_name);
    } else if (changed) {
        setIfPresent(stored, QStringLiteral("modify_number"), Session.employee_number);
        setIfPresent(stored, QStringLiteral("modify_datetime"), now);
        nameOnWorkRow("modify_name", Session.employee_name);
    }
    if (bVerify && hasField(stored, QStringLiteral("f_verify"))) {
        setIfPresent(stored, QStringLiteral("verify_number"), Session.employee_number);
        setIfPresent(stored, QStringLiteral("verify_datetime"), now);
        setIfPresent(stored, QStringLiteral("verify_class_number"), newVerifyLevel);
        // Intermediate levels record only verify_class_number; f_verify becomes 1 at the final
        // level.
        if (finalVerify)
            setIfPresent(stored, QStringLiteral("f_verify"), 1);
        nameOnWorkRow("verify_name", Session.employee_name);
    }
    if (bCancel && hasField(stored, QStringLiteral("f_verify"))) {
        // Every level is withdrawn at once.
        setIfPresent(stored, QStringLiteral("verify_class_number"), 0);
        setIfPresent(stored, QStringLiteral("f_verify"), 0);
        setIfPresent(stored, QStringLiteral("verify_number"), QVariant());
        setIfPresent(stored, QStringLiteral("verify_datetime"), QVariant());
        nameOnWorkRow("verify_name", QVariant());
    }
    // Posts only when a value changed or the row is new, otherwise cancels the edit.
    if (stored.modified() || stored.state() == dataset::DataSetState::Insert)
        stored.post();
    else
        stored.cancel();
    return 1;
}

// Draws a code only for a new document being saved, when the type names a code column and a
// positive numbering rule and the master row's code is still blank, so a code already entered is
// kept.
int SaveRun::drawDocumentCode()
{
    if (bDelete || w.iDocStat != model::DocKind::New)
        return 1;
    const QString codeField = w.orderTypeText("order_num_field").trimmed();
    const int rule = w.orderTypeInt("num_rule_number");
    TClientDataSet *m = master();
    if (codeField.isEmpty() || rule <= 0 || !m || m->isEmpty() || !textField(*m, codeField).trimmed().isEmpty())
        return 1;
    if (saveData_getNum(w, QString::number(rule), w.orderTypeText("num_rule_str"), codeField) < 0)
        return fail(QStringLiteral("无法取得编号，请稍后重试"));
    return 1;
}

} // namespace kt::saving
