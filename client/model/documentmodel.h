#pragma once

// DocumentModel — one document of a document type, apart from any window:
// the type's metadata rows copied out of the session's metadata set, the
// working and stored datasets of its tables, its variables, its state and
// the reaction gate, the formulas and the data functions scripts call, the
// loading steps and the row operations. The document window builds its
// controls on it and shows it; the save pipeline, stock, FIFO, back-fill and
// printing work on it alone. The fields keep the names the metadata
// formulas and the rest of the system know them by.

#include "client/formula/formulaevaluator.h"
#include "client/formula/formulahost.h"
#include "client/model/documentview.h"
#include "client/model/searchstate.h"
#include "platform/dataset/clientdataset.h"
#include "platform/dataset/datasource.h"

#include <QDateTime>
#include <QHash>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kt::model {

// A named variable of the document type.
struct TKTVar {
    QString name;
    QVariant value;
    int datatype = 0;
};

// A dictionary entry made from a document line while editing, to be made
// again from the line when the document is saved.
struct TKTSaveDDNew {
    int table_number = 0;
    QString field_name;
    int item_number = 0;
    QString component_numbers;
};

// The search settings of a searching component, read once.
struct SearchComponent {
    int number = 0;        // 0: no such component
    int type = 0;
    int table = 0;
    int mode = 0;          // the table's save mode
    QString keyField;      // field_name: the row's key column
    QString displayField;  // editbutton_field_name: the row's shown column
    QString keyColumn;     // key_field_name: the result column giving the key
    QString valueColumn;   // search_value_field_name: the result column giving the shown value
    QString alias;         // search_table_as_name
    QString condition;     // search_condition
    int searchType = 0;    // search_order_type_number: the search definition
    int newComponent = 0;  // search_new_component_number
    bool searchAndEdit = false;
    QString formula;       // variable_formula, run after a pick or an emptying
};

// What a change of a search editor's text came to.
enum class SearchOutcome {
    Ignored,   // not a search (the gate, the component, a composition)
    Emptied,   // the editor was emptied: the row's key and shown value too
    KeptAsNew, // the text names a record the next save creates
    Found,     // cds_search holds the matches
    NotFound,  // no match
};

struct SearchGroupWords;
class DocumentModel;

// Functions of the formula library answered outside the model (the save
// side's numbering, stock and FIFO maintenance). True when answered.
class ScriptExtension {
public:
    virtual ~ScriptExtension() = default;
    virtual bool answer(DocumentModel &document, const QString &upperName, std::span<const QVariant> args, QVariant &result) = 0;
};

class DocumentModel : public formula::FormulaHost {
public:
    explicit DocumentModel(DocumentView *view = nullptr);
    ~DocumentModel() override;
    DocumentModel(const DocumentModel &) = delete;
    DocumentModel &operator=(const DocumentModel &) = delete;

    DocumentView &view() const { return *m_view; }
    void setView(DocumentView *view);
    void addScriptExtension(ScriptExtension *extension);

    // ----- opening: the steps of an entry point in order (frame1, frame2,
    // the view's controls, frame5, frame6, and for a new document frame9),
    // then the change-monitor snapshot. 1, or -1 when a step failed. The
    // reaction gate is closed meanwhile and open afterwards.
    int openNew(int i_order_type_number);
    int openExisting(int i_order_type_number, int i_number);
    int openQuery(int i_order_type_number);

    // ----- the steps (documentloading.cpp); each logs its failure and returns -1
    int frame1_initData();
    int frame2_makeDataSet();
    int frame5_beforeLoadData();
    int frame6_loadData(int i_doc_type);
    void frame7_table_BeforeScroll(dataset::TClientDataSet &ds);
    void frame8_table_AfterScroll(dataset::TClientDataSet &ds);
    void table_EditBeforeScroll(dataset::TClientDataSet &ds);
    void table_EditAfterScroll(dataset::TClientDataSet &ds);
    void frame9_table_initData();
    void frame10_init_doc_stat();
    void frame11_component_old_editbutton();
    int scroll_EditChanged(int i_table);
    QString initFilterCaption();
    // Adds a table after the type's own: a copy of another document's table
    // under a name the formulas use (the filter window's tables). Returns its number.
    int addCopiedTable(const QString &name, const dataset::TClientDataSet &source);
    // A new document with this one's lines and values (copy as new).
    void copyAsNew();

