#pragma once

// TKTOrder — the one document window class. Everything about a document type
// comes from its metadata rows: the window copies them out of the session's
// metadata set (frame1), makes its datasets, variables and script engines
// (frame2), builds its controls (frame3, componentbuilder.cpp), checks the
// rights and runs the before-load formulas (frame5), loads every table
// (frame6) and settles (frame9–frame12). The fields keep the names the rest
// of the system and the metadata formulas know them by.

#include "client/formula/formulaevaluator.h"
#include "client/formula/formulahost.h"
#include "platform/dataset/clientdataset.h"
#include "platform/dataset/datasource.h"

#include <QPointer>
#include <QRect>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QToolButton;

namespace kt::widgets {
class Panel;
class BarDock;
class ViewStyles;
}

namespace kt::document {

class ComponentBuilder;

// One built component.
struct TKTCom {
    int number = 0;
    QString name;
    int type_number = 0;
    QObject *com = nullptr;   // the control, column, row, band, bar item or menu item; nullptr when nothing was built
    QWidget *ctrl = nullptr;  // the control children are placed on, or nullptr
    int bandindex = 0;
    int table_number = 0;
    int table_save_mode_number = 0;
    int parent_number = 0;
    bool enabled_before_verify = false;
    QString old_editbutton_value;
    bool b_enabled_when_verified = false;
};

// A named variable of the document type.
struct TKTVar {
    QString name;
    QVariant value;
    int datatype = 0;
};

struct TKTSaveDDNew {
    int table_number = 0;
    QString field_name;
    int item_number = 0;
    QString component_numbers;
};

class TKTOrder;

// Raised to the parent window when a child window saved or closed.
using TKTEventHandle = std::function<void(bool b_dirty, int i_component_number, int i_update_type, TKTOrder *fm,
                                          const QString &s_list_field_name, int i_list_table_number, int i_order_number)>;
using TKTCloseEventHandle = std::function<void(int i_handle)>;
using TKTFilterCloseEventHandle = std::function<void(TKTOrder *fm, int i_handle)>;

class TKTOrder : public QWidget, public formula::FormulaHost {
    Q_OBJECT
public:
    explicit TKTOrder(QWidget *parent = nullptr);
    ~TKTOrder() override;

    // ----- showing
    void FormCreate();
    void initFormShowMdi(bool b_active_page);
    void initFormShowModal();

    // ----- entry points: 1, or -1 when a step failed (the opener then closes the window)
    int initAppendDoc(int i_order_type_number);
    int initModifyDoc(int i_order_type_number, int i_number);
    int initQuery(int i_order_type_number);

    // ----- the initialisation chain
    int frame1_initData();
    int frame2_makeDataSet();
    int frame3_makeFrame();
    int frame5_beforeLoadData();
    int frame6_loadData(int i_doc_type);
    void frame7_table_BeforeScroll(dataset::TClientDataSet &ds);
    void frame8_table_AfterScroll(dataset::TClientDataSet &ds);
    void table_EditBeforeScroll(dataset::TClientDataSet &ds);
    void table_EditAfterScroll(dataset::TClientDataSet &ds);
    void frame9_table_initData();
    void frame10_init_doc_stat();
    void frame11_component_old_editbutton();
    void frame12_set_first_focus();
    int scroll_EditChanged(int i_table);
    QString initFilterCaption();
    int buildComponents();

    // ----- look-ups
    int findComByName(const QString &name);
    int findTableByName(const QString &name);
    int findVarByName(const QString &name) const;
    QVariant findVarValueByName(const QString &name) const;
    bool findBackFill(const QString &table_field) const;
    void frame_freeArrays() {}

    // ----- formulas: the value of "result", -1 on any error
    QVariant makeFormula(const QString &s_formula, bool b_variable_compile);
    int iCurrentComponentNumber = 0; // the component whose formula runs (for the compiled engines)

    // ----- FormulaHost
    QVariant callWindowFunction(const QString &upperName, std::span<const QVariant> args) override;
    int showMessage(const QString &text, const QString &caption, int flags) override;
    QDateTime serverTime() override;
    void formulaFailed(const QString &prefix, const QString &errorText) override;

    // ----- script functions answered by the window (scriptfunctions.cpp)
    dataset::TClientDataSet *scriptTable(const QString &name, int i_flag);
    QVariant Script_FieldAsVar(const QString &table, const QString &field, int i_flag, bool b_sql_quotation_marks);
    void Script_SetValue(const QString &table, const QString &field, const QVariant &value, int i_flag);
    void Script_SetSqlCondition(const QString &name, const QString &condition);
    QVariant Script_Function(const QString &name, std::span<const QVariant> values);
    QVariant systemValue(const QString &name);
    QVariant formValue(const QString &name);
    void setFormValue(const QString &name, const QVariant &value);
    // XSetGridFilter: kind "foEqual" adds an equality criterion to a grid column (scriptcontrols.cpp).
    void setGridFilter(const QString &com, const QString &kind, const QVariant &value, const QString &display);
    bool bSearchSelected = false;

