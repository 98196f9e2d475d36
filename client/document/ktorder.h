#pragma once

// TKTOrder — the one document window class. It owns one document model
// (client/model: the type's metadata rows, the datasets, variables, state,
// formulas and loading) and builds its controls on it: frame3 runs the
// component builder (componentbuilder.cpp) between the model's frame2 and
// frame5. The window keeps the controls, their events, the actions of
// buttons and menus, the links to other windows and the closing; it answers
// what the model asks of a view (caption, verify lock, toolbar state, the
// parent and child documents, the functions scripts call on controls).

#include "client/model/componentrow.h"
#include "client/model/componenttypes.h"
#include "client/model/documentkinds.h"
#include "client/model/linkstyles.h"
#include "client/model/procedures.h"
#include "client/model/savemodes.h"
#include "client/model/documentmodel.h"
#include "client/model/fieldvalues.h"
#include "client/model/savekinds.h"

#include <QPointer>
#include <QRect>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QToolButton;

namespace kt::report {
class ReportEngine;
struct ReportTemplate;
}

namespace kt::widgets {
class Panel;
class BarDock;
class ViewStyles;
}

namespace kt::document {

class ComponentBuilder;
class SearchPopup;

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
    bool b_enabled_when_verified = false;
};

// The names of the metadata's numbers.
namespace ComponentType = model::ComponentType;
namespace AlignType = model::AlignType;
namespace DocKind = model::DocKind;
namespace LinkStyle = model::LinkStyle;
namespace Procedure = model::Procedure;
namespace SaveMode = model::SaveMode;
using model::SaveRequest;

using model::ComponentRow;
using model::locateComponentRow;
using model::writeComponentColumn;
using model::DocumentModel;
using model::TKTSaveDDNew;
using model::TKTVar;
using model::hasField;
using model::intField;
using model::textField;

class TKTOrder;

// Raised to the parent window when a child window saved or closed.
using TKTEventHandle = std::function<void(bool b_dirty, int i_component_number, int i_update_type, TKTOrder *fm,
                                          const QString &s_list_field_name, int i_list_table_number, int i_order_number)>;
using TKTCloseEventHandle = std::function<void(int i_handle)>;
using TKTFilterCloseEventHandle = std::function<void(TKTOrder *fm, int i_handle)>;

class TKTOrder : public QWidget, public model::DocumentView {
    Q_OBJECT
public:
    explicit TKTOrder(QWidget *parent = nullptr);
    ~TKTOrder() override;

    DocumentModel &model() { return m_model; }
    const DocumentModel &model() const { return m_model; }

    // ----- showing
    void FormCreate();
    void initFormShowMdi(bool b_active_page);
    void initFormShowModal();

    // ----- entry points: 1, or -1 when a step failed (the opener then closes the window)
    int initAppendDoc(int i_order_type_number);
    int initModifyDoc(int i_order_type_number, int i_number);
    int initQuery(int i_order_type_number);

    // ----- the window's steps of the initialisation (the others are the model's)
    int frame3_makeFrame();
    void frame12_set_first_focus();
    int buildComponents();
    int findComByName(const QString &name);
    void frame_freeArrays() {}

    // ----- the functions of the formula library on controls (scriptcontrols.cpp)
    QVariant controlPropertyByName(const QString &com, const QString &prop, int i_flag = 0);
    void setControlPropertyByName(const QString &com, const QString &prop, const QVariant &value);
    // XSetGridFilter: kind "foEqual" adds an equality criterion to a grid column.
    void setGridFilter(const QString &com, const QString &kind, const QVariant &value, const QString &display);
    // Makes visible the grid column bound to a field of a table.
    void showColumnOf(int table, const QString &field);
    // The verify lock on or off for every component (verifylock.cpp).
    void applyVerifyLock(bool locked) override;
    // Toolbar buttons shown by the document's state and the role's rights.
    void setButtonsByState();

    // ----- components
    std::vector<TKTCom> aCom;
    int iCom_length = 0;
    int iDrag_com_number1 = 0;
    int iUserSetCount = 0; // report user sets (one per spreadsheet)
    bool bVerified_Cannot_Edit = false;
    bool bFrame_size_changed = false; // a column or splitter moved: the layout is saved on closing
    bool bInit_enabled_before_verify = false;

    // ----- relations and hosting
    QPointer<TKTOrder> fParent_form;
    bool fParent_is_key_search = false;
    QPointer<TKTOrder> fChild_form;
    QPointer<TKTOrder> fScroll_Load_Detail_Form;
    bool bShow_Modal = false;
    bool bActive_Page = false;
    bool bList_UpDown = false;
    bool bDont_free_tables = false;     // the opener releases the window itself
    bool bScroll_Detail = false;
    QPointer<QWidget> show_modal_main_form;
    // What this window reports to its parent, and when.
    bool bUpdate_parent = false;
    bool bUpdate_parent_when_save = false;
    int iUpdate_type = 0;
    QString sUpdate_list_field_name;
    int iUpdate_List_table_number = 0;

