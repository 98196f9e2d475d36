// Stamping the working copies before the merge: the document number, type,
// date and enterprise on every document row, the line summary on the master,
// the operation-log row, list rows into their stored copies, and new
// dictionary entries made from document lines.

#include "client/data/dahelpers.h"
#include "client/foundation/session.h"
#include "client/saving/savefields.h"
#include "client/saving/saverun.h"
#include "client/model/documentkinds.h"
#include "client/model/savemodes.h"

#include <QSet>

namespace kt::saving {

using foundation::Session;

void SaveRun::stampTables()
{
    for (const SaveTable &t : tables) {
        if (!t.work || !t.work->active())
            continue;
        switch (t.mode) {
        case model::SaveMode::Master:
        case model::SaveMode::Companion:
        case model::SaveMode::Detail:
            stampDocumentRows(t);
            break;
        case model::SaveMode::OperationLog:
            stampOperationLog(t);
            break;
        case model::SaveMode::List:
        case model::SaveMode::ListDetail:
            // List tables reach their stored copies only when the working copy has pending
            // changes.
            if (t.work->changeCount() > 0)
                applyListToStored(t);
            break;
        default:
            break;
        }
    }
}

void SaveRun::stampDocumentRows(const SaveTable &t)
{
    // Puts the row in edit and writes the number, the enterprise (web sessions only), the order
    // type and the master date where those columns exist. It posts only if something changed and
    // cancels otherwise, so untouched rows add nothing to the change set.
    auto stamp = [&](TClientDataSet &row) {
        editRow(row);
        setIfPresent(row, w.sMaster_field, w.iOrder_number);
        if (Session.xb_web)
            setIfPresent(row, QStringLiteral("enterprise_number"), Session.enterprise_number);
        setIfPresent(row, QStringLiteral("order_type_number"), w.iOrder_type_number);
        if (masterDate.isValid())
            setIfPresent(row, QStringLiteral("order_date"), masterDate);
        if (row.modified())
            row.post();
        else
            row.cancel();
    };
    // Master and companion tables carry one row, so only their current row is stamped.
    if (t.mode != model::SaveMode::Detail) {
        if (!t.work->isEmpty())
            stamp(*t.work);
        return;
    }
    TClientDataSet rows;
    rows.cloneCursor(*t.work, true);
    int count = 0, first = 0;
    double total = 0;
    // A reference into the model's array, so the highest item number found here stays in the model
    // after this call.
    int &highestItem = w.aMax_item_number[size_t(t.number)];
    for (rows.first(); !rows.eof(); rows.next())
        highestItem = std::max(highestItem, intField(rows, QStringLiteral("item_number")));
    for (rows.first(); !rows.eof(); rows.next()) {
        // Lines are matched with their stored copies by item number, so
        // every line needs its own.
        if (hasField(rows, QStringLiteral("item_number")) && intField(rows, QStringLiteral("item_number")) <= 0) {
            rows.edit();
            rows.fieldByName(QStringLiteral("item_number"))->setValue(++highestItem);
            rows.post();
        }
        stamp(rows);
        // first is the item number of the first line in cursor order, read after that line got its
        // number.
        if (count++ == 0)
            first = intField(rows, QStringLiteral("item_number"));
        total += floatField(rows, QStringLiteral("total_value_er"));
    }
    TClientDataSet *m = master();
    // Only a detail table with mainItem 1 writes a summary on the master: the line count, the
    // first item number (only when there are lines) and the sum of total_value_er.
    if (t.mainItem == 1 && m && !m->isEmpty()) {
        editRow(*m);
        setIfPresent(*m, QStringLiteral("main_item_count"), count);
        if (count > 0)
            setIfPresent(*m, QStringLiteral("main_item_first_number"), first);
        setIfPresent(*m, QStringLiteral("main_item_value_er"), total);
        if (m->modified())
            m->post();
        else
            m->cancel();
    }
}

void SaveRun::stampOperationLog(const SaveTable &t)
{
    TClientDataSet &ds = *t.work;
    const size_t n = size_t(t.number);
    // The log row of this editing session is reused when its remembered item number is found.
    // Otherwise a row is appended with the next index and number, and that number is remembered,
    // so a repeated save edits the same row. settle resets it to 0 after a successful save that is
    // not a delete.
    if (w.iThis_time_operator_item_number > 0 && ds.locate(QStringLiteral("item_number"), w.iThis_time_operator_item_number)) {
        ds.edit();
    } else {
        ds.append();
        w.aMax_item_index[n] += 1;
        w.aMax_item_number[n] += 1;
        setIfPresent(ds, QStringLiteral("item_index"), w.aMax_item_index[n]);
        setIfPresent(ds, QStringLiteral("item_number"), w.aMax_item_number[n]);
        w.iThis_time_operator_item_number = w.aMax_item_number[n];
    }
    setIfPresent(ds, w.sMaster_field, w.iOrder_number);
    if (Session.xb_web)
        setIfPresent(ds, QStringLiteral("enterprise_number"), Session.enterprise_number);
    setIfPresent(ds, QStringLiteral("employee_number"), Session.employee_number);
    setIfPresent(ds, QStringLiteral("operate_datetime"), now);
    setIfPresent(ds, QStringLiteral("f_delete"), 0);
    setIfPresent(ds, QStringLiteral("employee_name"), Session.employee_name);
    int kind = 20;
    QString kindName = QStringLiteral("修改");
    // A new document is logged as created even when the verify or cancel flag is set, because that
    // branch is checked first.
    if (w.iDocStat == model::DocKind::New) {
        kind = 10;
        kindName = QStringLiteral("新建");
    } else if (bVerify) {
        kind = 30;
        kindName = QStringLiteral("审核");
        // Only a verification records the level it reached.
        setIfPresent(ds, QStringLiteral("verify_class_number"), newVerifyLevel);
    } else if (bCancel) {
        kind = 40;
        kindName = QStringLiteral("撤销审核");
    }
    setIfPresent(ds, QStringLiteral("operate_type_number"), kind);
    setIfPresent(ds, QStringLiteral("operate_type_name"), kindName);
    ds.post();
}

void SaveRun::applyListToStored(const SaveTable &t)
{
    if (!t.stored || !t.stored->active())
        return;
    const QString key = masterKeyName(t);
    const bool details = t.mode == model::SaveMode::ListDetail;
    TClientDataSet walk;
    walk.cloneCursor(*t.work, true);
    for (walk.first(); !walk.eof(); walk.next()) {
        const int flag = intField(walk, QStringLiteral("update_flag"));
        // Rows not flagged as removed, changed or added are left out.
        if (flag != model::UpdateFlag::Removed && flag != model::UpdateFlag::Changed && flag != model::UpdateFlag::Added)
            continue;
        bool found = false;
        // Removed and changed rows are matched in the stored copy by the master key, plus
        // item_number for list-detail tables; rows with no stored match are skipped.
        if (flag != model::UpdateFlag::Added) {
            found = details ? t.stored->locate(key + QStringLiteral(";item_number"),
                                               QVariantList{intField(walk, key), intField(walk, QStringLiteral("item_number"))})
                            : t.stored->locate(key, intField(walk, key));
            if (!found)
                continue;
        }
        if (flag == model::UpdateFlag::Removed) {
            t.stored->deleteRecord();
            continue;
        }
        if (flag == model::UpdateFlag::Changed)
            t.stored->edit();
        else
            t.stored->append();
        // Changed rows overwrite their matched stored row; added rows are appended; both get every
        // shared column copied.
        copyColumns(walk, *t.stored);
        t.stored->post();
    }
}

int SaveRun::buildDictionaryEntries(const SaveTable &t)
{
    const SaveTable *source = tableByNumber(t.ddSourceTable);
    // Nothing is built unless the source is an open detail table with pending changes.
    if (!source || source->mode != model::SaveMode::Detail || !source->work || !source->work->active() || source->work->changeCount() == 0 || !t.work)
        return 1;
    const QString link = t.ddMasterField;
    // The dictionary's key carries the name of the column that links to it.
    const QString dictKey = link;
    TClientDataSet &src = *source->work;
    if (!hasField(src, link))
        return 1;

    // Entries made while editing are made again from the lines as they are now.
    if (t.work->active() && !t.work->isEmpty()) {
        QSet<int> made;
        TClientDataSet entries;
        entries.cloneCursor(*t.work, true);
        for (entries.first(); !entries.eof(); entries.next())
            made.insert(intField(entries, dictKey));
        TClientDataSet rows;
        rows.cloneCursor(src, true);
        for (rows.first(); !rows.eof(); rows.next()) {
            if (made.contains(intField(rows, link))) {
                rows.edit();
                rows.fieldByName(link)->clear();
                rows.post();
            }
        }
        t.work->emptyDataSet();
    }

    QStringList linked;
    int toCreate = 0;
    TClientDataSet rows;
    rows.cloneCursor(src, true);
    // Linked lines go into an or-list of their keys; unlinked ones are counted as entries to
    // create.
    for (rows.first(); !rows.eof(); rows.next()) {
        if (intField(rows, link) > 0)
            linked << QStringLiteral(" a.") + link + QLatin1Char('=') + QString::number(intField(rows, link));
        else
            ++toCreate;
    }
    // Without updates of existing entries only the dictionary's shape is read.
    const QString list = t.ddModify > 0 && !linked.isEmpty() ? linked.join(QStringLiteral(" or ")) : QStringLiteral(" 1=0 ");
    if (data::GetData(*t.work, QStringLiteral(" select a.* from ") + t.name + QStringLiteral(" as a where ") + list) != 1)
        return stop();
    if (toCreate > 0) {
        // Reserves toCreate consecutive keys; first is the lowest, e.g. first 100 and toCreate 3
        // give 100, 101 and 102. A value below 1 stops the run.
        const int first = data::GetMaxNumber(Session.enterprise_number, t.name, dictKey, 0, toCreate);
        if (first < 1)
            return stop(QStringLiteral("无法保存,请稍后重试"));
        w.iItem_number = first;
    }

    TClientDataSet mapping;
    mapping.cloneCursor(w.cds_save_dd, true);
    // For each cds_save_dd row of this table, copies field_name into save_field_name. When
    // other_source_table_number is in range and that table is open, the value comes from that
    // table's current row instead of the line. Nulls stay null, and fields missing from the source
    // are skipped.
    auto copyMapped = [&](const TClientDataSet &line) {
        for (mapping.first(); !mapping.eof(); mapping.next()) {
            if (intField(mapping, QStringLiteral("table_number")) != t.number)
                continue;
            const int other = intField(mapping, QStringLiteral("other_source_table_number"));
            const TClientDataSet *from = &line;
            if (other >= 1 && other < w.iTable_count && w.aCds_Table[size_t(other)] && w.aCds_Table[size_t(other)]->active())
                from = w.aCds_Table[size_t(other)];
            const dataset::TField *value = from->findField(textField(mapping, QStringLiteral("field_name")).trimmed());
            if (value)
                setIfPresent(*t.work, textField(mapping, QStringLiteral("save_field_name")).trimmed(),
                             value->isNull() ? QVariant() : value->value());
        }
    };
    int made = 0;
    for (rows.first(); !rows.eof(); rows.next()) {
        if (intField(rows, link) > 0) {
            // A linked line updates its entry only when updates are allowed and the entry was
            // among the loaded rows.
            if (t.ddModify > 0 && t.work->locate(dictKey, intField(rows, link))) {
                t.work->edit();
                copyMapped(rows);
                t.work->post();
            }
            continue;
        }
        t.work->append();
        copyMapped(rows);
        // Keys follow the reserved block in line order, and each line gets its new key written
        // back so it links to its entry.
        const int key = w.iItem_number + made++;
        setIfPresent(*t.work, dictKey, key);
        if (Session.xb_web)
            setIfPresent(*t.work, QStringLiteral("enterprise_number"), Session.enterprise_number);
        t.work->post();
        rows.edit();
        rows.fieldByName(link)->setValue(key);
        rows.post();
    }
    return 1;
}

} // namespace kt::saving