    // ----- the error log of this window (XSaveErrorMessage with the document type and number)
    void logError(const QString &text) const;

    // ----- identity and state
    int iOrder_type_number = 0;
    int iOrder_number = -1;
    int iItem_number = 0;
    int iDocStat = 0;
    bool bDirty = false, bDirtyNew = false, bNext = false, bDelete = false, bDeleting = false;
    int iSave_Type_number = 0;

    // ----- tables (index = table_number)
    int iTable_count = 0;
    std::vector<dataset::TClientDataSet *> aCds_Table;
    std::vector<std::unique_ptr<dataset::TDataSource>> aDs_Table;
    std::vector<std::unique_ptr<dataset::TClientDataSet>> aCds_Save;
    QStringList sTable;
    std::vector<int> aMax_item_number, aMax_item_index, aMax_update_index;
    int iMaster_table = 0;
    QString sMaster_field;
    int iMaster_list_table_number = 0;
    int iOperate_table_number = 0;
    int iThis_time_operator_item_number = 0;
    int iLink_parent_table_number = 0;
    int iStart_Update_index = 0;
    int iCurrent_script_table = 0;

    // ----- components and variables
    std::vector<TKTCom> aCom;
    int iCom_length = 0;
    QString sFirstFocusComName;
    int iDrag_com_number1 = 0;
    std::vector<TKTVar> aForm_Var;
    int iForm_Var_Count = 0;
    int i_script_count = 0;
    int iUserSetCount = 0; // report user sets (one per spreadsheet)

    // ----- verify lock
    bool bVerified_Cannot_Edit = false;
    bool bInit_enabled_before_verify = false;
    int iOld_verify_class_number = 0;

    // ----- the reaction gate and scrolling
    bool bOrderStartScroll = false;
    bool bOrderEditValueChanged = false;
    bool bOrderStartScroll_beforeScroll = false;
    bool bOrderEditValueChanged_beforeScroll = false;
    bool bList_UpDown = false;
    // Scrolling and value-change reactions off / on.
    void clearGate() { bOrderStartScroll = bOrderEditValueChanged = false; }
    void openGate() { bOrderStartScroll = bOrderEditValueChanged = true; }

    // ----- relations
    QPointer<TKTOrder> fParent_form;
    int iParent_Component_number = 0;
    int iParent_order_type_number = 0;
    bool fParent_is_key_search = false;
    QPointer<TKTOrder> fChild_form;
    bool bShow_Modal = false;
    bool bActive_Page = false;
    int iFilter_Query_order_type_number = 0;
    QString sFilter_Caption;
    bool bDont_free_tables = false;     // the opener releases the window itself
    bool bUpdate_parent = false, bUpdate_parent_when_save = false;
    bool bScroll_Detail = false;
    int iUpdate_type = 0;
    QString sUpdate_list_field_name;
    int iUpdate_List_table_number = 0;
    QPointer<QWidget> show_modal_main_form;
    bool bFrmCache = false;
    int iMessage_Talking_Employee_Number = 0;
    int iUpdate_back_order_number = 0;
    int iDefault_print_company_number = 0;
    QString sPrint_company_name, sPrint_company_address;

    // ----- save side (filled by the saving code)
    std::vector<TKTSaveDDNew> aSave_DD_New;
    int iSave_DD_New_Count = 0;
    QString sSave_Sql;
    QString sSave_as_file_name;
    QString sAll_Material_Sql;
    QDateTime dtLoadFileAge;
    bool bMain_remind = false, bMain_remind_show_today = false, bMain_warning_show_today = false;
    int iMain_warning_count = 0;

    // ----- events
    TKTEventHandle OnDocSave;
    TKTCloseEventHandle OnFormClose;
    TKTFilterCloseEventHandle OnFilterFormClose;

    // ----- window-local metadata and scratch datasets
    dataset::TClientDataSet cds_order_type, cds_table, cds_clone_table, cds_component, cds_clone_component, cds_var,
        cds_icon, cds_backfill, cds_save_dd, cds_delete_check, cds_order_pv, cds_verify;
    dataset::TClientDataSet cds_t, cds_t1, cds_t2, cds_edit_scroll, cds_search, cds_clone_tmp;