    // ----- events
    TKTEventHandle OnDocSave;
    TKTCloseEventHandle OnFormClose;
    TKTFilterCloseEventHandle OnFilterFormClose;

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
    // ----- searching (search.cpp)
    void searchSelect();
    void searchEsc();
    void searchNewButtonClick();
    void searchBackToEdit(int component_number) override;
    // A key in a search editor; true when the search took it.
    bool searchEditorKeyDown(int component_number, QKeyEvent *key);
    // The pop-up of the search (made on first use).
    SearchPopup &searchPopup();
    void ComEvents_PageControl1PageChanging(int component_number, int new_page_tag, bool *allow);
    void ComEvents_GridCellDblClick(int component_number);
    void ComEvents_TreeDblClick(int component_number);
    void ComEvents_FlowChartDblClick(int component_number, int node_tag, const QString &node_data);
    // The common reaction to a changed value: the row posted, the formula run.
    void ComEvents_ComEditValueChanged(int i_com);
    // The message endpoint: a user signed in or out (0x7E9), a chat message
    // arrived for this window (0x7EA); both run the receive formula.
    void message_7e9();
    void message_7ea();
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

    // The action of a component: the before-formula, the window link or
    // built-in procedure, the formula. 1 done, -1 stopped.
    int variable_action(int component_number);
    // The built-in procedure of the component (actions.cpp): -1 ends the
    // action (no after-formula), 0 when it has none.
    int runActionProcedure(int component_number);

    // ----- document and file procedures (actions.cpp)
    int variable_action_new();
    void variable_action_copyNew();
    // The file procedures act on the acting component's row (cds_clone_component's current row).
    int variable_action_opendialog(int t);
    int variable_action_load_file_to_field(int t);
    int variable_action_save_field_to_file(int t);
    int variable_action_append_file(const QString &s_file_path, int i_procedure, int t);
    // Files dropped on the grid that takes them (iDrag_com_number1), attached
    // by its file component (filedrop.cpp).
    void DragFileProc1(const QStringList &files);
    // Import and export of grids (excelactions.cpp).
    int variable_action_ImportExcel();
    int variable_action_exportGridTree();

    // ----- printing (printing.cpp): 1 done, -1 refused or cancelled
    int variable_action_printDoc(bool b_sel_company_name);
    int variable_action_printSetup();
    // Chooses a template (i_flag 1 print, 2 design) and makes it the current
    // row of the template cache; 1 when it has content.
    int variable_action_printInit_selfr3(bool b_sel_company, int i_flag);
    // Exposes the printable tables and the spreadsheets to the report.
    int variable_action_printInit(int i_flag);
    // The script's "print": the template by name, mode "1" preview, "2" designer.
    int printByTemplateName(const QString &templateName, const QString &mode);
    dataset::TClientDataSet cds_select_print; // the templates offered to this window

    // ----- window links and navigation (windowlinks.cpp)
    void runWindowLink(int style, int component_number);
    void variable_action_button_mdi_append(int component_number);
    void variable_action_button_mdi_modify(int component_number);
    void variable_action_button_mdi_query(int component_number);
    void variable_action_button_modal_append(int component_number);
    void variable_action_button_modal_modify(int component_number);
    void variable_action_button_modal_query(int component_number, bool b_modal);
    void variable_action_button_delete_dd(int component_number);
    int variable_action_prior_doc(int component_number);
    int variable_action_next_doc(int component_number);
    int variable_action_Scroll_Load_Detail(int i_order_number);
    // What a child window reports when it saved or closed (OnDocSave).
    void updateList(bool b_dirty, int i_component_number, int i_update_type, TKTOrder *fm, const QString &s_list_field_name,
                    int i_list_table_number, int i_doc_number);
    void update_parent_form(bool b_dirty, int i_component_number, int i_update_type, TKTOrder *fm, const QString &s_master_field,
                            int i_table, int i_order_number);
    // The modal title bar (modaltitlebar.cpp).
    void modal_toolbar_maxClick();
    void modal_toolbar_rightClick();
    bool dockedRight() const { return m_dockedRight; }

    // The window caption (the model's), also through the script property "form"."caption".
    void setWindowCaption(const QString &caption) { m_model.setCaption(caption); }
    QString windowCaption() const { return m_model.caption(); }

    // Where the window lives: a tab of the main window, or a modal dialog.
    QWidget *hostWindow() const;
    int windowTag() const { return m_tag; }

