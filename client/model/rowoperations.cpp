// The row actions of a table: append, insert after the current row, copy,
// delete and move up or down, with the numbering columns the save relies on
// (item_number, item_index, update_index, master_update_index, update_flag).

#include "client/model/documentmodel.h"
#include "client/model/fieldvalues.h"
#include "client/model/savemodes.h"
#include "client/data/dahelpers.h"
#include "client/foundation/messages.h"
#include "client/foundation/session.h"

namespace kt::model {

using dataset::TClientDataSet;
using foundation::Session;

namespace {

// Rows parked above this while the rows below make room.
constexpr int kParked = 1000000000;

// Adds one to item_index of every row from `from` up to below the parked
// range, the highest first, through a cursor of its own.
void makeRoom(TClientDataSet &ds, int from)
{
    // Bookmarks are collected in one pass before any edit, then raised from the highest index
    // down, so no two rows share an index at any step: from 3 over rows 3, 4, 5 gives 5→6, then
    // 4→5, then 3→4. Rows parked at kParked or above are left out.
    TClientDataSet walk;
    walk.cloneCursor(ds, true);
    std::vector<std::pair<int, dataset::Bookmark>> rows;
    for (walk.first(); !walk.eof(); walk.next()) {
        const int index = intField(walk, "item_index");
        if (index >= from && index < kParked)
            rows.emplace_back(index, walk.bookmark());
    }
    std::sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    for (const auto &[index, mark] : rows) {
        walk.gotoBookmark(mark);
        walk.edit();
        walk.fieldByName(QStringLiteral("item_index"))->setValue(index + 1);
        walk.post();
    }
}

} // namespace

// Numbers a new row by the columns its table has. With update_index it takes the next update
// counter and stores its negative in the master key. With master_update_index, item_number gets a
// negative counter, and the key and update_index come from the current row of the master list
// table when that table has rows. Otherwise item_number counts up and the key is iOrder_number.
void DocumentModel::numberNewRow(int t, TClientDataSet &ds)
{
    // This is a reference, so each call raises the table's running maximum: a maximum of 4 gives
    // the row item_index 5 and stores 5.
    auto &maxIndex = aMax_item_index[size_t(t)];
    setIfPresent(ds, "item_index", ++maxIndex);
    if (hasField(ds, "update_index")) {
        // For example, aMax_update_index 7 becomes 8, so update_index is 8 and the master key is
        // -8.
        const int update = ++aMax_update_index[size_t(t)];
        setIfPresent(ds, "update_index", update);
        setIfPresent(ds, sMaster_field, -update);
    } else if (hasField(ds, "master_update_index")) {
        if (hasField(ds, "item_number"))
            setIfPresent(ds, "item_number", -(++aMax_update_index[size_t(t)]));
        if (TClientDataSet *list = tableAt(iMaster_list_table_number); list && !list->isEmpty()) {
            if (const dataset::TField *key = list->findField(sMaster_field))
                setIfPresent(ds, sMaster_field, key->value());
            setIfPresent(ds, "master_update_index", intField(*list, "update_index"));
        }
    } else {
        if (hasField(ds, "item_number"))
            setIfPresent(ds, "item_number", ++aMax_item_number[size_t(t)]);
        setIfPresent(ds, sMaster_field, iOrder_number);
    }
    // Rows that have update_flag are marked Added and stamped with the signed-in employee and the
    // time.
    if (hasField(ds, "update_flag")) {
        setIfPresent(ds, "update_flag", UpdateFlag::Added);
        setIfPresent(ds, "operator_number", Session.employee_number);
        setIfPresent(ds, "operate_datetime", data::GetTime(0));
    }
    setIfPresent(ds, "f_delete", 0);
    for (const char *f : {"stock_mapping_number1", "stock_mapping_number2", "stock_mapping_number3"})
        setIfPresent(ds, f, 0);
}

// Leaves the new row in append state, unposted. The GatePause scope closes before
// scroll_EditChanged runs. Returns -1 when t has no table.
int DocumentModel::variable_action_appendRow(int t)
{
    TClientDataSet *ds = tableAt(t);
    if (!ds)
        return -1;
    {
        GatePause pause(*this);
        ds->append();
        if (Session.xb_web)
            setIfPresent(*ds, "enterprise_number", Session.enterprise_number);
        numberNewRow(t, *ds);
    }
    scroll_EditChanged(t);
    return 1;
}

// Needs item_index. An empty table falls back to a plain append.
int DocumentModel::variable_action_InsertRow(int t)
{
    TClientDataSet *ds = tableAt(t);
    if (!ds || !hasField(*ds, "item_index"))
        return -1;
    if (ds->isEmpty())
        return variable_action_appendRow(t);
    {
        GatePause pause(*this);
        ds->checkBrowseMode();
        ds->disableControls();
        const int before = ds->recNo();
        ds->next();
        // If next() leaves recNo unchanged, the current row is the last one, so the new row is
        // simply appended and posted.
        if (ds->recNo() == before) {
            ds->append();
            if (Session.xb_web)
                setIfPresent(*ds, "enterprise_number", Session.enterprise_number);
            numberNewRow(t, *ds);
            ds->post();
        } else {
            // The new row takes the next row's index. With current 3 and next 4, it is posted
            // parked at 1000000004, makeRoom turns 4 and 5 into 5 and 6, and the row then returns
            // to 4, just after the current row.
            const int b = intField(*ds, "item_index");
            ds->append();
            if (Session.xb_web)
                setIfPresent(*ds, "enterprise_number", Session.enterprise_number);
            numberNewRow(t, *ds);
            setIfPresent(*ds, "item_index", b + kParked);
            ds->post();
            const dataset::Bookmark fresh = ds->bookmark();
            makeRoom(*ds, b);
            ds->gotoBookmark(fresh);
            ds->edit();
            setIfPresent(*ds, "item_index", b);
            ds->post();
        }
        ds->enableControls();
    }
    scroll_EditChanged(t);
    return 1;
}

// Copies the current row into a new row placed after it, or at the end when it is last or
// appendRow is set. Every column except those listed in kept is copied.
int DocumentModel::variable_action_copyRow(int t, bool appendRow)
{
    TClientDataSet *ds = tableAt(t);
    if (!ds || ds->isEmpty())
        return -1;
    {
        GatePause pause(*this);
        ds->checkBrowseMode();
        ds->disableControls();
        const int k = intField(*ds, "item_index");
        TClientDataSet source;
        // A cloned cursor on the current row keeps the source values readable while ds moves on to
        // the new row.
        source.cloneCursor(*ds, true);
        source.gotoBookmark(ds->bookmark());

        const int before = ds->recNo();
        ds->next();
        if (ds->recNo() == before || appendRow)
            ds->append();
        else
            ds->insert();
        static const QStringList kept = {QStringLiteral("item_number"), QStringLiteral("item_index"), QStringLiteral("parent_index"),
                                         QStringLiteral("update_flag"), QStringLiteral("update_index"), QStringLiteral("f_delete")};
        for (int i = 0; i < source.fieldCount(); ++i) {
            const dataset::TField *from = source.field(i);
            if (kept.contains(from->fieldName(), Qt::CaseInsensitive))
                continue;
            // Columns are matched by name, and a name that ds lacks is skipped.
            if (dataset::TField *to = ds->findField(from->fieldName()))
                to->setValue(from->value());
        }
        numberNewRow(t, *ds);
        setIfPresent(*ds, "parent_index", -1);
        // As in InsertRow, the copy is parked at k + 1 + kParked, the rows from k + 1 upward are
        // raised, and the copy then takes k + 1. With appendRow it keeps the index numberNewRow
        // gave it.
        if (!appendRow && hasField(*ds, "item_index")) {
            setIfPresent(*ds, "item_index", k + 1 + kParked);
            ds->post();
            const dataset::Bookmark copy = ds->bookmark();
            makeRoom(*ds, k + 1);
            ds->gotoBookmark(copy);
            ds->edit();
            setIfPresent(*ds, "item_index", k + 1);
        }
        ds->post();
        ds->enableControls();
    }
    scroll_EditChanged(t);
    return 1;
}

// Returns false, so the delete goes on, when the master key or item_number is missing or null
// (each case goes through logError) or when the backfill rules cannot be read. It returns true
// only after showing which order type uses the row.
bool DocumentModel::rowIsReferenced(int t, TClientDataSet &ds)
{
    const dataset::TField *key = ds.findField(sMaster_field);
    const dataset::TField *item = ds.findField(QStringLiteral("item_number"));
    if (!key || key->isNull()) {
        logError(QStringLiteral("table_number=%1  sMaster_field=null").arg(t));
        return false;
    }
    if (!item || item->isNull()) {
        logError(QStringLiteral("table_number=%1  item_number=null").arg(t));
        return false;
    }
    const QString table = tableName(t);
    TClientDataSet rules;
    data::GetData(rules, QStringLiteral(" select distinct mapping_order_field_name,mapping_item_field_name,b.table_name "
                                        " from fm_order_backfill as a left join fm_order_table as b on b.order_type_number=a.order_type_number"
                                        " and b.table_number=a.table_number where backfill_table_name='%1'")
                             .arg(table));
    if (!rules.active())
        return false;
    for (rules.first(); !rules.eof(); rules.next()) {
        const QString orderField = rules.field(0)->asString(), itemField = rules.field(1)->asString(),
                      referencing = rules.field(2)->asString();
        TClientDataSet hit;
        // arg(orderField, referencing) fills both %1 markers and %2. Each later arg fills the
        // lowest marker left: %3 is the key, %4 itemField, %5 item_number and %6 this table's
        // name. Only rows with f_delete=0 count.
        data::GetData(hit, QStringLiteral(" select top 1 %1 ,b.order_type_name from %2  as a"
                                          " left join fm_order_type as b on b.order_type_number=a.order_type_number"
                                          " where a.f_delete=0  and a.%1=%3 and a.%4=%5 and a.order_type_number in ("
                                          " select distinct order_type_number  from fm_order_backfill as a"
                                          " where backfill_table_name='%6')")
                               .arg(orderField, referencing)
                               .arg(key->asInteger())
                               .arg(itemField)
                               .arg(item->asInteger())
                               .arg(table));
        if (hit.active() && !hit.isEmpty()) {
            foundation::ShowMsg(QStringLiteral("本行项目已被 ") + hit.fieldByName(QStringLiteral("order_type_name"))->asString()
                                    + QStringLiteral(" 引用，不能删除"),
                                m_caption);
            return true;
        }
    }
    return false;
}

// Runs each rule of a clone of cds_delete_check as a select top 1 from table_name where field_name
// equals the row's master key, followed by condition_sql. The first rule with a hit gives the
// message. An empty result means no use was found or there are no rules.
QString DocumentModel::listRowInUse(TClientDataSet &ds)
{
    const QString key = ds.findField(sMaster_field) ? ds.findField(sMaster_field)->asString() : QString();
    if (!cds_delete_check.active())
        return {};
    TClientDataSet rules;
    rules.cloneCursor(cds_delete_check, true);
    const auto text = [&rules](const char *f) { return rules.findField(QLatin1String(f)) ? rules.fieldByName(QLatin1String(f))->asString() : QString(); };
    for (rules.first(); !rules.eof(); rules.next()) {
        const QString useField = text("message_use_field").trimmed();
        TClientDataSet hit;
        data::GetData(hit, QStringLiteral(" select top 1 ") + (useField.isEmpty() ? QString() : useField + QLatin1Char(',')) + text("field_name")
                               + QStringLiteral(" from ") + text("table_name") + QStringLiteral(" where ") + text("field_name")
                               + QLatin1Char('=') + key + text("condition_sql"));
        if (!hit.active() || hit.isEmpty())
            continue;
        const dataset::TField *name = ds.findField(text("message_field"));
        QString message = name ? name->asString() : QString();
        // With a caption, the message names where the row is used. When a use field was selected,
        // the message adds its value, which is the hit's first column.
        if (const QString caption = text("message_use_caption"); !caption.trimmed().isEmpty()) {
            message += QStringLiteral(" 在 ") + caption;
            if (!useField.isEmpty())
                message += QStringLiteral("  ") + hit.field(0)->asString();
            message += QStringLiteral("  中已被使用，不能删除");
        } else {
            message += QStringLiteral(" 已被使用，不能删除");
        }
        return message;
    }
    return {};
}

// Line tables are checked for references before the user is asked to confirm.
int DocumentModel::variable_action_deleteRow(int t)
{
    TClientDataSet *ds = tableAt(t);
    if (!ds || ds->isEmpty())
        return -1;
    const int mode = tableSaveMode(t);
    if (SaveMode::isLineTable(mode) && rowIsReferenced(t, *ds))
        return -1;
    if (foundation::ShowMsg(QStringLiteral("确定要删除本行吗？"), m_caption, foundation::MB_OKCANCEL) != foundation::IDOK)
        return -1;
    {
        GatePause pause(*this);
        ds->checkBrowseMode();
        // Rows with update_index or master_update_index are only marked Removed and stay in the
        // table. The in-use check applies only to the update_index kind, and when it finds a use
        // it returns before scroll_EditChanged.
        if (hasField(*ds, "update_index")) {
            if (const QString inUse = listRowInUse(*ds); !inUse.isEmpty()) {
                foundation::ShowMsg(inUse, m_caption);
                return -1;
            }
            ds->edit();
            setIfPresent(*ds, "update_flag", UpdateFlag::Removed);
            ds->post();
        } else if (hasField(*ds, "master_update_index")) {
            ds->edit();
            setIfPresent(*ds, "update_flag", UpdateFlag::Removed);
            ds->post();
        } else {
            // All other rows are deleted outright and the gap in item_index is closed. Deleting 3
            // of 1..5 turns 4 and 5 into 3 and 4, and the running maximum drops from 5 to 4, never
            // below 0.
            const bool numbered = hasField(*ds, "item_index");
            const int gone = intField(*ds, "item_index");
            ds->deleteRecord();
            if (numbered) {
                // The bookmark is taken after the delete, on the row the cursor landed on, and the
                // cursor goes back to it only while it is still valid.
                const dataset::Bookmark here = ds->isEmpty() ? dataset::Bookmark() : ds->bookmark();
                TClientDataSet walk;
                walk.cloneCursor(*ds, true);
                for (walk.first(); !walk.eof(); walk.next())
                    if (const int index = intField(walk, "item_index"); index > gone) {
                        walk.edit();
                        walk.fieldByName(QStringLiteral("item_index"))->setValue(index - 1);
                        walk.post();
                    }
                aMax_item_index[size_t(t)] = std::max(0, aMax_item_index[size_t(t)] - 1);
                if (ds->bookmarkValid(here))
                    ds->gotoBookmark(here);
            }
        }
    }
    scroll_EditChanged(t);
    return 1;
}

// Swaps item_index with the neighbour in the given direction; at the edge moveBy gives 0 and the
// result is -1. For example, with mine 3 moving up to theirs 2, the neighbour is written 3 first,
// then the original row, found again by bookmark, gets 2.
int DocumentModel::moveRow(int t, int direction)
{
    TClientDataSet *ds = tableAt(t);
    if (!ds || ds->isEmpty() || !hasField(*ds, "item_index") || !hasField(*ds, "item_number"))
        return -1;
    GatePause pause(*this);
    ds->checkBrowseMode();
    const dataset::Bookmark current = ds->bookmark();
    const int mine = intField(*ds, "item_index");
    if (ds->moveBy(direction) == 0)
        return -1;
    const int theirs = intField(*ds, "item_index");
    ds->edit();
    setIfPresent(*ds, "item_index", mine);
    ds->post();
    ds->gotoBookmark(current);
    ds->edit();
    setIfPresent(*ds, "item_index", theirs);
    ds->post();
    return 1;
}

// Appends only when the last row has a material. A current row without one, or a next row without
// one, returns 1 with no new row, and the cursor may be left on the next or last row.
int DocumentModel::appendUnlessLastEmpty(int t)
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
        // When the current row was last, next() stays on it and last() lands on the same row, so
        // the append follows.
        ds->last();
        if (intField(*ds, "material_number") > 0)
            return variable_action_appendRow(t);
    }
    return 1;
}

int DocumentModel::variable_action_up(int t) { return moveRow(t, -1); }
int DocumentModel::variable_action_down(int t) { return moveRow(t, 1); }

} // namespace kt::model