    // ----- form parts
    QWidget *Bevel_top = nullptr, *Bevel_left = nullptr, *Bevel_right = nullptr, *Bevel_bottom = nullptr;
    widgets::Panel *main_panel = nullptr;
    widgets::BarDock *main_BarDockControl = nullptr;
    QWidget *modal_tool_bar = nullptr;
    QLabel *modal_toolbar_caption = nullptr;
    QToolButton *modal_toolbar_max = nullptr, *modal_toolbar_close = nullptr, *modal_toolbar_right = nullptr;

    // ----- the event handlers the built controls call (their reactions grow with the actions and events)
    void ComEvents_ButtonClick(int component_number);
    void ComEvents_RowEditValueChanged(int component_number);
    void ComEvents_EditButtonClick(int component_number, int button);
    void ComEvents_KeyPress(int component_number, QKeyEvent *event);
    void searchEditPropertiesChange(int component_number);
    void ComEvents_PageControl1PageChanging(int component_number, int new_page_tag, bool *allow);
    void ComEvents_GridCellDblClick(int component_number);
    void ComEvents_TreeDblClick(int component_number);
    void ComEvents_FlowChartDblClick(int component_number, int node_tag);
    void ComEvents_SpreadSheetEndEdit(int component_number);
    void GridViewColumnSizeChanged(int component_number);
    void GridViewColumnPosChanged(int component_number);
    void SplitterMoved(int component_number);
    // Every control event the builder wired is told here first (handler name,
    // component number), before the handler runs: a window-wide observer for
    // diagnostics and tests.
    std::function<void(const QString &handler, int component_number)> onControlEvent;
    // Grid painting rules asked for by style keywords (gridlook.cpp):
    // "GridCellColor" colours cells by marker characters, "RowColorBySecondCol"
    // rows by the colour word in their second column, "cellmergingByIndex"
    // merges cells of rows equal in the first column. Invalid colour: no rule.
    QColor ComEvents_CustomDrawCell(int component_number, int dataRow, const QString &text);
    QColor ComEvents_GridGetContentStyle(int component_number, int dataRow);
    bool GridViewColumnCompareRowValuesForCellMering(int component_number, int rowA, int rowB);

    // The action of a component (its row of cds_clone_component is current):
    // the before-formula, the window link or built-in procedure, the formula.
    int variable_action(int component_number);
    // The built-in procedure of the component (actions.cpp): -1 ends the
    // action (no after-formula), 0 when it has none.
    int runActionProcedure(int component_number);

    // Scrolling and value-change reactions off for a while, as they were after.
    class GatePause {
    public:
        explicit GatePause(TKTOrder &w);
        ~GatePause();
        GatePause(const GatePause &) = delete;
        GatePause &operator=(const GatePause &) = delete;

    private:
        TKTOrder &m_w;
        bool m_scroll, m_edit;
    };
    // The open working dataset of a table number, or nullptr.
    dataset::TClientDataSet *tableAt(int t) const;
    int tableSaveMode(int t) const;
    QString tableName(int t) const; // the database table of a table number
    // A column of the acting component's row (cds_clone_component).
    QString textOfComponent(const char *field) const;
    int intOfComponent(const char *field) const;

    // ----- row actions (rowactions.cpp): 1 done, -1 nothing done
    int variable_action_appendRow(int t);
    int variable_action_InsertRow(int t);
    int variable_action_copyRow(int t);
    int variable_action_deleteRow(int t);
    int variable_action_up(int t);
    int variable_action_down(int t);

    // ----- document and file procedures (actions.cpp)
    int variable_action_new();
    void variable_action_copyNew();
    int variable_action_opendialog(int t);
    int variable_action_load_file_to_field(int t);
    int variable_action_save_field_to_file(int t);
    int variable_action_append_file(const QString &s_file_path, int i_procedure, int t);
    // Import and export of grids (excelactions.cpp).
    int variable_action_ImportExcel();
    int variable_action_exportGridTree();

    // ----- window links and navigation (windowlinks.cpp)
    void runWindowLink(int style, int component_number);
    void variable_action_button_mdi_append();
    void variable_action_button_mdi_modify();
    void variable_action_button_mdi_query();
    void variable_action_button_modal_append();
    void variable_action_button_modal_modify();
    void variable_action_button_modal_query(bool b_modal);
    void variable_action_button_delete_dd();
    int variable_action_prior_doc();
    int variable_action_next_doc();
    int variable_action_Scroll_Load_Detail(int i_order_number);
    // What a child window reports when it saved or closed (OnDocSave).
    void updateList(bool b_dirty, int i_component_number, int i_update_type, TKTOrder *fm, const QString &s_list_field_name,
                    int i_list_table_number, int i_doc_number);
    void update_parent_form(bool b_dirty, int i_component_number, int i_update_type, TKTOrder *fm, const QString &s_master_field,
                            int i_table, int i_order_number);
    QPointer<TKTOrder> fScroll_Load_Detail_Form;
    // The modal title bar (modaltitlebar.cpp).
    void modal_toolbar_maxClick();
    void modal_toolbar_rightClick();
    bool dockedRight() const { return m_dockedRight; }

