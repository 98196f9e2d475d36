// What a child window reports when it saved or closed, and how the parent
// takes it: a key picked in a key-search window, the closing of a button
// edit's window, rows copied by the link rules, a listed document read again.

#include "client/document/ktorder.h"
#include "client/document/scriptwidgets.h"
#include "client/data/dahelpers.h"
#include "client/foundation/messages.h"
#include "client/foundation/session.h"
#include "platform/widgets/grid.h"

namespace kt::document {

using dataset::TClientDataSet;
using foundation::Session;
namespace UpdateType = model::UpdateType;

namespace {

// The update type a report of type 0 gets from the acting component.
int decidedUpdateType(int componentType)
{
    using namespace model::ComponentType;
    // Key-search editors give KeyPick, the four button kinds give ButtonEdit, and every other
    // component type falls to CopyRows. For example, a grid button column yields ButtonEdit.
    if (isKeySearchEditor(componentType))
        return UpdateType::KeyPick;
    if (componentType == ButtonRow || componentType == TreeButtonColumn || componentType == GridButtonColumn || componentType == ButtonEdit)
        return UpdateType::ButtonEdit;
    return UpdateType::CopyRows;
}

} // namespace

// A clean report (b_dirty false) only forgets the child window. Otherwise the reporting component
// must exist; then the child and its document number are kept before the work is handed to
// update_parent_form, which locates the component again.
void TKTOrder::updateList(bool b_dirty, int i_component_number, int i_update_type, TKTOrder *fm, const QString &s_list_field_name,
                          int i_list_table_number, int i_doc_number)
{
    if (!b_dirty) {
        fChild_form = nullptr;
        return;
    }
    // An unknown component number returns with fChild_form left as it was.
    if (!m_model.locateComponent(i_component_number))
        return;
    fChild_form = fm;
    m_model.iUpdate_back_order_number = i_doc_number;
    update_parent_form(b_dirty, i_component_number, i_update_type, fm, s_list_field_name, i_list_table_number, i_doc_number);
}

// Locates the acting component, lets it decide a ByComponent update type, runs its append
// procedure on its table, then dispatches to one handler. Finally it runs variable_formula. A
// handler returning false, or a negative formula result, returns before the child window is
// forgotten.
void TKTOrder::update_parent_form(bool, int i_component_number, int i_update_type, TKTOrder *fm, const QString &s_master_field,
                                  int i_table, int i_order_number)
{
    if (!m_model.locateComponent(i_component_number))
        return;
    if (i_update_type == UpdateType::ByComponent)
        i_update_type = decidedUpdateType(m_model.intOfComponent("component_type_number"));
    const int procedure = m_model.intOfComponent("procedure_number");
    const int t = m_model.intOfComponent("table_number");
    // These run before the dispatch, so a key pick that follows edits the table's current row,
    // which is the appended one when a row was added.
    if (procedure == Procedure::AppendRow)
        m_model.variable_action_appendRow(t);
    else if (procedure == Procedure::AppendUnlessLastEmpty)
        m_model.appendUnlessLastEmpty(t);
    // Located again so that the handlers below read this component's columns whatever the append
    // calls did to the component cursor.
    m_model.locateComponent(i_component_number);

    bool go = true;
    switch (i_update_type) {
    case UpdateType::KeyPick: go = takeKeyPick(fm); break;
    case UpdateType::ButtonEdit: takeButtonEditClose(); break;
    case UpdateType::CopyRows: go = copyLinkedRows(i_component_number, fm, i_table); break;
    case UpdateType::ListRefresh: go = refreshListedDocument(s_master_field, i_table, i_order_number); break;
    default: break;
    }
    // A handler that returns false skips variable_formula and keeps fChild_form set.
    if (!go)
        return;
    if (m_model.locateComponent(i_component_number))
        if (const QString formula = m_model.textOfComponent("variable_formula"); !formula.trimmed().isEmpty())
            if (m_model.makeFormula(formula, false, i_component_number).toDouble() < 0)
                return;
    // The child stays referenced only while it is still dirty and has bNext set; otherwise it is
    // dropped.
    if (!(fm && fm->model().bDirty && fm->model().bNext))
        fChild_form = nullptr;
}

// A key-search window returned a pick: the acting component's row takes
// the picked key and shown value.
bool TKTOrder::takeKeyPick(TKTOrder *fm)
{
    // With no child window there is nothing to take, and false stops update_parent_form before its
    // formula.
    if (!fm)
        return false;
    DocumentModel &child = fm->model();
    int source = 0;
    // A child with exactly one table uses that table as the source. Otherwise link_table_number
    // must lie from 1 to iTable_count-1; with three tables, only 1 or 2 passes.
    if (child.cds_table.recordCount() == 1) {
        TClientDataSet tables;
        // A cloned cursor reads the child's table list without moving the child's own cursor.
        tables.cloneCursor(child.cds_table, true);
        tables.first();
        source = intField(tables, "table_number");
    } else {
        source = m_model.intOfComponent("link_table_number");
        if (source <= 0 || source >= child.iTable_count) {
            foundation::ShowMsg(QStringLiteral("link_table_number<=0"), windowCaption());
            return false;
        }
    }
    TClientDataSet *picked = child.tableAt(source);
    TClientDataSet *rows = m_model.tableAt(m_model.intOfComponent("table_number"));
    // An empty pick or a missing target table still counts as handled, so the component's formula
    // runs.
    if (!picked || picked->isEmpty() || !rows)
        return true;
    DocumentModel::GatePause pause(m_model);
    model::editRow(*rows);
    const QString keyField = m_model.textOfComponent("field_name").trimmed();
    const QString shownField = m_model.textOfComponent("editbutton_field_name").trimmed();
    // The key and the shown value are each copied only when their source column exists in the
    // picked table.
    if (const dataset::TField *key = picked->findField(m_model.textOfComponent("key_field_name").trimmed()))
        model::setIfPresent(*rows, keyField, model::valueOf(*key));
    if (const dataset::TField *shown = picked->findField(m_model.textOfComponent("search_value_field_name").trimmed()))
        model::setIfPresent(*rows, shownField, model::valueOf(*shown));
    model::postRow(*rows);
    return true;
}

// The window of a button edit closed: its update formula runs as after a pick.
void TKTOrder::takeButtonEditClose()
{
    // bSearchSelected is true only while the update formula runs and the row is posted. It is
    // cleared after the inner block has ended its GatePause.
    m_model.bSearchSelected = true;
    {
        DocumentModel::GatePause pause(m_model);
        if (const QString formula = m_model.textOfComponent("variable_formula_update"); !formula.trimmed().isEmpty())
            m_model.makeFormula(formula, false, m_model.intOfComponent("component_number"));
        if (TClientDataSet *rows = m_model.tableAt(m_model.intOfComponent("table_number")))
            model::postRow(*rows);
    }
    m_model.bSearchSelected = false;
}

// Rows of the child copied by the link rules of the acting component, one
// target table at a time; then the child's document as a list row.
bool TKTOrder::copyLinkedRows(int component_number, TKTOrder *fm, int i_table)
{
    // A missing child is not a failure: true lets the formula run.
    if (!fm)
        return true;
    DocumentModel &child = fm->model();
    TClientDataSet rules;
    // Any result of GetData other than 1 stops here with false.
    if (data::GetData(rules, QStringLiteral(" select * from fm_order_link   where order_type_number=%1 and component_number=%2")
                                 .arg(m_model.iOrder_type_number)
                                 .arg(component_number))
        != 1)
        return false;
    {
        DocumentModel::GatePause pause(m_model);
        // Each pass takes the first remaining rule's target table, collects every rule for that
        // target and deletes it from the local set, so the loop ends once all rules are used. For
        // example, rules for tables 2, 3, 2 give one pass for table 2 with two columns, then one
        // for table 3. The source table comes from the first rule of a pass, and copyType from its
        // last.
        while (!rules.isEmpty()) {
            rules.first();
            const int target = intField(rules, "table_number");
            const int sourceTable = intField(rules, "link_table_number");
            std::vector<std::pair<QString, QString>> columns; // source column → target column
            int copyType = 0;
            // The cursor moves on through next() only for a skipped rule; for a collected rule,
            // deleteRecord is what moves it past that rule.
            for (rules.first(); !rules.eof();) {
                if (intField(rules, "table_number") != target) {
                    rules.next();
                    continue;
                }
                columns.emplace_back(textField(rules, "link_field_name").trimmed(), textField(rules, "field_name").trimmed());
                copyType = intField(rules, "link_copytype_number");
                rules.deleteRecord();
            }
            copyRowsOfTable(*fm, sourceTable, target, columns, copyType);
        }
    }
    // f_update_init reloads the whole document, which takes the place of the list copy.
    if (m_model.intOfComponent("f_update_init") > 0) {
        reloadDocument();
        return true;
    }
    if (m_model.intOfComponent("f_update_list") > 0 && i_table > 0)
        copyChildDocumentIntoList(child, i_table);
    return true;
}

void TKTOrder::copyRowsOfTable(TKTOrder &childWindow, int sourceTable, int target, const std::vector<std::pair<QString, QString>> &columns,
                               int copyType)
{
    DocumentModel &child = childWindow.model();
    TClientDataSet tables;
    tables.cloneCursor(child.cds_table, true);
    // The source table must appear in the child's table list with a non-blank select_filter;
    // otherwise nothing is copied.
    if (!tables.locate(QStringLiteral("table_number"), sourceTable))
        return;
    const QString filter = textField(tables, "select_filter");
    TClientDataSet *source = child.tableAt(sourceTable);
    TClientDataSet *into = m_model.tableAt(target);
    if (filter.trimmed().isEmpty() || !source || !into)
        return;
    // The source's pending edit is posted first, so the filtered walk sees it.
    if (!source->isEmpty()) {
        DocumentModel::GatePause pause(child);
        model::postRow(*source);
    }
    // The rows come in the order the child's grid shows them.
    if (const int sortGrid = intField(tables, "sort_component_number"); sortGrid > 0)
        if (auto *grid = qobject_cast<widgets::Grid *>(childWindow.itemOf(sortGrid)))
            indexLikeGrid(child, QStringLiteral("list"), *grid);
    TClientDataSet walk;
    // The walk uses its own filtered clone, so the child's cursor and filter stay as they were.
    walk.cloneCursor(*source, true, true);
    walk.setFilter(filter);
    walk.setFiltered(true);
    // The target's data source is unbound during the copy and bound again at the end.
    dataset::TDataSource *shown = m_model.aDs_Table[size_t(target)].get();
    if (shown)
        shown->setDataSet(nullptr);
    // Type 1 appends one row per filtered source row. The master field gets -1, and item_number
    // and item_index continue from the table's maxima (a maximum of 5 gives 6, then 7). Type 2
    // writes the first filtered row over the target's current row, and only when both tables have
    // rows. Any other type copies nothing.
    if (copyType == 1) {
        for (walk.first(); !walk.eof(); walk.next()) {
            into->append();
            model::setIfPresent(*into, m_model.sMaster_field, -1);
            if (Session.xb_web)
                model::setIfPresent(*into, "enterprise_number", Session.enterprise_number);
            model::setIfPresent(*into, "item_number", ++m_model.aMax_item_number[size_t(target)]);
            model::setIfPresent(*into, "item_index", ++m_model.aMax_item_index[size_t(target)]);
            model::setIfPresent(*into, "f_delete", 0);
            for (const char *mapping : {"stock_mapping_number1", "stock_mapping_number2", "stock_mapping_number3"})
                model::setIfPresent(*into, mapping, 0);
            for (const auto &[from, to] : columns)
                if (const dataset::TField *f = walk.findField(from))
                    model::setIfPresent(*into, to, model::valueOf(*f));
            into->post();
        }
    } else if (copyType == 2 && !walk.isEmpty() && !into->isEmpty()) {
        walk.first();
        model::editRow(*into);
        for (const auto &[from, to] : columns)
            if (const dataset::TField *f = walk.findField(from))
                model::setIfPresent(*into, to, model::valueOf(*f));
        into->post();
    }
    if (shown)
        shown->setDataSet(into);
}

// The child's document read as a row of the list table: a new row when this
// window has saved a new document meanwhile, else over the current row.
void TKTOrder::copyChildDocumentIntoList(DocumentModel &child, int i_table)
{
    TClientDataSet *list = m_model.tableAt(i_table);
    if (!list)
        return;
    TClientDataSet fresh;
    // A failed query or an empty result leaves the list untouched.
    if (data::GetData(fresh, listRowsQuery(i_table, child.sMaster_field, child.iOrder_number)) != 1 || fresh.isEmpty())
        return;
    DocumentModel::GatePause pause(m_model);
    for (fresh.first(); !fresh.eof(); fresh.next()) {
        if (m_model.bDirtyNew || list->isEmpty())
            list->append();
        else
            model::editRow(*list);
        model::copyColumns(fresh, *list);
        list->post();
    }
    // The list's after-scroll handling runs once, after every row is written.
    m_model.frame8_table_AfterScroll(*list);
}

// The rows of one document in a list table: its load query narrowed to the
// document, or the table's rows of the document.
QString TKTOrder::listRowsQuery(int i_table, const QString &s_master_field, int i_order_number) const
{
    TClientDataSet tables;
    // The const_cast is needed because cloneCursor takes a non-const table, and the clone keeps
    // m_model's table cursor where it is.
    tables.cloneCursor(const_cast<TClientDataSet &>(m_model.cds_table), true);
    tables.locate(QStringLiteral("table_number"), i_table);
    const QString sql = textField(tables, "select_sql");
    // A blank select_sql gives a plain query. For example, table orders, master order_number and
    // document 42 give "select * from orders where order_number=42".
    if (sql.trimmed().isEmpty())
        return QStringLiteral("select * from %1 where %2=%3").arg(textField(tables, "table_name").trimmed(), s_master_field).arg(i_order_number);
    QString narrowed = sql;
    // The load query must use alias a and contain [search_condition] to be narrowed; without the
    // placeholder it is returned unchanged.
    return narrowed.replace(QStringLiteral("[search_condition]"), QStringLiteral(" and a.%1=%2").arg(s_master_field).arg(i_order_number));
}

// A listed document saved in its own window: its rows of the list are read again.
bool TKTOrder::refreshListedDocument(const QString &s_master_field, int i_table, int i_order_number)
{
    // Without f_update_list, nothing is refreshed and processing goes on.
    if (m_model.intOfComponent("f_update_list") <= 0)
        return true;
    // An update formula takes the place of the refresh; its result decides whether the component's
    // formula follows.
    if (const QString formula = m_model.textOfComponent("variable_formula_update"); !formula.trimmed().isEmpty())
        return m_model.makeFormula(formula, false, m_model.intOfComponent("component_number")).toDouble() >= 0;
    TClientDataSet *list = m_model.tableAt(i_table);
    // Only list tables whose save mode is ReadOnly are refreshed in place.
    if (!list || m_model.tableSaveMode(i_table) != SaveMode::ReadOnly)
        return true;
    if (m_model.intOfComponent("f_update_init") > 0) {
        reloadDocument();
        return true;
    }
    if (i_order_number <= 0 || !list->findField(s_master_field))
        return true;
    // A refresh that fails says so once; what went wrong goes to the journal.
    TClientDataSet fresh;
    const QString sql = listRowsQuery(i_table, s_master_field, i_order_number);
    QStringList failure;
    {
        // Messages raised while loading are held and not shown. When none were raised, the SQL
        // itself is what goes to the journal.
        foundation::HeldMessages held;
        if (data::GetData(fresh, sql) != 1)
            failure = held.texts().isEmpty() ? QStringList{sql} : held.texts();
    }
    if (!failure.isEmpty()) {
        m_model.logError(QStringLiteral("list refresh  ") + failure.join(QStringLiteral("  |  ")));
        foundation::ShowMsg(QStringLiteral("无法刷新列表中的单据，请稍后重新打开列表"), windowCaption());
        return true;
    }
    {
        DocumentModel::GatePause pause(m_model);
        list->disableControls();
        // The document's old rows are removed before its fresh rows are appended, and the change
        // log is merged afterwards so the reload leaves no pending changes.
        model::removeRowsWithKey(*list, s_master_field, i_order_number);
        for (fresh.first(); !fresh.eof(); fresh.next()) {
            list->append();
            model::copyColumns(fresh, *list);
            list->post();
        }
        list->mergeChangeLog();
        list->enableControls();
    }
    m_model.frame8_table_AfterScroll(*list);
    return true;
}

} // namespace kt::document
