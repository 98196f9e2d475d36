// The data side of searching in a document: which search definition a
// component uses, the ranked query and its results, and what a pick, an
// escape or an emptied editor writes into the searched row. Showing the
// pop-up and moving the focus are the window's.

#include "client/data/dahelpers.h"
#include "client/foundation/session.h"
#include "client/foundation/textutils.h"
#include "client/model/componenttypes.h"
#include "client/model/documentmodel.h"
#include "client/model/fieldvalues.h"
#include "client/model/savemodes.h"
#include "client/model/searchquery.h"
#include "client/sessiondata/maindata.h"

namespace kt::model {

using dataset::TClientDataSet;
using foundation::Session;

namespace {

// Key field name that keepsNewRecords compares without regard to case; only components keyed on it
// can keep typed text as a new record.
const QString kMaterialKey = QStringLiteral("material_number");

// "[12][15]" holds component 12 and 15.
QString componentMark(int component)
{
    // The brackets let marks be joined into one list and let a mark be found or removed without
    // touching another: "[1]" is not found inside "[12][15]".
    return QLatin1Char('[') + QString::number(component) + QLatin1Char(']');
}

} // namespace

// Reads the definition from a cloned cursor, so cds_component stays on its current row; an unknown
// number returns c with its fields left at their defaults, and callers test number for 0.
SearchComponent DocumentModel::searchComponent(int component_number) const
{
    SearchComponent c;
    TClientDataSet rows;
    // cloneCursor takes a non-const dataset, while this method is const.
    rows.cloneCursor(const_cast<TClientDataSet &>(cds_component), true);
    if (!rows.locate(QStringLiteral("component_number"), component_number))
        return c;
    c.number = component_number;
    c.type = intField(rows, "component_type_number");
    c.table = intField(rows, "table_number");
    // The save mode decides later whether the searched row is tracked by item_number (Detail
    // only).
    c.mode = tableSaveMode(c.table);
    c.keyField = textField(rows, "field_name").trimmed();
    c.displayField = textField(rows, "editbutton_field_name").trimmed();
    c.keyColumn = textField(rows, "key_field_name").trimmed();
    c.valueColumn = textField(rows, "search_value_field_name").trimmed();
    c.alias = textField(rows, "search_table_as_name").trimmed();
    c.condition = textField(rows, "search_condition");
    c.searchType = intField(rows, "search_order_type_number");
    c.newComponent = intField(rows, "search_new_component_number");
    c.searchAndEdit = intField(rows, "f_search_and_edit") > 0;
    c.formula = textField(rows, "variable_formula");
    return c;
}

// Whether a change of the component's text is a search at all.
bool DocumentModel::searches(const SearchComponent &c) const
{
    // Search types always search; a grid button column searches when it has a condition or a
    // search type of 1 or more; every other type searches only with a condition.
    switch (c.type) {
    case ComponentType::SearchRow:
    case ComponentType::ButtonRow:
    case ComponentType::TreeSearchColumn:
    case ComponentType::GridSearchColumn:
    case ComponentType::SearchButtonEdit: return true;
    case ComponentType::GridButtonColumn: return !c.condition.trimmed().isEmpty() || c.searchType >= 1;
    default: return !c.condition.trimmed().isEmpty();
    }
}

// Typed text of a material key without a match becomes a new material,
// made by the next save, where the company keeps materials that way.
bool DocumentModel::keepsNewRecords(const SearchComponent &c) const
{
    // No main data sets means no setup row, so the function answers false.
    const TClientDataSet *setup = sessiondata::MainDataSets ? &sessiondata::MainDataSets->cds_main_setup : nullptr;
    // All five must hold: search-and-edit flag, the material key, an active non-empty setup, and
    // its direct-save flag above 0.
    return c.searchAndEdit && c.keyField.compare(kMaterialKey, Qt::CaseInsensitive) == 0 && setup && setup->active() && !setup->isEmpty()
           && intField(*setup, "f_direct_save_material") > 0;
}

// Index of the pending new record for this table, key field (compared without case) and the
// current row's item_number, or -1; a missing or empty table counts as item 0.
int DocumentModel::pendingNewRecord(const SearchComponent &c) const
{
    TClientDataSet *rows = tableAt(c.table);
    const int item = rows && !rows->isEmpty() ? intField(*rows, "item_number") : 0;
    for (size_t i = 0; i < aSave_DD_New.size(); ++i) {
        const TKTSaveDDNew &entry = aSave_DD_New[i];
        if (entry.table_number == c.table && entry.field_name.compare(c.keyField, Qt::CaseInsensitive) == 0 && entry.item_number == item)
            return int(i);
    }
    return -1;
}

// Reuses the first entry whose table_number is 0, else appends; iSave_DD_New_Count follows the
// vector size only on append. Returns the entry's index.
int DocumentModel::registerNewRecord(int table, const QString &keyField, int item, const QString &components)
{
    TKTSaveDDNew entry{table, keyField, item, components};
    for (size_t i = 0; i < aSave_DD_New.size(); ++i) {
        if (aSave_DD_New[i].table_number == 0) {
            aSave_DD_New[i] = entry;
            return int(i);
        }
    }
    aSave_DD_New.push_back(entry);
    iSave_DD_New_Count = int(aSave_DD_New.size());
    return iSave_DD_New_Count - 1;
}

// What the current row shows in the display field; empty when the table is missing or has no rows.
QString DocumentModel::searchedRowDisplay(const SearchComponent &c) const
{
    TClientDataSet *rows = tableAt(c.table);
    return rows && !rows->isEmpty() ? textField(*rows, c.displayField) : QString();
}

// Decides what typed text means: ignored, emptied, kept as a new record, or a ranked query whose
// results stay in cds_search for searchSelect; it updates the shared search context that
// leavePreviousSearch, searchSelect and searchEsc read later.
SearchOutcome DocumentModel::searchChanged(const SearchComponent &c, const QString &typedText, int focusedRow, bool popupShown)
{
    if (c.number == 0 || !searches(c))
        return SearchOutcome::Ignored;
    bSearchSelected = false;
    const QString text = typedText.trimmed();
    const bool rowBound = c.type == ComponentType::GridSearchColumn || c.type == ComponentType::GridButtonColumn
                          || c.type == ComponentType::TreeSearchColumn;

    // 1. A change of component or of row starts a new context.
    const bool newContext = search.component != c.number || (rowBound && focusedRow != search.row);
    // A new context ends group search and remembers the row's current display, which step 6
    // compares the typed text against.
    if (newContext) {
        search.bGroup_search = false;
        search.sLast_Search_EditButton_Value = searchedRowDisplay(c);
    }
    // 3. A new record pending for this row.
    const bool keepsNew = keepsNewRecords(c);
    // Pending new records are only looked up for components that can keep them.
    const int pending = keepsNew ? pendingNewRecord(c) : -1;
    // 4. The pop-up now belongs to this component and row.
    const int previousComponent = search.component;
    // previousComponent is taken before this, so step 7 can still tell whether an earlier search
    // must give its row back.
    search.component = c.number;
    search.row = focusedRow;

    // 5. An emptied editor.
    if (text.isEmpty()) {
        // Without a pending record the row's key and display are emptied. With one, only this
        // component's mark is removed; the row is emptied and the entry reset only once no mark is
        // left, e.g. "[12][15]" emptied by 12 leaves "[15]" and the row untouched.
        if (pending < 0) {
            searchEmptyRow(c);
        } else {
            TKTSaveDDNew &entry = aSave_DD_New[size_t(pending)];
            entry.component_numbers.remove(componentMark(c.number));
            if (entry.component_numbers.isEmpty()) {
                entry = TKTSaveDDNew{};
                searchEmptyRow(c);
            }
        }
        search.sLast_Search_EditButton_Value.clear();
        // Holds -1 when nothing was pending.
        search.iLast_New_dd = pending;
        return SearchOutcome::Emptied;
    }
    // 6. The text is the name of the pending new record of this row.
    if (pending >= 0) {
        // Step 6 keeps the text as the new record without a query when the context is new, when
        // the text no longer contains the last remembered text, or when other components share the
        // entry.
        TKTSaveDDNew &entry = aSave_DD_New[size_t(pending)];
        // othersToo is false when the entry's marks are empty or are exactly this component's own
        // mark.
        const bool othersToo = !entry.component_numbers.isEmpty() && entry.component_numbers != componentMark(c.number);
        // E.g. last text "abc": typing "abx" is kept as new, while "abcd" in the same context with
        // only this mark falls through to a query.
        if (newContext || !text.contains(search.sLast_Search_EditButton_Value) || othersToo) {
            // The mark is added only once, so repeated typing does not repeat it.
            if (!entry.component_numbers.contains(componentMark(c.number)))
                entry.component_numbers += componentMark(c.number);
            search.iLast_New_dd = pending;
            search.sLast_Search_EditButton_Value = text;
            return SearchOutcome::KeptAsNew;
        }
    }

    // 7. A new search: the previous one gives its row back, the definition is read.
    if (newContext || !popupShown) {
        // The earlier context gives its row back only when the pop-up is shown and an earlier
        // component exists; a failed load of the definition ends the search as NotFound.
        if (popupShown && previousComponent > 0)
            leavePreviousSearch(c);
        if (loadSearchDefinition(c) < 0)
            return SearchOutcome::NotFound;
    }
    // 8. Remember the context.
    search.sLast_Search_field = c.displayField;
    // The display before the search; searchEsc and leavePreviousSearch write this back.
    search.sLast_Search_Edit_Value = searchedRowDisplay(c);
    search.iLast_Search_table_number = c.table;
    search.iLast_Search_component_number = c.number;
    search.sLast_Search_Key_field = c.keyField;
    // Only detail rows remember their item_number; for other modes the previous value stays.
    if (c.mode == SaveMode::Detail)
        if (TClientDataSet *rows = tableAt(c.table); rows && !rows->isEmpty())
            search.sLast_Search_Item_number = intField(*rows, "item_number");
    search.iLast_New_dd = pending;
    search.sLast_Search_EditButton_Value = text;

    // 9.–12. The filter formula of the searched table, the query and its results.
    const int found = runSearch(c, text);
    // A failed query (-1) is handled like an empty result below.
    if (found > 0) {
        search.iLast_New_dd = -1;
        return SearchOutcome::Found;
    }
    // 14. Nothing found: typed material text waits to be created by the save.
    if (keepsNew) {
        TClientDataSet *rows = tableAt(c.table);
        const int item = rows && !rows->isEmpty() ? intField(*rows, "item_number") : 0;
        // An existing pending entry is reused; otherwise a new one is registered with this
        // component's mark.
        search.iLast_New_dd = pending >= 0 ? pending : registerNewRecord(c.table, c.keyField, item, componentMark(c.number));
        return SearchOutcome::KeptAsNew;
    }
    return SearchOutcome::NotFound;
}

// The previous context's row gets back what it showed, or in group search
// its group's display columns are emptied (only document rows: lists and
// other tables are left alone).
void DocumentModel::leavePreviousSearch(const SearchComponent &now)
{
    // Only document rows of these three save modes are given back.
    const int mode = tableSaveMode(search.iLast_Search_table_number);
    if (mode != SaveMode::Master && mode != SaveMode::Companion && mode != SaveMode::Detail)
        return;
    TClientDataSet *rows = tableAt(search.iLast_Search_table_number);
    if (!rows)
        return;
    // The pause lasts for the whole method, around every row write below.
    GatePause pause(*this);
    // The same table and key (compared without case) means the new editor belongs to the same
    // group, so group search starts instead of a restore.
    const bool sameKey = now.table == search.iLast_Search_table_number && now.keyField.compare(search.sLast_Search_Key_field, Qt::CaseInsensitive) == 0;
    // In group search the group's display columns are emptied; otherwise the remembered display is
    // written back, if the row has that field.
    auto restore = [&](TClientDataSet &row) {
        if (search.bGroup_search) {
            searchClearGroup(search.iLast_Search_table_number, search.sLast_Search_Key_field, search.sLast_Search_field, &row);
        } else if (hasField(row, search.sLast_Search_field)) {
            editRow(row);
            setIfPresent(row, search.sLast_Search_field, search.sLast_Search_Edit_Value);
        }
    };
    // Master and companion tables have one row to restore and post.
    if (mode != SaveMode::Detail) {
        if (sameKey) {
            search.bGroup_search = true;
        } else {
            restore(*rows);
            postRow(*rows);
        }
        return;
    }
    // The current row is the remembered one when its item_number matches.
    const bool sameRow = now.table == search.iLast_Search_table_number && intField(*rows, "item_number") == search.sLast_Search_Item_number;
    if (!sameRow) {
        // A cloned cursor finds the previous row without moving the table's current row; if that
        // row no longer exists, nothing is restored.
        TClientDataSet previous;
        previous.cloneCursor(*rows, true);
        if (previous.locate(QStringLiteral("item_number"), search.sLast_Search_Item_number)) {
            restore(previous);
            postRow(previous);
        }
    } else if (!sameKey) {
        restore(*rows);
    } else {
        search.bGroup_search = true;
    }
    // A pending new record of the previous context is kept.
    if (search.iLast_New_dd >= 0 && !search.sLast_Search_field.isEmpty())
        registerNewRecord(search.iLast_Search_table_number, search.sLast_Search_Key_field, search.sLast_Search_Item_number,
                          componentMark(search.iLast_Search_component_number));
}

int DocumentModel::loadSearchDefinition(const SearchComponent &c)
{
    // The search type number selects both the editor fields and the search table.
    const QString type = QString::number(c.searchType);
    // A result other than 1 counts as failure and gives -1.
    if (data::GetData(cds_search_field,
                      QStringLiteral(" select a.component_number,a.component_type_number,a.editbutton_field_name, a.field_name,a.caption_name,"
                                     "a.search_table_as_name, a.value_field_name,a.component_name,a.component_width, a.f_search,a.f_search_view,  "
                                     "a.component_index,a.data_type_number from fm_order_com as a where (a.f_search=1 or a.f_search_view=1)  "
                                     "and a.order_type_number=")
                          + type + QStringLiteral(" order by a.component_index,a.component_number"))
        != 1)
        return -1;
    // Only searchable tables are read, ordered by table_number; only the first row is used.
    if (data::GetData(cds_search_table, QStringLiteral(" select select_sql,table_name,search_filter_formula,f_purview_list_self,f_sales_list_self "
                                                       " from fm_order_table where order_type_number=")
                                            + type + QStringLiteral(" and f_search=1 order by table_number"))
        != 1)
        return -1;
    // The sales own-list SQL (flag 1 or more) wins over the purview own-list SQL; it is put after
    // the [search_condition] placeholder, so the placeholder stays for later.
    if (!cds_search_table.isEmpty()) {
        cds_search_table.first();
        // QString::replace changes sql itself, so sDefinition_Sql below keeps the text with the
        // own-list SQL added.
        QString sql = textField(cds_search_table, "select_sql");
        QString own;
        if (intField(cds_search_table, "f_sales_list_self") >= 1)
            own = Session.list_view_self_sales_sql;
        else if (intField(cds_search_table, "f_purview_list_self") > 0)
            own = Session.list_view_self_sql;
        if (!own.isEmpty()) {
            cds_search_table.edit();
            cds_search_table.fieldByName(QStringLiteral("select_sql"))
                ->setValue(sql.replace(QStringLiteral("[search_condition]"), QStringLiteral("[search_condition] ") + own));
            cds_search_table.post();
        }
        // Kept so runSearch can start each filter formula from this text.
        search.sDefinition_Sql = sql;
    }
    return 1;
}

int DocumentModel::runSearch(const SearchComponent &c, const QString &text)
{
    // Collects everything buildSearchQuery needs from the search table, the component and the
    // editor fields.
    SearchRequest r;
    if (!cds_search_table.isEmpty()) {
        cds_search_table.first();
        r.selectSql = textField(cds_search_table, "select_sql");
        r.tableName = textField(cds_search_table, "table_name").trimmed();
        // The filter formula may narrow the search table's query
        // (XSetSqlCondition), each time from the definition's own text.
        if (const QString filter = textField(cds_search_table, "search_filter_formula"); !filter.trimmed().isEmpty()) {
            // select_sql is reset first so narrowings do not pile up from one search to the next;
            // formulas reach the search table row only while it is set, and the component cursor
            // is put back on this component afterwards.
            cds_search_table.edit();
            cds_search_table.fieldByName(QStringLiteral("select_sql"))->setValue(search.sDefinition_Sql);
            cds_search_table.post();
            setSearchTableRow(&cds_search_table);
            makeFormula(filter, false);
            setSearchTableRow(nullptr);
            locateComponent(c.number);
            r.selectSql = textField(cds_search_table, "select_sql");
        }
    }
    r.keyColumn = c.keyColumn;
    r.valueColumn = c.valueColumn;
    r.alias = c.alias;
    r.condition = c.condition;
    r.text = text;
    // Every named field is a result column; only fields flagged f_search = 1 are searched, each
    // with its table alias.
    for (cds_search_field.first(); !cds_search_field.eof(); cds_search_field.next()) {
        const QString field = textField(cds_search_field, "field_name").trimmed();
        if (!field.isEmpty())
            r.resultColumns << field;
        if (intField(cds_search_field, "f_search") == 1 && !field.isEmpty())
            r.searchedColumns.push_back({textField(cds_search_field, "search_table_as_name").trimmed(), field});
    }
    // Group search adds the words the group's other editors show.
    r.group = search.bGroup_search;
    if (r.group)
        r.groupWords = groupWordsOf(c);
    // Returns 0 and closes cds_search, so no old results remain.
    if (r.tableName.isEmpty() && r.selectSql.trimmed().isEmpty()) {
        // A definition without a searchable table finds nothing.
        cds_search.close();
        return 0;
    }
    // A failed query gives -1.
    if (data::GetData(cds_search, buildSearchQuery(r)) != 1)
        return -1;
    // At most ten rows, the best ranked first.
    if (cds_search.findField(QLatin1String(kSearchRankColumn)))
        cds_search.setIndexFieldNames(QLatin1String(kSearchRankColumn));
    // Deleting from the end of the rank order keeps the first ten, e.g. 14 rows lose 4;
    // mergeChangeLog keeps the deletions out of the change log.
    cds_search.last();
    while (cds_search.recordCount() > 10)
        cds_search.deleteRecord();
    cds_search.mergeChangeLog();
    cds_search.first();
    // Between 0 and 10.
    return cds_search.recordCount();
}

// The other search editors of the same key in the same table.
std::vector<DocumentModel::GroupMember> DocumentModel::groupMembers(int table, const QString &keyField, const QString &displayField) const
{
    // Every component of the same table and key field (compared without case) that has both a
    // display field and a value column, except the one whose display is displayField.
    std::vector<GroupMember> members;
    TClientDataSet walk;
    walk.cloneCursor(const_cast<TClientDataSet &>(cds_component), true);
    for (walk.first(); !walk.eof(); walk.next()) {
        const QString display = textField(walk, "editbutton_field_name").trimmed();
        const QString column = textField(walk, "search_value_field_name").trimmed();
        if (intField(walk, "table_number") == table && textField(walk, "field_name").trimmed().compare(keyField, Qt::CaseInsensitive) == 0
            && !display.isEmpty() && !column.isEmpty() && display.compare(displayField, Qt::CaseInsensitive) != 0)
            members.push_back({display, column, textField(walk, "search_table_as_name").trimmed()});
    }
    return members;
}

// The words the other editors of the group show.
std::vector<SearchGroupWords> DocumentModel::groupWordsOf(const SearchComponent &c) const
{
    // Only non-empty displays of the current row give words; a missing or empty table gives none.
    std::vector<SearchGroupWords> words;
    TClientDataSet *rows = tableAt(c.table);
    if (!rows || rows->isEmpty())
        return words;
    for (const GroupMember &m : groupMembers(c.table, c.keyField, c.displayField))
        if (const QString shown = textField(*rows, m.display).trimmed(); !shown.isEmpty())
            words.push_back({m.valueColumn, m.alias, shown});
    return words;
}

void DocumentModel::searchClearGroup(int table, const QString &keyField, const QString &displayField, TClientDataSet *at)
{
    // at, when given, is used instead of the table's current cursor; only displays that are not
    // empty are cleared, and the key field is left alone.
    TClientDataSet *rows = at ? at : tableAt(table);
    if (!rows || rows->isEmpty())
        return;
    for (const GroupMember &m : groupMembers(table, keyField, displayField))
        if (!textField(*rows, m.display).isEmpty()) {
            editRow(*rows);
            setIfPresent(*rows, m.display, QVariant());
        }
}

// Back on the searched row of a detail table; false when it is gone.
bool DocumentModel::backOnSearchedRow(const SearchComponent &c)
{
    // Non-detail tables always answer true; a detail table answers false when empty, true when
    // already on the item, else whether the item could be located.
    TClientDataSet *rows = tableAt(c.table);
    if (!rows)
        return false;
    if (c.mode != SaveMode::Detail || rows->isEmpty() || intField(*rows, "item_number") == search.sLast_Search_Item_number)
        return !rows->isEmpty() || c.mode != SaveMode::Detail;
    GatePause pause(*this);
    return rows->locate(QStringLiteral("item_number"), search.sLast_Search_Item_number);
}

// Writes the current result's key and value into the searched row, returns focus to the editor,
// then runs the component's formula; returns -1 when the component, results or row are missing.
int DocumentModel::searchSelect()
{
    const SearchComponent c = searchComponent(search.component);
    if (c.number == 0 || !cds_search.active() || cds_search.isEmpty())
        return -1;
    if (!backOnSearchedRow(c))
        return -1;
    TClientDataSet *rows = tableAt(c.table);
    {
        GatePause pause(*this);
        editRow(*rows);
        if (!c.keyField.isEmpty() && !c.keyColumn.isEmpty())
            if (const dataset::TField *key = cds_search.findField(c.keyColumn))
                setIfPresent(*rows, c.keyField, valueOf(*key));
        if (!c.displayField.isEmpty() && !c.valueColumn.isEmpty())
            if (const dataset::TField *value = cds_search.findField(c.valueColumn))
                setIfPresent(*rows, c.displayField, valueOf(*value));
        postRow(*rows);
    }
    // Focus goes back before the formula runs.
    m_view->searchBackToEdit(c.number);
    if (!c.formula.trimmed().isEmpty()) {
        // bSearchSelected is true only while the formula runs.
        bSearchSelected = true;
        makeFormula(c.formula, true, c.number);
        bSearchSelected = false;
    }
    return 1;
}

// Button types and components that keep new records leave the typed text as it is.
void DocumentModel::searchEsc()
{
    const SearchComponent c = searchComponent(search.component);
    if (c.number == 0 || c.type == ComponentType::ButtonRow || c.type == ComponentType::GridButtonColumn || keepsNewRecords(c))
        return;
    if (!backOnSearchedRow(c))
        return;
    TClientDataSet *rows = tableAt(c.table);
    GatePause pause(*this);
    // Group search empties the group's displays and this editor's own display, then ends the
    // group; otherwise the display from before the search comes back.
    if (search.bGroup_search) {
        searchClearGroup(c.table, c.keyField, c.displayField, rows);
        editRow(*rows);
        setIfPresent(*rows, search.sLast_Search_field, QVariant());
        search.bGroup_search = false;
    } else {
        editRow(*rows);
        setIfPresent(*rows, search.sLast_Search_field, search.sLast_Search_Edit_Value);
    }
    postRow(*rows);
    if (search.iLast_New_dd >= 0 && !search.bGroup_search)
        registerNewRecord(search.iLast_Search_table_number, search.sLast_Search_Key_field, search.sLast_Search_Item_number,
                          componentMark(search.iLast_Search_component_number));
}

// Empties display and key of the current row and any group displays; the formula runs even when
// the table is missing or empty.
void DocumentModel::searchEmptyRow(const SearchComponent &c)
{
    TClientDataSet *rows = tableAt(c.table);
    if (rows && !rows->isEmpty()) {
        GatePause pause(*this);
        editRow(*rows);
        setIfPresent(*rows, c.displayField, QVariant());
        setIfPresent(*rows, c.keyField, QVariant());
        if (search.bGroup_search) {
            searchClearGroup(c.table, c.keyField, c.displayField, rows);
            search.bGroup_search = false;
        }
        postRow(*rows);
    }
    if (!c.formula.trimmed().isEmpty())
        makeFormula(c.formula, true, c.number);
}

} // namespace kt::model