    // ----- look-ups
    int findTableByName(const QString &name);
    int tableNumberOf(const QString &name) const; // findTableByName without the log row
    int findVarByName(const QString &name) const;
    QVariant findVarValueByName(const QString &name) const;
    bool findBackFill(const QString &table_field) const;
    // Positions cds_clone_component on a component's row; false when there is none.
    bool locateComponent(int component_number);
    // A column of the component row cds_clone_component stands on.
    QString textOfComponent(const char *field) const;
    int intOfComponent(const char *field) const;
    // The open working dataset of a table number, or nullptr.
    dataset::TClientDataSet *tableAt(int t) const;
    dataset::TClientDataSet *masterTable() const { return tableAt(iMaster_table); }
    int tableSaveMode(int t) const;
    QString tableName(int t) const; // the database table of a table number
    // A column of the type row.
    QString orderTypeText(const char *field) const;
    int orderTypeInt(const char *field) const;
    // A right of the role for this type (0 without a rights row).
    int right(const char *field) const;
    bool rightsEnforced() const { return right("f_purview") > 0; }

    // ----- formulas: the value of "result", -1 on any error. A component's
    // formula names its component: it runs in that component's own engine
    // when the component keeps its formula compiled and b_variable_compile
    // asks for it, and a failure is logged with its number.
    QVariant makeFormula(const QString &s_formula, bool b_variable_compile, int i_component_number = 0);

    // ----- FormulaHost
    QVariant callWindowFunction(const QString &upperName, std::span<const QVariant> args) override;
    int showMessage(const QString &text, const QString &caption, int flags) override;
    QDateTime serverTime() override;
    void formulaFailed(const QString &prefix, const QString &errorText) override;

    // ----- the data functions of the formula library (documentscript.cpp)
    dataset::TClientDataSet *scriptTable(const QString &name, int i_flag);
    QVariant Script_FieldAsVar(const QString &table, const QString &field, int i_flag, bool b_sql_quotation_marks);
    void Script_SetValue(const QString &table, const QString &field, const QVariant &value, int i_flag);
    void Script_SetSqlCondition(const QString &name, const QString &condition);
    // A local index on fields (descFields descending), made current; an index of that name is replaced.
    void Script_AddIndex(const QString &table, const QString &name, const QString &fields, const QString &descFields);
    QVariant systemValue(const QString &name);
    QVariant formValue(const QString &name);
    void setFormValue(const QString &name, const QVariant &value);
    // The row walk of a list-table save that scripts read as "list_delta_update" (nullptr: none).
    void setListWalk(dataset::TClientDataSet *walk) { m_listWalk = walk; }
    dataset::TClientDataSet *listWalk() const { return m_listWalk; }

    // ----- searching (documentsearch.cpp)
    SearchComponent searchComponent(int component_number) const;
    // The text of a search editor changed (focusedRow: the grid row or tree
    // node the editor is on; popupShown: a pop-up or no-result panel shows).
    SearchOutcome searchChanged(const SearchComponent &c, const QString &typedText, int focusedRow, bool popupShown);
    // A pick of cds_search's current row; -1 when nothing was written.
    int searchSelect();
    // The search is given up: the row shows again what it showed before.
    void searchEsc();
    // Empties the display columns of the other editors of a key that show a value.
    void searchClearGroup(int table, const QString &keyField, const QString &displayField, dataset::TClientDataSet *at = nullptr);
    SearchState search;

    // ----- row operations (rowoperations.cpp): 1 done, -1 nothing done
    int variable_action_appendRow(int t);
    int variable_action_InsertRow(int t);
    int variable_action_copyRow(int t, bool b_append_copy);
    int variable_action_deleteRow(int t);
    int variable_action_up(int t);
    int variable_action_down(int t);
    int appendUnlessLastEmpty(int t);

