// Loading a document window: the rights before and after loading, one load
// query per table, the load formulas, settling the change logs, the caption
// and the verify lock, the scroll handlers and the change-monitor snapshot.

#include "client/document/ktorder.h"
#include "client/document/fieldvalues.h"
#include "client/data/dahelpers.h"
#include "client/foundation/messages.h"
#include "client/foundation/session.h"
#include "client/foundation/textutils.h"
#include "client/sessiondata/maindata.h"
#include "client/shell/mainwindow.h"

#include <QSet>

namespace kt::document {

using dataset::TClientDataSet;
using dataset::TField;
using foundation::Session;

namespace {

// The highest value of a column over all rows (0 when absent or empty), walked in a clone.
int highest(TClientDataSet &ds, const char *name)
{
    // A table that lacks the column seeds its maximum at 0, the same value an empty table gives.
    if (!hasField(ds, name))
        return 0;
    // The walk uses its own clone cursor, so the caller's table keeps its current row.
    TClientDataSet walker;
    walker.cloneCursor(ds, true);
    // Starting at 0 means negative values never win: a column holding only -3 and -1 gives 0.
    int top = 0;
    for (walker.first(); !walker.eof(); walker.next())
        top = std::max(top, walker.fieldByName(QLatin1String(name))->asInteger());
    return top;
}

} // namespace

// ------------------------------------------------------------ frame5

int TKTOrder::frame5_beforeLoadData()
{
    try {
        // The view right is enforced only when the permission row exists and f_purview is above 0.
        // An empty permission table lets every window load. If f_view is below 1, the window stops
        // before any query runs.
        if (!cds_order_pv.isEmpty() && intField(cds_order_pv, "f_purview") > 0 && intField(cds_order_pv, "f_view") < 1) {
            foundation::ShowMsg(QStringLiteral("没有查看权限"), m_caption);
            return -1;
        }
        // The type's before-load formula runs once, ahead of every table's filter formula. It can
        // therefore prepare values those formulas read.
        const QString before = textField(cds_order_type, "formula_before_load_data");
        if (!before.trimmed().isEmpty())
            makeFormula(before, false);
        // The table's row stays current while its formula runs (XSetSqlCondition edits it).
        for (cds_table.first(); !cds_table.eof(); cds_table.next()) {
            const QString filter = textField(cds_table, "filter_formula");
            if (!filter.trimmed().isEmpty())
                makeFormula(filter, false);
        }
        // 1 lets loading go on; -1 stops it, both on a refused right and on any exception.
        return 1;
    } catch (const std::exception &e) {
        logError(QStringLiteral("frame5_beforeLoadData ") + QString::fromUtf8(e.what()));
        return -1;
    }
}

// ------------------------------------------------------------ frame6

QString TKTOrder::loadQuery(int table, int mode, int docKind, QString *generated)
{
    Q_UNUSED(table);
    // The caller treats a non-empty result as a query built here that it should keep. Clearing it
    // first means only the mode-5 path below can leave it set.
    generated->clear();
    QString s = textField(cds_table, "select_sql");
    const QString t = textField(cds_table, "table_name");
    const QString mf = sMaster_field;
    const QString n = QString::number(iOrder_number);
    const QString marker = QStringLiteral("[search_condition]");
    // Save modes 1, 2, 3 and 8 are the document's own tables and get narrowed to this document.
    // Every other mode loads its whole query.
    const bool documentTable = mode == 1 || mode == 2 || mode == 3 || mode == 8;
    // The marker is matched ignoring case. Each branch replaces it with the condition that branch
    // chooses, or with nothing.
    auto replace = [&](const QString &with) { return foundation::ReplaceAllIgnoreCase(s, marker, with); };

    // For a new document, the document tables come back with their columns but no rows. For
    // example, "… where x [search_condition]" becomes "… where x and 1=0".
    if (docKind == 1) {
        if (!s.trimmed().isEmpty())
            return replace(documentTable ? QStringLiteral(" and 1=0") : QString());
        return documentTable ? QStringLiteral(" select * from ") + t + QStringLiteral(" where 1=0") : QStringLiteral(" select * from ") + t;
    }
    // For an existing document, custom SQL is narrowed through alias a, while a bare table query
    // uses the field unqualified. With master field order_id and order number 57, the marker
    // becomes " and a.order_id=57".
    if (docKind == 2) {
        if (!s.trimmed().isEmpty())
            return replace(documentTable ? QStringLiteral(" and a.") + mf + QLatin1Char('=') + n : QString());
        return documentTable ? QStringLiteral(" select * from ") + t + QStringLiteral(" where ") + mf + QLatin1Char('=') + n
                             : QStringLiteral(" select * from ") + t;
    }
    // Query windows.
    if (mode == 5) {
        // The generated query keeps the marker, and the loop stores it in select_sql. Later
        // searches of this window can then fill the marker in.
        if (s.trimmed().isEmpty()) {
            // Generated once and kept in the table row for the session.
            s = QStringLiteral(" select a.*,0 as update_flag,") + mf + QStringLiteral(" as update_index ") + QStringLiteral(" from ") + t
                + QStringLiteral(" as a where 1=1 [search_condition]");
            *generated = s;
        }
        // For this load the marker is simply dropped, so a mode-5 list starts unfiltered.
        return replace(QString());
    }
    // A mode-6 query without custom SQL names the master field master_update_index instead of
    // update_index.
    if (mode == 6) {
        if (!s.trimmed().isEmpty())
            return replace(QString());
        return QStringLiteral(" select a.*,0 as update_flag,") + mf + QStringLiteral(" as master_update_index") + QStringLiteral(" from ") + t
               + QStringLiteral(" as a where 1=1 ");
    }
    // Other query-window tables without custom SQL load the whole table.
    if (s.trimmed().isEmpty())
        return QStringLiteral(" select * from ") + t + QStringLiteral(" where 1=1 ");
    // The own-documents condition.
    QString condition;
    // The own-sales condition wins when both flags are set on the table row.
    if (intField(cds_table, "f_sales_list_self") >= 1)
        condition = Session.list_view_self_sales_sql;
    else if (intField(cds_table, "f_purview_list_self") >= 1)
        condition = Session.list_view_self_sql;
    // The session conditions are written against alias head. In a query that has no "as head",
    // they are rewritten to alias a.
    if (!condition.isEmpty() && !s.contains(QStringLiteral("as head")))
        condition.replace(QStringLiteral("head."), QStringLiteral("a."));
    return replace(condition);
}

void TKTOrder::installScrollHandlers(int table, TClientDataSet &ds)
{
    Q_UNUSED(table);
    // Any handlers the table already had are replaced by these two.
    ds.beforeScroll = [this](TClientDataSet &d) { frame7_table_BeforeScroll(d); };
    ds.afterScroll = [this](TClientDataSet &d) { frame8_table_AfterScroll(d); };
}

void TKTOrder::seedMaxima(int t, TClientDataSet &ds)
{
    // All three counters start from the loaded rows. New rows can then number on from the highest
    // value already present.
    aMax_item_number[size_t(t)] = highest(ds, "item_number");
    aMax_item_index[size_t(t)] = highest(ds, "item_index");
    aMax_update_index[size_t(t)] = highest(ds, "update_index");
}

int TKTOrder::frame6_loadData(int i_doc_type)
{
    // step names the phase reached, so that a logged failure says where loading stopped.
    QString step = QStringLiteral("1");
    try {
        sMaster_field = textField(cds_order_type, "master_field_name");
        // A new document has no number yet. loadQuery then builds its document filters with -1.
        if (iDocStat == 1)
            iOrder_number = -1;
        bDelete = false;
        iCurrent_script_table = 0;
        // The clone table is unfiltered, so step 5 walks every table row.
        cds_clone_table.setFiltered(false);
        cds_clone_table.setFilter(QString());

        // Tables in table-number order.
        cds_table.setIndexFieldNames(QStringLiteral("table_number"));
        for (cds_table.first(); !cds_table.eof(); cds_table.next()) {
            const int t = intField(cds_table, "table_number");
            const int m = intField(cds_table, "table_save_mode_number");
            step = QStringLiteral("2 table %1").arg(t);
            // Table numbers outside the per-table arrays are skipped before any array is touched.
            if (t < 0 || t >= iTable_count)
                continue;
            // Every in-range table's counters are reset before loading. A table that ends up
            // inactive keeps 0.
            aMax_item_number[size_t(t)] = aMax_item_index[size_t(t)] = aMax_update_index[size_t(t)] = 0;
            if (m == 1)
                iMaster_table = t;
            if (m == 8)
                iOperate_table_number = t;
            dataset::TDataSource *source = aDs_Table[size_t(t)].get();
            if (intField(cds_table, "f_not_load_data") < 1) {
                // The source stays detached until step 5 attaches it again, and only for tables
                // that are active and loaded.
                source->setDataSet(nullptr);
                const int cloneOf = intField(cds_table, "clone_table_number");
                const QString parentTable = textField(cds_table, "clone_parent_table_name").trimmed();
                // Because tables run in number order, a clone only gets data when its source is
                // already active. Usually that means a lower-numbered table. Otherwise the clone
                // is left as it was.
                if (cloneOf >= 1) {
                    if (cloneOf < iTable_count && aCds_Table[size_t(cloneOf)] && aCds_Table[size_t(cloneOf)]->active())
                        aCds_Table[size_t(t)]->cloneCursor(*aCds_Table[size_t(cloneOf)], true);
                } else if (!parentTable.isEmpty()) {
                    // A table named in the parent form is shared by pointer. When there is no
                    // parent or no such table, the slot becomes null and the table is skipped
                    // below.
                    TKTOrder *parent = fParent_form.data();
                    const int pt = parent ? parent->findTableByName(parentTable) : -1;
                    aCds_Table[size_t(t)] = pt >= 0 ? parent->aCds_Table[size_t(pt)] : nullptr;
                } else if (m != 7) {
                    // Mode 7 tables are never queried here; they keep whatever dataset they hold.
                    QString generated;
                    const QString sql = loadQuery(t, m, i_doc_type, &generated);
                    if (!generated.isEmpty()) {
                        // Kept in the table row for the searches of this window.
                        cds_table.edit();
                        cds_table.fieldByName(QStringLiteral("select_sql"))->setValue(generated);
                        cds_table.post();
                    }
                    // Any result other than 1 throws. The whole load then ends with -1, and the
                    // log names the table through step.
                    if (data::GetData(*aCds_Table[size_t(t)], sql) != 1)
                        throw std::runtime_error(QStringLiteral("load query of table %1 failed").arg(t).toStdString());
                }
            }
            TClientDataSet *ds = aCds_Table[size_t(t)];
            // Tables left null or inactive by the paths above get none of the per-window handling
            // below.
            if (!ds || !ds->active())
                continue;

            // What each kind of window does with its loaded tables.
            if (i_doc_type == 1 && m == 1) {
                // A new document's master table gets exactly one appended row. That row carries
                // the type, f_delete 0, and -1 in the master field. The enterprise is filled in
                // only for web sessions.
                ds->append();
                if (TField *f = ds->findField(QStringLiteral("order_type_number")))
                    f->setValue(iOrder_type_number);
                if (TField *f = ds->findField(QStringLiteral("f_delete")))
                    f->setValue(0);
                if (TField *f = ds->findField(sMaster_field))
                    f->setValue(-1);
                if (Session.xb_web)
                    if (TField *f = ds->findField(QStringLiteral("enterprise_number")))
                        f->setValue(Session.enterprise_number);
                ds->post();
            } else if (i_doc_type == 2 && m == 1 && ds->isEmpty()) {
                // An existing document whose master query returned nothing stops the window with
                // -1.
                foundation::ShowMsg(QStringLiteral("该记录不存在"), m_caption);
                return -1;
            } else if (i_doc_type == 2 && (m == 3 || m == 8)) {
                // The unit check reads only the row the load left current. The unit_conv column is
                // shown when that row's unit or price unit differs from its order unit.
                if (m == 3 && hasField(*ds, "unit_conv") && hasField(*ds, "price_unit_number") && hasField(*ds, "order_unit_number")
                    && hasField(*ds, "unit_number")) {
                    const int order = intField(*ds, "order_unit_number");
                    if (intField(*ds, "unit_number") != order || intField(*ds, "price_unit_number") != order)
                        showColumnOf(t, QStringLiteral("unit_conv"));
                }
                // Only the item counters are seeded here. The update counter stays at the 0 set
                // above.
                aMax_item_number[size_t(t)] = highest(*ds, "item_number");
                aMax_item_index[size_t(t)] = highest(*ds, "item_index");
                ds->first();
            } else if (i_doc_type == 3 && (m == 4 || m == 5)) {
                seedMaxima(t, *ds);
                if (m == 5) {
                    // A mode-5 table becomes the master list. Rows with a negative update_flag are
                    // hidden. iStart_Update_index records the highest update index present at load
                    // time.
                    iMaster_list_table_number = t;
                    ds->setFilter(QStringLiteral("(update_flag>=0 or update_flag is null)"));
                    ds->setFiltered(true);
                    iStart_Update_index = aMax_update_index[size_t(t)];
                    // Scroll-edit formulas for this table run once, with the just-loaded rows
                    // current.
                    scroll_EditChanged(t);
                }
                ds->first();
            } else if (i_doc_type == 3 && m == 6) {
                // A mode-6 list numbers its new rows from the server's counter.
                const int next = data::GetMaxNumber(Session.enterprise_number, textField(cds_table, "table_name"), QStringLiteral("item_number"), 0, 1);
                // The server's next number seeds all three counters. A negative answer becomes 0.
                aMax_item_number[size_t(t)] = aMax_item_index[size_t(t)] = aMax_update_index[size_t(t)] = std::max(0, next);
            }

            // Tables with an after-scroll formula get the frame7 and frame8 handlers. The formula
            // runs once for the first row now, rather than waiting for the user's first scroll.
            const QString afterScroll = textField(cds_table, "after_scroll_formula");
            if (!afterScroll.trimmed().isEmpty()) {
                if (!ds->isEmpty())
                    ds->first();
                installScrollHandlers(t, *ds);
                openGate();
                frame8_table_AfterScroll(*ds);
                clearGate();
            }
        }
        // Clearing the index puts cds_table back in its natural order, the order later walks over
        // it expect.
        cds_table.setIndexFieldNames(QString());

        step = QStringLiteral("3");
        // The rights checked after loading need the loaded master row, which is why they run here
        // and not in frame5.
        if (!cds_order_pv.isEmpty() && intField(cds_order_pv, "f_purview") > 0) {
            // With view-self set, an existing document opens only if its operator is the current
            // employee, or shares the view list with the current user.
            if (i_doc_type == 2 && intField(cds_order_pv, "f_view_self") > 0 && iMaster_table > 0 && aCds_Table[size_t(iMaster_table)]) {
                const int op = intField(*aCds_Table[size_t(iMaster_table)], "operator_number");
                bool shared = op == Session.employee_number;
                if (!shared && sessiondata::MainDataSets) {
                    TClientDataSet share;
                    share.cloneCursor(sessiondata::MainDataSets->cds_main_share, true);
                    // The loop stops at the first sharing row that grants the view list.
                    for (share.first(); !share.eof() && !shared; share.next())
                        shared = intField(share, "share_employee_number") == op && intField(share, "f_share_view_list") > 0;
                }
                if (!shared) {
                    foundation::ShowMsg(QStringLiteral("没有查看权限"), m_caption);
                    return -1;
                }
            }
            // A new document needs the new right. Its master row is already appended by the time
            // this check refuses the window.
            if (i_doc_type == 1 && intField(cds_order_pv, "f_new") < 1) {
                foundation::ShowMsg(QStringLiteral("没有新增权限"), m_caption);
                return -1;
            }
        }

        step = QStringLiteral("4");
        // The after-load formula runs only once the rights have passed, and before the change logs
        // are settled.
        const QString afterLoad = textField(cds_order_type, "formula_after_load_data");
        if (!afterLoad.trimmed().isEmpty())
            makeFormula(afterLoad, false);

        step = QStringLiteral("5");
        // The master table is worked out again from the clone table, the one later code reads.
        iMaster_table = 0;
        for (cds_clone_table.first(); !cds_clone_table.eof(); cds_clone_table.next()) {
            const int t = intField(cds_clone_table, "table_number");
            if (t < 0 || t >= iTable_count)
                continue;
            if (intField(cds_clone_table, "table_save_mode_number") == 1)
                iMaster_table = t;
            TClientDataSet *ds = aCds_Table[size_t(t)];
            if (intField(cds_clone_table, "f_not_load_data") >= 1 || !ds || !ds->active())
                continue;
            // Rows added by the load formulas are posted, and the loaded state counts as unchanged.
            if (!ds->isEmpty())
                ds->post();
            // Here the table is attached to its data source again, after every load formula has
            // run.
            aDs_Table[size_t(t)]->setDataSet(ds);
            // Tables flagged f_scroll_cannot_edit swap to the edit handlers. This replaces any
            // after-scroll handlers installed in step 2.
            if (intField(cds_clone_table, "f_scroll_cannot_edit") > 0) {
                ds->beforeScroll = [this](TClientDataSet &d) { table_EditBeforeScroll(d); };
                ds->afterScroll = [this](TClientDataSet &d) { table_EditAfterScroll(d); };
            }
            if (ds->changeCount() > 0)
                ds->mergeChangeLog();
        }

        step = QStringLiteral("6");
        // The caption and verify lock are set after step 5, so they see the final master table.
        frame10_init_doc_stat();
        const QString afterMake = textField(cds_order_type, "formula_after_make_frame");
        if (!afterMake.trimmed().isEmpty())
            makeFormula(afterMake, false);

        // Values set by the load formulas leave the window unchanged, so closing right away asks
        // nothing.
        bDirty = false;
        bNext = false;
        // Only non-modal windows with a positive tag are marked in the main window, and only when
        // the type asks for receipt messages.
        if (!bShow_Modal && shell::MainFrmOne && m_tag > 0) {
            const int message = intField(cds_order_type, "f_receipt_message");
            const int loginout = intField(cds_order_type, "f_receipt_message_loginout");
            if (message >= 1 || loginout >= 1)
                shell::MainFrmOne->MarkPage(m_tag, iMessage_Talking_Employee_Number, iOrder_type_number, loginout, message);
        }
        return 1;
    } catch (const std::exception &e) {
        logError(QStringLiteral("frame6_loadData post:") + step + QStringLiteral("    ") + QString::fromUtf8(e.what()));
        return -1;
    }
}

// ------------------------------------------------------------ scrolling

void TKTOrder::frame7_table_BeforeScroll(TClientDataSet &)
{
    // The flags stay as they are: the after-scroll handler decides.
}

void TKTOrder::frame8_table_AfterScroll(TClientDataSet &ds)
{
    // The formula runs only when both edit flags are set and the table has rows. Otherwise the
    // scroll does nothing.
    if (!bOrderStartScroll || !bOrderEditValueChanged || ds.isEmpty())
        return;
    // The gate is closed while the formula runs and opened again after it.
    clearGate();
    TClientDataSet tables;
    tables.cloneCursor(cds_table, true);
    // The table number comes from the dataset's tag. std::abs makes a negative tag find the same
    // table row.
    if (tables.locate(QStringLiteral("table_number"), std::abs(ds.tag))) {
        const QString formula = tables.fieldByName(QStringLiteral("after_scroll_formula"))->asString();
        if (!formula.trimmed().isEmpty())
            makeFormula(formula, false);
    }
    openGate();
}

void TKTOrder::table_EditBeforeScroll(TClientDataSet &)
{
    // The flags are saved before the scroll and the gate is closed. table_EditAfterScroll puts the
    // saved flags back, so scrolling such a table leaves both flags as they were.
    bOrderEditValueChanged_beforeScroll = bOrderEditValueChanged;
    bOrderStartScroll_beforeScroll = bOrderStartScroll;
    clearGate();
}

void TKTOrder::table_EditAfterScroll(TClientDataSet &)
{
    bOrderEditValueChanged = bOrderEditValueChanged_beforeScroll;
    bOrderStartScroll = bOrderStartScroll_beforeScroll;
}

int TKTOrder::scroll_EditChanged(int i_table)
{
    // With no scroll-edit rows loaded, there is nothing to run and the result is still 1.
    if (!cds_edit_scroll.active() || cds_edit_scroll.isEmpty())
        return 1;
    cds_edit_scroll.setFilter(QStringLiteral(" table_number=") + QString::number(i_table));
    cds_edit_scroll.setFiltered(true);
    for (cds_edit_scroll.first(); !cds_edit_scroll.eof(); cds_edit_scroll.next()) {
        const int component = cds_edit_scroll.fieldByName(QStringLiteral("component_number"))->asInteger();
        // The walk stops at the first component that cannot be found, skipping the rows after it.
        if (!locateComponent(component))
            break;
        const QString formula = cds_clone_component.fieldByName(QStringLiteral("variable_formula"))->asString();
        if (!formula.trimmed().isEmpty()) {
            // The current component number is set before its formula runs, for the formula to
            // read.
            iCurrentComponentNumber = component;
            makeFormula(formula, true);
        }
    }
    // The filter is removed, so other callers see every scroll-edit row again.
    cds_edit_scroll.setFiltered(false);
    cds_edit_scroll.setFilter(QString());
    return 1;
}

// ------------------------------------------------------------ frame9 … frame12

void TKTOrder::frame9_table_initData()
{
    // The gate stays closed for the whole step and is opened even after a logged error, since the
    // catch does not rethrow.
    clearGate();
    try {
        TClientDataSet components;
        components.cloneCursor(cds_component, true);
        // Only components with a non-empty init rule take part.
        components.setFilter(QStringLiteral("init_data_str<>''"));
        components.setFiltered(true);
        if (!components.isEmpty()) {
            components.first();
            // The target table comes from the first such component alone. Every rule's field is
            // then looked up in that one table.
            const int t = components.fieldByName(QStringLiteral("table_number"))->asInteger();
            TClientDataSet tables;
            tables.cloneCursor(cds_table, true);
            // Rules apply only to an active master or mode-2 table. Table 0 and unknown tables are
            // passed over.
            const bool usable = t > 0 && t < iTable_count && aCds_Table[size_t(t)] && aCds_Table[size_t(t)]->active()
                                && tables.locate(QStringLiteral("table_number"), t)
                                && (intField(tables, "table_save_mode_number") == 1 || intField(tables, "table_save_mode_number") == 2);
            if (usable) {
                TClientDataSet &ds = *aCds_Table[size_t(t)];
                // The date is fetched from the server once and used for every rule.
                const QDateTime today = data::GetDate(0);
                ds.edit();
                for (components.first(); !components.eof(); components.next()) {
                    const QString rule = components.fieldByName(QStringLiteral("init_data_str"))->asString();
                    TField *f = ds.findField(components.fieldByName(QStringLiteral("field_name"))->asString());
                    if (!f)
                        continue;
                    // The two markers are tested independently. A rule holding both is set to the
                    // date and then cleared, so it ends empty.
                    if (rule.contains(QStringLiteral("当天")))
                        f->setValue(today);
                    if (rule.contains(QStringLiteral("空")))
                        f->clear();
                }
                // The change log is merged, so the initial values count as loaded rather than as
                // user edits.
                ds.post();
                ds.mergeChangeLog();
            }
        }
    } catch (const std::exception &e) {
        logError(QStringLiteral("frame9_table_initData ") + QString::fromUtf8(e.what()));
    }
    openGate();
}

void TKTOrder::frame10_init_doc_stat()
{
    QString step = QStringLiteral("1");
    try {
        const QString name = textField(cds_order_type, "order_type_name");
        // An out-of-range master number gives no master. The caption then falls back to the plain
        // type name.
        TClientDataSet *master = iMaster_table > 0 && iMaster_table < iTable_count ? aCds_Table[size_t(iMaster_table)] : nullptr;
        const bool hasMaster = master && master->active() && !master->isEmpty();
        const bool mayVerify = !cds_order_pv.isEmpty() && intField(cds_order_pv, "f_verify") >= 1;
        // Without the verify right the caption shows only the new marker, or the master's caption
        // field, and no lock is applied.
        if (!mayVerify) {
            QString suffix;
            if (iDocStat == 1) {
                suffix = QStringLiteral("【新建】");
            } else if (iDocStat == 2) {
                const QString field = textField(cds_order_type, "caption_field_name").trimmed();
                if (!field.isEmpty() && hasMaster && master->findField(field))
                    suffix = QStringLiteral("【") + master->fieldByName(field)->asString() + QStringLiteral("】");
            }
            setWindowCaption(name + suffix);
        } else if (hasMaster) {
            // The caption tells how far the document is verified; the lock needs the master row.
            iOld_verify_class_number = intField(*master, "verify_class_number");
            QString suffix;
            // Trace: f_verify 0 with class 2 gives partly verified; f_verify 1 gives verified;
            // f_verify 0 with class 0 gives new or unverified, depending on iDocStat.
            if (intField(*master, "f_verify") < 1 && iOld_verify_class_number > 0)
                suffix = QStringLiteral("【部分审核】");
            else if (intField(*master, "f_verify") >= 1)
                suffix = QStringLiteral("【已审核】");
            else
                suffix = iDocStat == 1 ? QStringLiteral("【新建】") : QStringLiteral("【未审核】");
            setWindowCaption(name + suffix);

            step = QStringLiteral("2");
            // The lock applies once any verify class is set, unless the user may modify after
            // verify.
            const bool locked = intField(cds_order_pv, "f_modify_after_verify") < 1 && iOld_verify_class_number > 0;
            applyVerifyLock(locked);
        } else {
            setWindowCaption(name);
        }
        step = QStringLiteral("3");
        setButtonsByState();
    } catch (const std::exception &e) {
        logError(QStringLiteral("frame10_init_doc_stat  ") + step + QStringLiteral("   ") + QString::fromUtf8(e.what()));
    }
}

void TKTOrder::frame11_component_old_editbutton()
{
    // Snapshots are taken only when the monitor right is on.
    if (cds_order_pv.isEmpty() || intField(cds_order_pv, "f_monitor") <= 0)
        return;
    clearGate();
    try {
        TClientDataSet components;
        components.cloneCursor(cds_component, true);
        for (components.first(); !components.eof(); components.next()) {
            const int type = intField(components, "component_type_number");
            const int number = intField(components, "component_number");
            if (number <= 0 || number >= int(aCom.size()))
                continue;
            const int t = intField(components, "table_number");
            if (t <= 0 || t >= iTable_count || !aCds_Table[size_t(t)] || !aCds_Table[size_t(t)]->active())
                continue;
            TClientDataSet &ds = *aCds_Table[size_t(t)];
            const QString key = textField(components, "field_name");
            const QString shown = textField(components, "editbutton_field_name");
            // Type 30 keeps the shown field of the table's current row.
            if (type == 30) {
                const dataset::TField *f = ds.findField(shown);
                aCom[size_t(number)].old_editbutton_value = f ? f->asString() : QString();
            } else if (type == 48 || type == 39) {
                QString snapshot;
                TClientDataSet rows;
                rows.cloneCursor(ds, true);
                const dataset::TField *keyField = rows.findField(key);
                const dataset::TField *shownField = rows.findField(shown);
                for (rows.first(); !rows.eof(); rows.next()) {
                    const QString k = keyField ? keyField->asString() : QString();
                    snapshot += QStringLiteral("vorn_key_field_start") + k + (shownField ? shownField->asString() : QString())
                                + QStringLiteral("vorn_key_field_end") + k;
                }
                aCom[size_t(number)].old_editbutton_value = snapshot;
            }
        }
    } catch (const std::exception &e) {
        logError(QStringLiteral("frame11_component_old_editbutton ") + QString::fromUtf8(e.what()));
    }
    openGate();
}

void TKTOrder::frame12_set_first_focus()
{
    // Focus is set only when a first-focus component was named.
    if (!sFirstFocusComName.isEmpty())
        setControlPropertyByName(sFirstFocusComName, QStringLiteral("setfocus"), true);
}

QString TKTOrder::initFilterCaption()
{
    try {
        QString caption;
        TClientDataSet components;
        components.cloneCursor(cds_component, true);
        for (components.first(); !components.eof(); components.next()) {
            const int type = intField(components, "component_type_number");
            // Only component types 25 to 33 and 53 can contribute to the filter caption.
            if (!((type >= 25 && type <= 33) || type == 53))
                continue;
            const int t = intField(components, "table_number");
            if (t <= 0 || t >= iTable_count || !aCds_Table[size_t(t)] || !aCds_Table[size_t(t)]->active())
                continue;
            TClientDataSet &ds = *aCds_Table[size_t(t)];
            const dataset::TField *f = ds.findField(textField(components, "field_name"));
            const QString value = f ? f->asString().trimmed() : QString();
            // Fields with an empty or blank value add nothing, which is why f is known to be
            // present in the branches below.
            if (value.isEmpty())
                continue;
            const QString label = textField(components, "caption_name");
            if (type == 30) {
                const dataset::TField *shown = ds.findField(textField(components, "editbutton_field_name"));
                caption += QStringLiteral(" [") + label + QLatin1Char(':') + (shown ? shown->asString() : QString()) + QLatin1Char(']');
            } else if (type == 32) {
                // For type 32, the value is shown through the lookup table's value field. When the
                // lookup table or key is missing, the label appears with an empty value.
                QString display;
                const int lookup = intField(components, "lookup_table_number");
                if (lookup > 0 && lookup < iTable_count && aCds_Table[size_t(lookup)] && aCds_Table[size_t(lookup)]->active()) {
                    TClientDataSet list;
                    list.cloneCursor(*aCds_Table[size_t(lookup)], true);
                    if (list.locate(textField(components, "key_field_name"), f->value()))
                        if (const dataset::TField *v = list.findField(textField(components, "value_field_name")))
                            display = v->asString();
                }
                caption += QStringLiteral(" [") + label + QLatin1Char(':') + display + QLatin1Char(']');
            } else if (intField(components, "data_type_number") == 3) {
                if (f->asFloat() > 0)
                    caption += QStringLiteral(" [") + label + QLatin1Char(']');
            } else {
                // Anything else adds the trimmed value, as in " [Code:A12]".
                caption += QStringLiteral(" [") + label + QLatin1Char(':') + value + QLatin1Char(']');
            }
        }
        return caption;
    } catch (const std::exception &e) {
        logError(QStringLiteral("initFilterCaption ") + QString::fromUtf8(e.what()));
        // On an error the caption is empty, never partly built.
        return {};
    }
}

} // namespace kt::document