    // ----- opening and closing (closing.cpp)
    // Shows the window as a modal dialog of the main window with its own title
    // bar; returns when the window has closed.
    void showModal();
    // 1 when the window may close, -1 when it stays open.
    int frame_closeCheckModify();
    // Saves, deletes, verifies or withdraws the verification of the document
    // through the save pipeline; 1 on success, -1 when refused or failed.
    int saveData(model::SaveRequest request = model::SaveRequest::Save);
    // OnDocSave to the parent window after a save (or when a script asks for it).
    void reportSaved() override;
    // Closes a window whose initialisation failed: it leaves its tab and is
    // released, never cached.
    void closeFailed();
    // Tells the parent about this window's document (OnDocSave), dirty or not.
    void raiseDocSave(bool dirty);
    // Clears the links and per-use state of a window taken from the form cache.
    void resetForReuse();
    // Stores the user's column widths, order, bands and grouping of the type
    // when they changed (layoutsaving.cpp); failures only go to the error journal.
    void save_frame_size();

    // ----- DocumentView
    void typeCopied() override;
    int buildControls() override { return frame3_makeFrame(); }
    void showColumn(int table, const QString &field) override { showColumnOf(table, field); }
    void documentLoaded() override;
    void documentStateChanged() override { setButtonsByState(); }
    void showCaption(const QString &caption) override;
    bool searchResultsOpen() const override; // a search pop-up or no-result panel shows
    QWidget *dialogParent() const override { return window(); }
    void sessionFontChanged() override;
    DocumentModel *relatedDocument(int flag) const override;
    bool childVisible() const override { return fChild_form && fChild_form->isVisible(); }
    bool answerViewFunction(const QString &upperName, std::span<const QVariant> args, QVariant &result) override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    friend class ComponentBuilder;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool refuseWithoutNewRight();
    bool layoutChanged();
    void reloadDocument();
    int saveAndStartNew();
    int passToParent(int component_number);
    QString attachmentServerPath(const QDateTime &serverTime, const dataset::TClientDataSet &row, const QString &file) const;
    bool chooseFileForField(int t, dataset::TField *&target, QString &path);
    // The role may upload and the document is saved; says why not otherwise.
    bool mayAttachFiles();
    int uploadAttachment(int t, int procedure);
    int downloadAttachment(int t, int mode);
    int stepToDocument(int direction, int component_number);
    bool mayExport();
    void relateChild(TKTOrder &child, int component_number, int t, bool report, const QString &listKey);
    void showFloating(TKTOrder &child);
    void settleQueryChild(TKTOrder &w, int component_number, bool report);
    bool printTableHasCaption(const QString &table, const QString &caption);
    bool verifiedForPrinting(int needed) const;
    std::optional<report::ReportTemplate> cachedTemplate();
    void showReportPreview(const report::ReportTemplate &tpl);
    void showReportDesigner(const report::ReportTemplate &tpl);
    QVariant Script_Function(const QString &name, std::span<const QVariant> values, bool &answered);
    void openChildDocument(int type, int number); // XFunction "mdi_modify"
    // A stored document in a tab as this window's child (nullptr when it cannot be loaded).
    TKTOrder *openDocumentTab(int type, int number, int component_number, int t, bool report, const QString &listKey, bool fromList);
    void buildSearchColumns();
    // Reports of child windows (reportback.cpp).
    bool takeKeyPick(TKTOrder *fm);
    void takeButtonEditClose();
    bool copyLinkedRows(int component_number, TKTOrder *fm, int i_table);
    void copyRowsOfTable(TKTOrder &childWindow, int sourceTable, int target, const std::vector<std::pair<QString, QString>> &columns,
                         int copyType);
    void copyChildDocumentIntoList(DocumentModel &child, int i_table);
    QString listRowsQuery(int i_table, const QString &s_master_field, int i_order_number) const;
    bool refreshListedDocument(const QString &s_master_field, int i_table, int i_order_number);
    void showNoResult(const model::SearchComponent &c);
    bool searchPopupKey(QKeyEvent *key);
    QObject *itemOf(int component_number) const;
    int focusedRowOf(int component_number) const;
    QString editorTextOf(int component_number) const;
    QRect editorRectOf(int component_number) const;

    // The destructor deletes the controls bound to its tables before it goes.
    DocumentModel m_model;
    bool m_dockedRight = false;
    QRect m_undockedGeometry;
    QRect m_normalGeometry;
    QPoint m_dragOffset;
    int m_tag = 0;
    std::unique_ptr<SearchPopup> m_search;
    std::unique_ptr<report::ReportEngine> m_report; // the datasets and functions of the last print
    int m_searchColumnsFor = -1; // the search definition the pop-up's columns were made for
};

} // namespace kt::document