    // Reads the component row (of cds_clone_component) of a component number.
    bool locateComponent(int component_number);
    // The window caption, through the script property "form"."caption".
    void setWindowCaption(const QString &caption);
    QString windowCaption() const { return m_caption; }

    // Where the window lives: a tab of the main window, or a modal dialog.
    QWidget *hostWindow() const;
    int windowTag() const { return m_tag; }

    // ----- opening and closing (closing.cpp)
    // Shows the window as a modal dialog of the main window with its own title
    // bar; returns when the window has closed.
    void showModal();
    // 1 when the window may close, -1 when it stays open.
    int frame_closeCheckModify();
    // Saves, deletes (b_delete), verifies (b_verify) or cancels the
    // verification (b_verify_cancel) of the document through the installed
    // saver (documentsaver.h); 1 on success, -1 when refused or failed.
    int saveData(bool b_delete = false, bool b_verify = false, bool b_verify_cancel = false);
    // Closes a window whose initialisation failed: it leaves its tab and is
    // released, never cached.
    void closeFailed();
    // Clears the links and per-use state of a window taken from the form cache.
    void resetForReuse();
    // Adds a table after the window's own: a copy of another window's table
    // under a name the formulas use (the filter window's tables). Returns its number.
    int addCopiedTable(const QString &name, const dataset::TClientDataSet &source);

    // ----- controls by name (the script properties of XGetProp/XSetProp; scriptcontrols.cpp)
    QVariant controlPropertyByName(const QString &com, const QString &prop, int i_flag = 0);
    void setControlPropertyByName(const QString &com, const QString &prop, const QVariant &value);
    // Makes visible the grid column bound to a field of a table.
    void showColumnOf(int table, const QString &field);
    // The verify lock on or off for every component (verifylock.cpp).
    void applyVerifyLock(bool locked);
    // The row walk of a list-table save that scripts read as "list_delta_update" (nullptr: none).
    void setListWalk(dataset::TClientDataSet *walk) { m_listWalk = walk; }
    // Toolbar buttons shown by the document's state and the role's rights.
    void setButtonsByState();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    friend class ComponentBuilder;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool rightsEnforced() const;
    bool refuseWithoutNewRight();
    void reloadDocument();
    int saveAndStartNew();
    int passToParent(int component_number);
    int appendUnlessLastEmpty(int t);
    void numberNewRow(int t, dataset::TClientDataSet &ds);
    bool rowIsReferenced(int t, dataset::TClientDataSet &ds);
    QString listRowInUse(dataset::TClientDataSet &ds);
    int moveRow(int t, int direction);
    QString attachmentServerPath(const QDateTime &serverTime, const dataset::TClientDataSet &row, const QString &file) const;
    bool chooseFileForField(int t, dataset::TField *&target, QString &path);
    int uploadAttachment(int t, int procedure);
    int downloadAttachment(int t, int mode);
    int stepToDocument(int direction);
    bool mayExport();
    void relateChild(TKTOrder &child, int component_number, int t, bool report, const QString &listKey);
    void showFloating(TKTOrder &child);
    void settleQueryChild(TKTOrder &w, int component_number, bool report);
    bool m_dockedRight = false;
    QRect m_undockedGeometry, m_normalGeometry;
    QPoint m_dragOffset;
    void resetState();
    int runEntry(int i_order_type_number, int docStat, const std::function<int()> &load, bool initData);
    void copyMetadata();
    void installScrollHandlers(int table, dataset::TClientDataSet &ds);
    QString loadQuery(int table, int mode, int docKind, QString *generated);
    void seedMaxima(int table, dataset::TClientDataSet &ds);

    std::vector<std::unique_ptr<dataset::TClientDataSet>> m_ownedTables;
    int m_ownTableCount = 0; // tables of the metadata; copies added later follow them
    dataset::TClientDataSet *m_listWalk = nullptr;        // the list-table walk of a save ("list_delta_update")
    dataset::TClientDataSet *m_searchTableRow = nullptr;  // the search-table row while a search formula runs
    std::unique_ptr<formula::FormulaEvaluator> m_formulas;
    QString m_caption;
    int m_tag = 0;
};

} // namespace kt::document