    // ----- the error journal of this document (the type and the number)
    void logError(const QString &text) const;

    // ----- the caption the document is shown with
    QString caption() const { return m_caption; }
    void setCaption(const QString &caption);

    // ----- identity and state
    int iOrder_type_number = 0;
    int iOrder_number = -1;
    int iItem_number = 0;
    int iDocStat = 0;              // DocKind
    bool bDirty = false;           // something was saved: the parent must refresh
    bool bDirtyNew = false;
    bool bNext = false;            // the window stays open after passing its result on
    bool bDelete = false;          // the document was deleted
    bool bDeleting = false;
    int iSave_Type_number = 0;     // SaveKind of the last successful save
    bool bFrmCache = false;        // the metadata rows are kept from an earlier use
    int iOld_verify_class_number = 0;

    // ----- tables (index = table_number)
    int iTable_count = 0;
    std::vector<dataset::TClientDataSet *> aCds_Table;
    std::vector<std::unique_ptr<dataset::TDataSource>> aDs_Table;
    std::vector<std::unique_ptr<dataset::TClientDataSet>> aCds_Save;
    QStringList sTable;
    std::vector<int> aMax_item_number;
    std::vector<int> aMax_item_index;
    std::vector<int> aMax_update_index;
    int iMaster_table = 0;
    QString sMaster_field;
    int iMaster_list_table_number = 0;
    int iOperate_table_number = 0;
    int iThis_time_operator_item_number = 0;
    int iLink_parent_table_number = 0;
    int iStart_Update_index = 0;
    int iCurrent_script_table = 0;

    // ----- variables
    std::vector<TKTVar> aForm_Var;
    int iForm_Var_Count = 0;
    int i_script_count = 0;

    // ----- the values of the search and the change monitor
    bool bSearchSelected = false;
    // component number → what its edit-button text or key list was when loaded or saved
    QHash<int, QString> aOld_editbutton_value;
    // The same for the search columns of a grid, by the line's key: the
    // change log looks each changed line up here instead of in the key list.
    QHash<int, QHash<QString, QString>> aOld_editbutton_lines;

    // ----- relations as numbers (the windows themselves are the window's)
    int iParent_Component_number = 0;
    int iParent_order_type_number = 0;
    int iFilter_Query_order_type_number = 0;
    QString sFilter_Caption;
    int iMessage_Talking_Employee_Number = 0;
    int iUpdate_back_order_number = 0;

    // ----- values scripts set for the save, the printing and the main window
    std::vector<TKTSaveDDNew> aSave_DD_New;
    int iSave_DD_New_Count = 0;
    QString sSave_Sql;
    QString sSave_as_file_name;
    // ----- what a save of a stock document notes of the document's date and lines
    QDateTime dOld_Date;           // the stored date before the edit
    QDateTime dNew_Date;           // the edited date
    bool bFifo_changed = false;    // while a save writes: it carries changed FIFO matches
    QString sAll_Material_Sql;
    QString sFirstFocusComName;
    QDateTime dtLoadFileAge;
    bool bMain_remind = false;
    bool bMain_remind_show_today = false;
    bool bMain_warning_show_today = false;
    int iMain_warning_count = 0;
    int iDefault_print_company_number = 0;
    QString sPrint_company_name;
    QString sPrint_company_address;

    // ----- the type's metadata rows and scratch datasets
    dataset::TClientDataSet cds_order_type;
    dataset::TClientDataSet cds_table;
    dataset::TClientDataSet cds_clone_table;
    dataset::TClientDataSet cds_component;
    dataset::TClientDataSet cds_clone_component;
    dataset::TClientDataSet cds_var;
    dataset::TClientDataSet cds_icon;
    dataset::TClientDataSet cds_backfill;
    dataset::TClientDataSet cds_save_dd;
    dataset::TClientDataSet cds_delete_check;
    dataset::TClientDataSet cds_order_pv;
    dataset::TClientDataSet cds_verify;
    dataset::TClientDataSet cds_t;
    dataset::TClientDataSet cds_t1;
    dataset::TClientDataSet cds_t2;
    dataset::TClientDataSet cds_edit_scroll;
    dataset::TClientDataSet cds_search;
    dataset::TClientDataSet cds_clone_tmp;
    dataset::TClientDataSet cds_search_field;
    dataset::TClientDataSet cds_search_table;

