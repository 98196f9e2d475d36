// List tables (records edited in a grid, and their detail rows): the stored
// copies of the changed rows, numbers for new rows from one reserved block,
// the checks before a row is removed, and required and unique values.

#include "client/data/dahelpers.h"
#include "client/foundation/session.h"
#include "client/foundation/textutils.h"
#include "client/model/checkrepeat.h"
#include "client/model/savemodes.h"
#include "client/saving/savefields.h"
#include "client/saving/saverun.h"

#include <QSet>

namespace kt::saving {

using foundation::Session;

namespace {

const QString kUpdateFlag = QStringLiteral("update_flag");
const QString kItem = QStringLiteral("item_number");

// Scripts see the walk as "list_delta_update" while it runs.
class ListWalkScope {
public:
    // Points the document's list walk at this cursor until the scope ends, and clears it on every
    // return from prepareList. Declared after walk, the scope is destroyed first, so the pointer
    // is cleared before the cursor goes.
    ListWalkScope(DocumentModel &w, TClientDataSet &walk)
        : m_w(w)
    {
        m_w.setListWalk(&walk);
    }
    ~ListWalkScope() { m_w.setListWalk(nullptr); }
    ListWalkScope(const ListWalkScope &) = delete;
    ListWalkScope &operator=(const ListWalkScope &) = delete;

private:
    DocumentModel &m_w;
};

// Null, zero or negative counts as not yet numbered, so such a key or item takes a number from the
// reserved block.
bool missing(const TClientDataSet &ds, const QString &field)
{
    return isNullField(ds, field) || intField(ds, field) <= 0;
}

} // namespace

QString SaveRun::masterKeyName(const SaveTable &) const
{
    return w.sMaster_field;
}

// Readies one list table for writing: reads the stored copies of its changed rows and numbers new
// rows from one reserved block. It also stamps changed rows, checks removed rows against their
// uses, and checks all rows against the required and unique rules. Returns 1, or -1 once a step
// has stopped the save.
int SaveRun::prepareList(const SaveTable &t)
{
    const bool details = t.mode == model::SaveMode::ListDetail;
    const QString key = masterKeyName(t);
    TClientDataSet walk;
    walk.cloneCursor(*t.work, true);

    // The stored copies of exactly the changed rows.
    QStringList readList;
    QSet<QString> changedKeys;
    for (walk.first(); !walk.eof(); walk.next()) {
        // Rows without a key yet are new and have no stored copy to read.
        if (walk.updateStatus() == dataset::UpdateStatus::Unmodified || intField(walk, key) <= 0)
            continue;
        const QString k = QString::number(intField(walk, key));
        if (details) {
            const QString item = QString::number(intField(walk, kItem));
            // Detail rows are identified by key and item together: key 12 with item 3 adds "
            // (a.<key>=12 and a.item_number=3)" to the read and "12/3" to changedKeys.
            readList << QStringLiteral(" (a.") + key + QLatin1Char('=') + k + QStringLiteral(" and a.item_number=") + item + QLatin1Char(')');
            changedKeys.insert(k + QLatin1Char('/') + item);
        } else {
            readList << QStringLiteral(" a.") + key + QLatin1Char('=') + k;
            changedKeys.insert(k);
        }
    }
    // With no changed row, " 1=0" still runs the read, which returns nothing.
    const QString list = readList.isEmpty() ? QStringLiteral(" 1=0") : readList.join(QStringLiteral(" or "));
    // A table's own saveSql takes the list at [search_condition] as " and (...)", so its text must
    // hold a where clause for it to join.
    const QString sql = t.saveSql.trimmed().isEmpty()
                            ? QStringLiteral("select * from ") + t.name + QStringLiteral(" as a where ") + list
                            : foundation::ReplaceAllIgnoreCase(t.saveSql, QStringLiteral("[search_condition]"),
                                                               QStringLiteral(" and (") + list + QLatin1Char(')'));
    if (!t.stored || data::GetData(*t.stored, sql) != 1)
        return stop();

    // One block of numbers for all new rows.
    int toNumber = 0;
    // Counts the added rows still lacking a number: the key for lists, the key or the item for
    // details.
    for (walk.first(); !walk.eof(); walk.next())
        if (intField(walk, kUpdateFlag) == model::UpdateFlag::Added && (missing(walk, key) || (details && missing(walk, kItem))))
            ++toNumber;
    if (toNumber > 0) {
        // Reserves toNumber consecutive numbers and returns the first, or a value below 1 when
        // none could be had. Detail tables number their items from it, list tables their keys.
        const int first = data::GetMaxNumber(Session.enterprise_number, t.name, details ? kItem : key, 0, toNumber);
        if (first < 1)
            return stop(QStringLiteral("无法保存,请稍后重试"));
        (details ? w.iItem_number : w.iOrder_number) = first;
    }

    ListWalkScope scope(w, walk);
    int numbered = 0;
    for (walk.first(); !walk.eof(); walk.next()) {
        const int flag = intField(walk, kUpdateFlag);
        const QString k = QString::number(intField(walk, key));
        const bool listed = changedKeys.contains(details ? k + QLatin1Char('/') + QString::number(intField(walk, kItem)) : k);
        if (!listed && flag != model::UpdateFlag::Added)
            continue;
        if (flag == model::UpdateFlag::Removed) {
            if (checkListDeletion(t, walk, key) < 0)
                return -1;
            continue;
        }
        walk.edit();
        if (flag == model::UpdateFlag::Added && !details && missing(walk, key)) {
            // The key follows the row's place among the new rows: update_index 7, iOrder_number
            // 100 and iStart_Update_index 5 give 7 + 100 - 5 - 1 = 101. So the row at
            // iStart_Update_index + 1 gets iOrder_number itself.
            walk.fieldByName(key)->setValue(intField(walk, QStringLiteral("update_index")) + w.iOrder_number - w.iStart_Update_index - 1);
        } else if (flag == model::UpdateFlag::Added && details && (missing(walk, key) || missing(walk, kItem))) {
            if (missing(walk, kItem))
                walk.fieldByName(kItem)->setValue(w.iItem_number + numbered++);
            if (missing(walk, key))
                walk.fieldByName(key)->setValue(intField(walk, QStringLiteral("master_update_index")) + w.iOrder_number
                                                - w.iStart_Update_index - 1);
        } else {
            // A new row numbered by an earlier, failed save is still new.
            if (flag != model::UpdateFlag::Added)
                walk.fieldByName(kUpdateFlag)->setValue(model::UpdateFlag::Changed);
            setIfPresent(walk, QStringLiteral("modify_number"), Session.employee_number);
            setIfPresent(walk, QStringLiteral("modify_datetime"), now);
        }
        walk.post();
    }
    // The value checks come after numbering, so uniqueness is judged on the final keys.
    if (checkListValues(t, walk, key) < 0)
        return -1;

    // Detail tables are filtered again to the rows of the list table's current row, leaving out
    // rows whose update_flag is -1. With no current list row, key 0 is used.
    if (details && w.iMaster_list_table_number > 0 && w.iMaster_list_table_number < w.iTable_count) {
        TClientDataSet *list = w.aCds_Table[size_t(w.iMaster_list_table_number)];
        const QString current = list && list->active() && !list->isEmpty() ? QString::number(intField(*list, key)) : QStringLiteral("0");
        t.work->setFiltered(false);
        t.work->setFilter(QStringLiteral(" update_flag<>-1 and ") + key + QLatin1Char('=') + current);
        t.work->setFiltered(true);
    }
    return 1;
}

// Runs each delete check on one removed row: a top 1 lookup of the removed key in the check's
// table and field. On the first hit the row is kept with its flag back to Unchanged and shown. The
// save then stops with the row's message_field value and where the key is used.
int SaveRun::checkListDeletion(const SaveTable &t, TClientDataSet &walk, const QString &key)
{
    const QString removed = QString::number(intField(walk, key));
    TClientDataSet checks;
    checks.cloneCursor(w.cds_delete_check, true);
    for (checks.first(); !checks.eof(); checks.next()) {
        const QString field = textField(checks, QStringLiteral("field_name")).trimmed();
        const QString useField = textField(checks, QStringLiteral("message_use_field")).trimmed();
        const QString useCaption = textField(checks, QStringLiteral("message_use_caption")).trimmed();
        TClientDataSet found;
        // condition_sql is appended right after the removed number, so it must start with its own
        // connector. A message_use_field is selected first, so found.field(0) holds its value.
        const QString sql = QStringLiteral(" select top 1 ") + (useField.isEmpty() ? QString() : useField + QLatin1Char(',')) + field
                            + QStringLiteral(" from ") + textField(checks, QStringLiteral("table_name")).trimmed() + QStringLiteral(" where ")
                            + field + QLatin1Char('=') + removed + textField(checks, QStringLiteral("condition_sql"));
        if (data::GetData(found, sql) != 1)
            return stop();
        if (found.isEmpty())
            continue;
        // The row stays in the list.
        walk.edit();
        walk.fieldByName(kUpdateFlag)->setValue(model::UpdateFlag::Unchanged);
        walk.post();
        showRow(*t.work, walk);
        QString message = textField(walk, textField(checks, QStringLiteral("message_field")).trimmed());
        if (useCaption.isEmpty()) {
            message += QStringLiteral(" 已被使用，不能删除");
        } else {
            message += QStringLiteral(" 在 ") + useCaption;
            if (!useField.isEmpty())
                message += QStringLiteral("  ") + found.field(0)->asString();
            message += QStringLiteral("  中已被使用，不能删除");
        }
        return stop(message);
    }
    return 1;
}

// A required check fails on the first row with update_flag above 0 whose value trims to empty. A
// repeat check fails when model::Script_CheckRepeat reports a duplicate. Either one shows the row
// and stops the save.
int SaveRun::checkListValues(const SaveTable &t, TClientDataSet &walk, const QString &key)
{
    TClientDataSet components;
    components.cloneCursor(w.cds_component, true);
    for (components.first(); !components.eof(); components.next()) {
        const QString check = textField(components, QStringLiteral("save_check_str"));
        if (intField(components, QStringLiteral("table_number")) != t.number || check.isEmpty())
            continue;
        const QString field = textField(components, QStringLiteral("field_name")).trimmed();
        const QString caption = textField(components, QStringLiteral("caption_name"));
        // Only the required check needs the field in the walk; a column the table lacks is not
        // checked for emptiness.
        if (check.contains(QStringLiteral("非空")) && hasField(walk, field)) {
            for (walk.first(); !walk.eof(); walk.next()) {
                if (intField(walk, kUpdateFlag) > 0 && textField(walk, field).trimmed().isEmpty()) {
                    showRow(*t.work, walk);
                    return stop(caption + QStringLiteral(" 不能为空"));
                }
            }
        }
        if (check.contains(QStringLiteral("不能重复"))
            && model::Script_CheckRepeat(&walk, field, t.name, key, QString()) > 0) {
            showRow(*t.work, walk);
            return stop(caption + QStringLiteral(" 不能重复"));
        }
    }
    return 1;
}

} // namespace kt::saving
