// Loading a document: the type's rows copied out of the metadata set, the
// datasets and variables made from them, the rights before and after
// loading, one load query per table, the load formulas and settling the
// change logs.

#include "client/data/dahelpers.h"
#include "client/foundation/messages.h"
#include "client/foundation/session.h"
#include "client/foundation/textutils.h"
#include "client/model/componenttypes.h"
#include "client/model/documentkinds.h"
#include "client/model/documentmodel.h"
#include "client/model/fieldvalues.h"
#include "client/model/metadatacopy.h"
#include "client/model/savemodes.h"
#include "client/model/scriptflags.h"
#include "client/sessiondata/ktdm.h"
#include "client/sessiondata/maindata.h"

namespace kt::model {

using dataset::TClientDataSet;
using dataset::TField;
using foundation::Session;

namespace {

// The highest value of a column over all rows (0 when absent or empty), walked in a clone.
int highest(TClientDataSet &ds, const char *name)
{
    // Returns 0 when the column is missing, when there are no rows, or when every value is 0 or
    // lower. For example, item_number 3, 7, 2 gives 7.
    if (!hasField(ds, name))
        return 0;
    TClientDataSet walker;
    // The walk uses a cloned cursor, so the current row of ds stays where it was.
    walker.cloneCursor(ds, true);
    int top = 0;
    for (walker.first(); !walker.eof(); walker.next())
        top = std::max(top, walker.fieldByName(QLatin1String(name))->asInteger());
    return top;
}

} // namespace

// ------------------------------------------------------------ frame1, frame2

int DocumentModel::frame1_initData()
{
    // step records how far the method got; the catch writes it into the error log.
    int step = 1;
    try {
        const QString byType = QStringLiteral("order_type_number=") + QString::number(iOrder_type_number);
        // The pv and verify rows are refreshed and copied only when the main datasets exist;
        // otherwise those sets keep what they held.
        if (sessiondata::MainDataSets) {
            sessiondata::MainDataSets->ReloadPV();
            copyRows(sessiondata::MainDataSets->cds_main_pv, cds_order_pv, byType);
            copyRows(sessiondata::MainDataSets->cds_main_verify, cds_verify, byType);
        }
        step = 2;
        if (bFrmCache) {
            // Metadata kept from an earlier use; only the load queries start afresh.
            for (cds_table.first(); !cds_table.eof(); cds_table.next()) {
                cds_table.edit();
                // frame6_loadData may store a generated list query in select_sql. Restoring it
                // from old_select_sql lets the next load build from the stored text again.
                cds_table.fieldByName(QStringLiteral("select_sql"))->setValue(cds_table.fieldByName(QStringLiteral("old_select_sql"))->value());
                cds_table.post();
            }
        } else {
            step = 3;
            // This throw is caught below, so the method returns -1 and logs step 3.
            if (!sessiondata::KTDM)
                throw std::runtime_error("the metadata set is not loaded");
            sessiondata::TKTDM &dm = *sessiondata::KTDM;
            copyRows(dm.kt_order_type, cds_order_type, byType);
            copyRows(dm.kt_table, cds_table, byType);
            copyRows(dm.kt_component, cds_component, byType);
            copyRows(dm.kt_backfill, cds_backfill, byType);
            copyRows(dm.kt_var, cds_var, byType);
            // The icon set is cloned whole; it is not narrowed to this document type.
            cds_icon.cloneCursor(dm.kt_icon, true);
            copyRows(dm.kt_save_dd, cds_save_dd, byType);
            copyRows(dm.kt_delete_check, cds_delete_check, byType);
            // These clone cursors let later walks (step 5 of frame6_loadData) read the table and
            // component rows without moving cds_table or cds_component.
            cds_clone_table.cloneCursor(cds_table, true);
            cds_clone_component.cloneCursor(cds_component, true);
            if (cds_order_type.isEmpty())
                throw std::runtime_error(QStringLiteral("document type %1 is not in the metadata").arg(iOrder_type_number).toStdString());
            step = 4;
            setCaption(orderTypeText("order_type_name"));
        }
        step = 5;
        // Returns 1 on success and -1 after logging any exception.
        m_view->typeCopied();
        return 1;
    } catch (const std::exception &e) {
        logError(QStringLiteral("frame1_initData error_pos:%1  %2").arg(step).arg(QString::fromUtf8(e.what())));
        return -1;
    }
}

int DocumentModel::frame2_makeDataSet()
{
    // A cached form keeps the datasets, variables and script slots built on its first use.
    if (bFrmCache)
        return 1;
    try {
        aForm_Var.clear();
        for (cds_var.first(); !cds_var.eof(); cds_var.next())
            aForm_Var.push_back({textField(cds_var, "var_name"), QVariant(), intField(cds_var, "data_type_number")});
        iForm_Var_Count = int(aForm_Var.size());

        int top = 0;
        for (cds_table.first(); !cds_table.eof(); cds_table.next())
            top = std::max(top, intField(cds_table, "table_number"));
        // Arrays are indexed directly by table number, so the count is the highest number plus
        // one. For example, tables 0, 1 and 4 give 5 slots, with slots 2 and 3 left empty.
        iTable_count = top + 1;
        // Marks where addCopiedTable starts appending tables borrowed from other sources.
        m_ownTableCount = iTable_count;
        const size_t n = size_t(iTable_count);
        aCds_Table.assign(n, nullptr);
        aDs_Table.clear();
        aDs_Table.resize(n);
        aCds_Save.clear();
        aCds_Save.resize(n);
        m_ownedTables.clear();
        m_ownedTables.resize(n);
        sTable = QStringList(iTable_count, QString());
        aMax_item_number.assign(n, 0);
        aMax_item_index.assign(n, 0);
        aMax_update_index.assign(n, 0);

        for (cds_table.first(); !cds_table.eof(); cds_table.next()) {
            const int t = intField(cds_table, "table_number");
            // A negative table number cannot index the arrays, so its row gets no dataset.
            if (t < 0)
                continue;
            // A table borrowed from the parent document gets no dataset of its own;
            // frame6_loadData points its slot at the parent's dataset. When several rows do this,
            // iLink_parent_table_number keeps the last one.
            if (!textField(cds_table, "clone_parent_table_name").trimmed().isEmpty()) {
                iLink_parent_table_number = t;
            } else {
                m_ownedTables[size_t(t)] = std::make_unique<TClientDataSet>();
                aCds_Table[size_t(t)] = m_ownedTables[size_t(t)].get();
                aCds_Table[size_t(t)]->tag = t;
                aCds_Table[size_t(t)]->name = textField(cds_table, "table_formula_name");
            }
            // Every table gets a data source; it is attached to its dataset in step 5 of
            // frame6_loadData.
            aDs_Table[size_t(t)] = std::make_unique<dataset::TDataSource>();
            sTable[t] = textField(cds_table, "table_formula_name");
            // A save set is made only for save modes above SaveMode::ReadOnly.
            if (intField(cds_table, "table_save_mode_number") > SaveMode::ReadOnly) {
                aCds_Save[size_t(t)] = std::make_unique<TClientDataSet>();
                aCds_Save[size_t(t)]->tag = t;
            }
        }

        inheritContainerTables();

        // Each component marked for compiling gets the next script slot and is marked not
        // compiled. Three such rows get slots 0, 1 and 2, and i_script_count becomes 3.
        int slot = 0;
        for (cds_component.first(); !cds_component.eof(); cds_component.next()) {
            if (intField(cds_component, "f_formula_compile") <= 0)
                continue;
            cds_component.edit();
            cds_component.fieldByName(QStringLiteral("script_array_index"))->setValue(slot++);
            cds_component.fieldByName(QStringLiteral("f_compiled"))->setValue(0);
            cds_component.post();
        }
        // The numbering is merged into the data, so it does not count as a change of
        // cds_component.
        cds_component.mergeChangeLog();
        i_script_count = slot;
        return 1;
    } catch (const std::exception &e) {
        logError(QStringLiteral("frame2_MakeDataSet ") + QString::fromUtf8(e.what()));
        return -1;
    }
}

// A column or row shows the table of its container, whatever its own row
// says: the rows are given their container's table and save mode, so that the
// checks of a save find the components of a table by its number.
void DocumentModel::inheritContainerTables()
{
    struct Bound {
        int type = 0, table = 0, mode = 0;
    };
    // Keyed by component number, with type, table and save mode. A number missing from the map
    // yields all zeros.
    QHash<int, Bound> bound;
    for (cds_component.first(); !cds_component.eof(); cds_component.next())
        bound.insert(intField(cds_component, "component_number"), {intField(cds_component, "component_type_number"),
                                                                    intField(cds_component, "table_number"),
                                                                    intField(cds_component, "table_save_mode_number")});
    // Rows of a category follow the category, which follows its grid.
    for (int pass = 0; pass < 2; ++pass) {
        // Two passes cover a grid, then a category row, then its rows. If a row is visited before
        // its category, pass one copies the category's old table, and pass two copies the updated
        // one.
        for (cds_component.first(); !cds_component.eof(); cds_component.next()) {
            const int type = intField(cds_component, "component_type_number");
            const Bound parent = bound.value(intField(cds_component, "parent_component_number"));
            const bool container = ComponentType::bindsTable(parent.type) || parent.type == ComponentType::CategoryRow;
            if (!ComponentType::isContainerItem(type) || !container)
                continue;
            // The map is updated as well, so a later row whose parent is this item sees the new
            // table.
            Bound &own = bound[intField(cds_component, "component_number")];
            // Rows that already match are skipped, and no edit is opened for them.
            if (own.table == parent.table && own.mode == parent.mode)
                continue;
            own.table = parent.table;
            own.mode = parent.mode;
            cds_component.edit();
            // setIfPresent leaves out columns that older metadata lacks.
            setIfPresent(cds_component, "table_number", parent.table);
            setIfPresent(cds_component, "table_save_mode_number", parent.mode);
            cds_component.post();
        }
    }
}

int DocumentModel::addCopiedTable(const QString &name, const TClientDataSet &source)
{
    // A document used again (from the form cache) refreshes the copies it got before.
    for (int t = m_ownTableCount; t < iTable_count; ++t) {
        if (sTable.at(t) == name) {
            if (source.active())
                aCds_Table[size_t(t)]->setData(source.data());
            return t;
        }
    }
    // The new index is the old count. With 5 own tables, the first copy gets 5 and the next one
    // gets 6.
    const int t = iTable_count++;
    // Every per-table array grows by one here, so index t means the same table in each of them.
    m_ownedTables.push_back(std::make_unique<TClientDataSet>());
    TClientDataSet *ds = m_ownedTables.back().get();
    ds->name = name;
    ds->tag = t;
    if (source.active())
        ds->setData(source.data());
    aCds_Table.push_back(ds);
    aDs_Table.push_back(std::make_unique<dataset::TDataSource>());
    // Unlike the own tables, a copy is attached to its data source at once, and it has no save
    // set.
    aDs_Table.back()->setDataSet(ds);
    aCds_Save.push_back(nullptr);
    sTable << name;
    aMax_item_number.push_back(0);
    aMax_item_index.push_back(0);
    aMax_update_index.push_back(0);
    return t;
}

// ------------------------------------------------------------ frame5

int DocumentModel::frame5_beforeLoadData()
{
    try {
        // Without the view right, a message is shown and -1 ends the load before any formula runs.
        if (rightsEnforced() && right("f_view") < 1) {
            foundation::ShowMsg(QStringLiteral("没有查看权限"), m_caption);
            return -1;
        }
        // The type's before-load formula runs first, then each table's filter formula.
        const QString before = orderTypeText("formula_before_load_data");
        if (!before.trimmed().isEmpty())
            makeFormula(before, false);
        // The table's row stays current while its formula runs (XSetSqlCondition edits it).
        for (cds_table.first(); !cds_table.eof(); cds_table.next()) {
            const QString filter = textField(cds_table, "filter_formula");
            if (!filter.trimmed().isEmpty())
                makeFormula(filter, false);
        }
        return 1;
    } catch (const std::exception &e) {
        logError(QStringLiteral("frame5_beforeLoadData ") + QString::fromUtf8(e.what()));
        return -1;
    }
}

// ------------------------------------------------------------ frame6

// The load query of the current cds_table row. A generated query that later
// searches extend is handed back through `generated`.
QString DocumentModel::loadQuery(int mode, int docKind, QString *generated)
{
    // The caller must pass a non-null pointer, and cds_table must be on the table's row. generated
    // stays empty unless a list query is built here.
    generated->clear();
    QString s = textField(cds_table, "select_sql");
    const QString t = textField(cds_table, "table_name");
    const QString mf = sMaster_field;
    const QString n = QString::number(iOrder_number);
    const QString marker = QStringLiteral("[search_condition]");
    const bool documentTable = SaveMode::isDocumentTable(mode);
    // The marker is replaced wherever it occurs, regardless of case.
    auto replace = [&](const QString &with) { return foundation::ReplaceAllIgnoreCase(s, marker, with); };

    // A new document loads no rows into document tables; other tables load fully. For example,
    // "... where 1=1 [search_condition]" becomes "... where 1=1  and 1=0".
    if (docKind == DocKind::New) {
        if (!s.trimmed().isEmpty())
            return replace(documentTable ? QStringLiteral(" and 1=0") : QString());
        return documentTable ? QStringLiteral(" select * from ") + t + QStringLiteral(" where 1=0") : QStringLiteral(" select * from ") + t;
    }
    if (docKind == DocKind::Existing) {
        // The condition uses alias a. For example, master field order_number and number 42 give "
        // and a.order_number=42".
        if (!s.trimmed().isEmpty())
            return replace(documentTable ? QStringLiteral(" and a.") + mf + QLatin1Char('=') + n : QString());
        // Without select_sql, the built query has no alias, so the master field is used without a
        // prefix.
        return documentTable ? QStringLiteral(" select * from ") + t + QStringLiteral(" where ") + mf + QLatin1Char('=') + n
                             : QStringLiteral(" select * from ") + t;
    }
    // Query windows.
    if (mode == SaveMode::List) {
        if (s.trimmed().isEmpty()) {
            // Generated once and kept in the table row for the session.
            s = QStringLiteral(" select a.*,0 as update_flag,") + mf + QStringLiteral(" as update_index ") + QStringLiteral(" from ") + t
                + QStringLiteral(" as a where 1=1 [search_condition]");
            *generated = s;
        }
        return replace(QString());
    }
    if (mode == SaveMode::ListDetail) {
        if (!s.trimmed().isEmpty())
            return replace(QString());
        // This built query has no marker, so a search condition has nowhere to go.
        return QStringLiteral(" select a.*,0 as update_flag,") + mf + QStringLiteral(" as master_update_index") + QStringLiteral(" from ") + t
               + QStringLiteral(" as a where 1=1 ");
    }
    if (s.trimmed().isEmpty())
        return QStringLiteral(" select * from ") + t + QStringLiteral(" where 1=1 ");
    // The own-documents condition.
    QString condition;
    // f_sales_list_self is tested first, so it wins when both flags are set.
    if (intField(cds_table, "f_sales_list_self") >= 1)
        condition = Session.list_view_self_sales_sql;
    else if (intField(cds_table, "f_purview_list_self") >= 1)
        condition = Session.list_view_self_sql;
    // The session conditions refer to alias head. A query without "as head" gets them rewritten to
    // alias a.
    if (!condition.isEmpty() && !s.contains(QStringLiteral("as head")))
        condition.replace(QStringLiteral("head."), QStringLiteral("a."));
    return replace(condition);
}

void DocumentModel::installScrollHandlers(TClientDataSet &ds)
{
    // Scrolling the dataset runs frame7 before the move and frame8 after it.
    ds.beforeScroll = [this](TClientDataSet &d) { frame7_table_BeforeScroll(d); };
    ds.afterScroll = [this](TClientDataSet &d) { frame8_table_AfterScroll(d); };
}

void DocumentModel::seedMaxima(int t, TClientDataSet &ds)
{
    // All three maxima come from the loaded rows, each walked in a clone.
    aMax_item_number[size_t(t)] = highest(ds, "item_number");
    aMax_item_index[size_t(t)] = highest(ds, "item_index");
    aMax_update_index[size_t(t)] = highest(ds, "update_index");
}

// After loading: a role that may see only its own documents (or those shared
// with it) sees no other, and a new document needs the right to create one.
bool DocumentModel::checkViewRightOfLoaded(int docKind)
{
    if (!rightsEnforced())
        return true;
    // With the own-view right, the master row's operator must be the current employee or someone
    // who shares the view list with them.
    if (docKind == DocKind::Existing && right("f_view_self") > 0 && masterTable()) {
        const int op = intField(*masterTable(), "operator_number");
        const bool shared = op == Session.employee_number
                            || (sessiondata::MainDataSets && sessiondata::MainDataSets->sharedBy(op, "f_share_view_list"));
        if (!shared) {
            foundation::ShowMsg(QStringLiteral("没有查看权限"), m_caption);
            return false;
        }
    }
    // A new document needs f_new of at least 1.
    if (docKind == DocKind::New && right("f_new") < 1) {
        foundation::ShowMsg(QStringLiteral("没有新增权限"), m_caption);
        return false;
    }
    return true;
}

int DocumentModel::frame6_loadData(int i_doc_type)
{
    // step names the stage, and from stage 2 also the table, for the error log.
    QString step = QStringLiteral("1");
    try {
        sMaster_field = orderTypeText("master_field_name");
        if (iDocStat == DocKind::New)
            iOrder_number = -1;
        bDelete = false;
        iCurrent_script_table = 0;
        // The clone's filter is cleared so that step 5 sees every table row.
        cds_clone_table.setFiltered(false);
        cds_clone_table.setFilter(QString());

        // Tables in table-number order.
        cds_table.setIndexFieldNames(QStringLiteral("table_number"));
        for (cds_table.first(); !cds_table.eof(); cds_table.next()) {
            const int t = intField(cds_table, "table_number");
            const int m = intField(cds_table, "table_save_mode_number");
            step = QStringLiteral("2 table %1").arg(t);
            if (t < 0 || t >= iTable_count)
                continue;
            // The maxima of each table restart at 0 on every load.
            aMax_item_number[size_t(t)] = aMax_item_index[size_t(t)] = aMax_update_index[size_t(t)] = 0;
            if (m == SaveMode::Master)
                iMaster_table = t;
            if (m == SaveMode::OperationLog)
                iOperate_table_number = t;
            dataset::TDataSource *source = aDs_Table[size_t(t)].get();
            if (intField(cds_table, "f_not_load_data") < 1) {
                // The data source is detached during loading; step 5 reattaches it.
                source->setDataSet(nullptr);
                const int cloneOf = intField(cds_table, "clone_table_number");
                const QString parentTableName = textField(cds_table, "clone_parent_table_name").trimmed();
                if (cloneOf >= 1) {
                    // A clone whose source is missing or inactive keeps its dataset unchanged.
                    if (cloneOf < iTable_count && aCds_Table[size_t(cloneOf)] && aCds_Table[size_t(cloneOf)]->active())
                        aCds_Table[size_t(t)]->cloneCursor(*aCds_Table[size_t(cloneOf)], true);
                } else if (!parentTableName.isEmpty()) {
                    DocumentModel *parent = m_view->relatedDocument(ScriptFlag::Parent);
                    const int pt = parent ? parent->findTableByName(parentTableName) : -1;
                    // If there is no parent document or no table of that name, the slot becomes
                    // null, and the continue below skips the table.
                    aCds_Table[size_t(t)] = pt >= 0 ? parent->aCds_Table[size_t(pt)] : nullptr;
                } else if (m != SaveMode::Dictionary) {
                    QString generated;
                    const QString sql = loadQuery(m, i_doc_type, &generated);
                    if (!generated.isEmpty()) {
                        // Kept in the table row for the searches of this document.
                        cds_table.edit();
                        cds_table.fieldByName(QStringLiteral("select_sql"))->setValue(generated);
                        cds_table.post();
                    }
                    // A failed query throws, so the method returns -1 with the table number in the
                    // log.
                    if (data::GetData(*aCds_Table[size_t(t)], sql) != 1)
                        throw std::runtime_error(QStringLiteral("load query of table %1 failed").arg(t).toStdString());
                }
            }
            TClientDataSet *ds = aCds_Table[size_t(t)];
            if (!ds)
                continue;
            // Scroll handling is still installed for a table that was not loaded.
            const bool loaded = ds->active(); // a table not loaded still gets its scroll handling

            // What each kind of document does with its loaded tables.
            if (loaded) {
                if (i_doc_type == DocKind::New && m == SaveMode::Master) {
                    // A new document gets exactly one master row: the document type, f_delete 0,
                    // master key -1, and the enterprise number on the web client.
                    ds->append();
                    setIfPresent(*ds, "order_type_number", iOrder_type_number);
                    setIfPresent(*ds, "f_delete", 0);
                    setIfPresent(*ds, sMaster_field, -1);
                    if (Session.xb_web)
                        setIfPresent(*ds, "enterprise_number", Session.enterprise_number);
                    ds->post();
                } else if (i_doc_type == DocKind::Existing && m == SaveMode::Master && ds->isEmpty()) {
                    foundation::ShowMsg(QStringLiteral("该记录不存在"), m_caption);
                    return -1;
                } else if (i_doc_type == DocKind::Existing && SaveMode::isLineTable(m)) {
                    // Only the dataset's current row is checked. The unit_conv column is shown
                    // when that row's unit or price unit differs from its order unit.
                    if (m == SaveMode::Detail && hasField(*ds, "unit_conv") && hasField(*ds, "price_unit_number")
                        && hasField(*ds, "order_unit_number") && hasField(*ds, "unit_number")) {
                        const int order = intField(*ds, "order_unit_number");
                        if (intField(*ds, "unit_number") != order || intField(*ds, "price_unit_number") != order)
                            m_view->showColumn(t, QStringLiteral("unit_conv"));
                    }
                    aMax_item_number[size_t(t)] = highest(*ds, "item_number");
                    aMax_item_index[size_t(t)] = highest(*ds, "item_index");
                    ds->first();
                } else if (i_doc_type == DocKind::Query && (m == SaveMode::Direct || m == SaveMode::List)) {
                    seedMaxima(t, *ds);
                    if (m == SaveMode::List) {
                        iMaster_list_table_number = t;
                        // Rows with a negative update_flag are hidden. iStart_Update_index keeps
                        // the update_index the list started with.
                        ds->setFilter(QStringLiteral("(update_flag>=0 or update_flag is null)"));
                        ds->setFiltered(true);
                        iStart_Update_index = aMax_update_index[size_t(t)];
                        scroll_EditChanged(t);
                    }
                    ds->first();
                } else if (i_doc_type == DocKind::Query && m == SaveMode::ListDetail) {
                    // A list of detail rows numbers its new rows from the server's counter.
                    const int next = data::GetMaxNumber(Session.enterprise_number, textField(cds_table, "table_name"), QStringLiteral("item_number"), 0, 1);
                    aMax_item_number[size_t(t)] = aMax_item_index[size_t(t)] = aMax_update_index[size_t(t)] = std::max(0, next);
                }
            }

            if (!textField(cds_table, "after_scroll_formula").trimmed().isEmpty()) {
                // The first row is made current before the handlers are installed. The gate is
                // opened so that the explicit frame8 call handles that first row.
                if (loaded && !ds->isEmpty())
                    ds->first();
                installScrollHandlers(*ds);
                if (loaded) {
                    openGate();
                    frame8_table_AfterScroll(*ds);
                    clearGate();
                }
            }
        }
        // The index order is cleared once the tables have been walked.
        cds_table.setIndexFieldNames(QString());

        step = QStringLiteral("3");
        if (!checkViewRightOfLoaded(i_doc_type))
            return -1;

        step = QStringLiteral("4");
        const QString afterLoad = orderTypeText("formula_after_load_data");
        if (!afterLoad.trimmed().isEmpty())
            makeFormula(afterLoad, false);

        step = QStringLiteral("5");
        // iMaster_table is set again from the clone walk and stays 0 when no table is in master
        // mode.
        iMaster_table = 0;
        for (cds_clone_table.first(); !cds_clone_table.eof(); cds_clone_table.next()) {
            const int t = intField(cds_clone_table, "table_number");
            if (t < 0 || t >= iTable_count)
                continue;
            if (intField(cds_clone_table, "table_save_mode_number") == SaveMode::Master)
                iMaster_table = t;
            TClientDataSet *ds = aCds_Table[size_t(t)];
            if (intField(cds_clone_table, "f_not_load_data") >= 1 || !ds || !ds->active())
                continue;
            // Rows added by the load formulas are posted, and the loaded state counts as unchanged.
            if (!ds->isEmpty())
                ds->post();
            aDs_Table[size_t(t)]->setDataSet(ds);
            // For tables that cannot be edited while scrolling, these handlers replace the ones
            // installed in stage 2.
            if (intField(cds_clone_table, "f_scroll_cannot_edit") > 0) {
                ds->beforeScroll = [this](TClientDataSet &d) { table_EditBeforeScroll(d); };
                ds->afterScroll = [this](TClientDataSet &d) { table_EditAfterScroll(d); };
            }
            // Rows loaded or added by the load formulas become the unchanged state, so the first
            // save sees only the user's changes.
            if (ds->changeCount() > 0)
                ds->mergeChangeLog();
        }

        step = QStringLiteral("6");
        frame10_init_doc_stat();
        const QString afterMake = orderTypeText("formula_after_make_frame");
        if (!afterMake.trimmed().isEmpty())
            makeFormula(afterMake, false);

        // bDirty is cleared only after every load formula has run, so their edits do not mark the
        // document changed.
        bDirty = false;
        bNext = false;
        m_view->documentLoaded();
        return 1;
    } catch (const std::exception &e) {
        logError(QStringLiteral("frame6_loadData post:") + step + QStringLiteral("    ") + QString::fromUtf8(e.what()));
        return -1;
    }
}

} // namespace kt::model