    // ----- the reaction gate: user edits and cursor moves run formulas only
    // while both flags are set
    bool bOrderStartScroll = false;
    bool bOrderEditValueChanged = false;
    bool bOrderStartScroll_beforeScroll = false;
    bool bOrderEditValueChanged_beforeScroll = false;
    void clearGate() { bOrderStartScroll = bOrderEditValueChanged = false; }
    void openGate() { bOrderStartScroll = bOrderEditValueChanged = true; }
    bool gateOpen() const { return bOrderStartScroll && bOrderEditValueChanged; }

    // Reactions off for a while, and as they were afterwards.
    class GatePause {
    public:
        explicit GatePause(DocumentModel &document);
        ~GatePause();
        GatePause(const GatePause &) = delete;
        GatePause &operator=(const GatePause &) = delete;

    private:
        DocumentModel &m_document;
        bool m_scroll;
        bool m_edit;
    };

    // The search-table row a search formula edits (nullptr: cds_table's current row).
    void setSearchTableRow(dataset::TClientDataSet *row) { m_searchTableRow = row; }

private:
    int openEntry(int i_order_type_number, int docStat, bool initData);
    void resetState();
    void inheritContainerTables();
    void installScrollHandlers(dataset::TClientDataSet &ds);
    QString loadQuery(int mode, int docKind, QString *generated);
    void seedMaxima(int table, dataset::TClientDataSet &ds);
    bool checkViewRightOfLoaded(int docKind);
    QVariant answerDataFunction(const QString &upperName, std::span<const QVariant> args, bool &answered);
    std::optional<QVariant> Script_Function(const QString &name, std::span<const QVariant> values);
    QVariant saveDelta(std::span<const QVariant> args);
    // Searching.
    bool searches(const SearchComponent &c) const;
    bool keepsNewRecords(const SearchComponent &c) const;
    int pendingNewRecord(const SearchComponent &c) const;
    int registerNewRecord(int table, const QString &keyField, int item, const QString &components);
    QString searchedRowDisplay(const SearchComponent &c) const;
    void leavePreviousSearch(const SearchComponent &now);
    int loadSearchDefinition(const SearchComponent &c);
    int runSearch(const SearchComponent &c, const QString &text);
    struct GroupMember {
        QString display, valueColumn, alias;
    };
    std::vector<GroupMember> groupMembers(int table, const QString &keyField, const QString &displayField) const;
    std::vector<SearchGroupWords> groupWordsOf(const SearchComponent &c) const;
    bool backOnSearchedRow(const SearchComponent &c);
    void searchEmptyRow(const SearchComponent &c);
    // Row operations.
    void numberNewRow(int t, dataset::TClientDataSet &ds);
    bool rowIsReferenced(int t, dataset::TClientDataSet &ds);
    QString listRowInUse(dataset::TClientDataSet &ds);
    int moveRow(int t, int direction);

    DocumentView *m_view;
    std::vector<ScriptExtension *> m_extensions;
    std::vector<std::unique_ptr<dataset::TClientDataSet>> m_ownedTables;
    int m_ownTableCount = 0; // tables of the metadata; copies added later follow them
    dataset::TClientDataSet *m_listWalk = nullptr;
    dataset::TClientDataSet *m_searchTableRow = nullptr;
    std::unique_ptr<formula::FormulaEvaluator> m_formulas;
    // The formula being evaluated and the component it belongs to, for the
    // log line of a failure; restored when a nested formula ends.
    struct Evaluating {
        QString formula;
        int component = 0;
    } m_evaluating;
    QString m_caption;
};

} // namespace kt::model
