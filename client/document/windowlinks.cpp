// Window links: the documents a component opens from this window (new,
// listed, queried, in a tab or floating over it), the delete of a listed
// record of another type, stepping to the previous or next document of the
// parent's list, the detail window that follows the list, and what a child
// window reports back.

#include "client/document/ktorder.h"
#include "client/document/openers.h"
#include "client/data/dahelpers.h"
#include "client/foundation/messages.h"
#include "client/sessiondata/ktdm.h"

namespace kt::document {

using dataset::TClientDataSet;

namespace {

// Reads the type's master field name from fm_order_type, trimmed. The type number is appended to
// the query text.
QString masterFieldOf(int type)
{
    return data::GetString(QStringLiteral("select master_field_name from fm_order_type where order_type_number=") + QString::number(type), 0)
        .trimmed();
}

// The handler a child window reports to: the parent's updateList while the parent lives.
TKTEventHandle reportTo(TKTOrder *parent)
{
    // The QPointer turns the handler into a no-op once the parent window is destroyed, so a late
    // report never reaches a freed window.
    QPointer<TKTOrder> p(parent);
    return [p](bool dirty, int com, int type, TKTOrder *fm, const QString &field, int table, int number) {
        if (p)
            p->updateList(dirty, com, type, fm, field, table, number);
    };
}

// The acting component's row, read once: the child windows a link opens run
// formulas of their own meanwhile.
struct LinkRow {
    // These fields stay zero and the field stays empty when the component cannot be located. The
    // callers' "<= 0" checks then reject the link.
    int component = 0, t = 0, type = 0, updateList = 0, scrollDetail = 0, componentType = 0;
    QString field;
};

} // namespace

// FloatingQuery and ModalQuery share one method and differ only in b_modal. Styles not listed do
// nothing.
void TKTOrder::runWindowLink(int style, int component_number)
{
    switch (style) {
    case LinkStyle::TabAppend: variable_action_button_mdi_append(component_number); break;
    case LinkStyle::TabModify: variable_action_button_mdi_modify(component_number); break;
    case LinkStyle::TabQuery: variable_action_button_mdi_query(component_number); break;
    case LinkStyle::ModalAppend: variable_action_button_modal_append(component_number); break;
    case LinkStyle::ModalModify: variable_action_button_modal_modify(component_number); break;
    case LinkStyle::FloatingQuery: variable_action_button_modal_query(component_number, false); break;
    case LinkStyle::DeleteListed: variable_action_button_delete_dd(component_number); break;
    case LinkStyle::ModalQuery: variable_action_button_modal_query(component_number, true); break;
    default: break;
    }
}

// The parent type, component and form are linked on every call. Only with report does the child
// get the save callback, list table, key field and list-refresh update type.
void TKTOrder::relateChild(TKTOrder &child, int component_number, int t, bool report, const QString &listKey)
{
    child.model().iParent_order_type_number = m_model.iOrder_type_number;
    child.model().iParent_Component_number = component_number;
    child.fParent_form = this;
    if (!report)
        return;
    child.OnDocSave = reportTo(this);
    child.iUpdate_List_table_number = t;
    child.sUpdate_list_field_name = listKey;
    child.bUpdate_parent_when_save = true;
    child.iUpdate_type = model::UpdateType::ListRefresh;
}

// A loaded query window opened by a link: reactions on, nothing pending, and
// when it reports, it tells this window when it closes (not after saves).
void TKTOrder::settleQueryChild(TKTOrder &w, int component_number, bool report)
{
    w.model().openGate();
    w.model().bDirty = w.model().bNext = false;
    if (!report)
        return;
    // Passes table 0 and no key, then overrides three of the flags relateChild has just set.
    relateChild(w, component_number, 0, true, {});
    w.bUpdate_parent = true;
    w.iUpdate_type = 0;
    w.bUpdate_parent_when_save = false;
}

// A child window over this one, placed inside the window at the root of the
// chain of floating windows.
void TKTOrder::showFloating(TKTOrder &child)
{
    // When this window is itself floating under a root, the child goes into that same root rather
    // than into this window. Nested floating windows therefore share one parent widget.
    QWidget *root = bShow_Modal && show_modal_main_form ? show_modal_main_form.data() : static_cast<QWidget *>(this);
    child.show_modal_main_form = root;
    child.setParent(root);
    const QSize area = root->size();
    // A maximized child is un-maximized and sized to the root. Any other child is centred, clamped
    // at 0: in an 800×600 root a 1000×400 child lands at (0, 100).
    if (child.windowState() & Qt::WindowMaximized) {
        child.setWindowState(child.windowState() & ~Qt::WindowMaximized);
        child.setGeometry(QRect(QPoint(0, 0), area));
    } else {
        child.move(std::max(0, (area.width() - child.width()) / 2), std::max(0, (area.height() - child.height()) / 2));
    }
    child.show();
    child.raise();
    child.frame12_set_first_focus();
}

namespace {

LinkRow readLinkRow(DocumentModel &d, int component_number)
{
    LinkRow row;
    row.component = component_number;
    // Only component is set when the component row is missing.
    if (!d.locateComponent(component_number))
        return row;
    row.t = d.intOfComponent("table_number");
    row.type = d.intOfComponent("link_order_type_number");
    row.updateList = d.intOfComponent("f_update_list");
    row.scrollDetail = d.intOfComponent("f_scroll_load_detail");
    row.componentType = d.intOfComponent("component_type_number");
    row.field = d.textOfComponent("field_name").trimmed();
    return row;
}

} // namespace

void TKTOrder::variable_action_button_mdi_append(int component_number)
{
    const LinkRow row = readLinkRow(m_model, component_number);
    int type = row.type;
    // A positive order_type_number on the list's current row overrides the link's type, so a mixed
    // list opens the row's own type.
    if (TClientDataSet *list = m_model.tableAt(row.t); list && intField(*list, QStringLiteral("order_type_number")) > 0)
        type = intField(*list, QStringLiteral("order_type_number"));
    // The check comes after the override, so a zero link type is accepted when the list row
    // supplies one.
    if (row.t < 1 || type <= 0) {
        foundation::ShowMsg(QStringLiteral("table_number<=0 or link_order_type_number<=0"), windowCaption());
        return;
    }
    TKTOrder *w = LoadOrCreateFrm(type);
    relateChild(*w, row.component, row.t, row.updateList > 0, row.updateList > 0 ? masterFieldOf(type) : QString());
    w->initFormShowMdi(true);
    // A negative result from initAppendDoc closes the window and no tab is shown.
    if (w->initAppendDoc(type) < 0) {
        w->closeFailed();
        return;
    }
    showTabCaption(*w, true);
}

namespace {

// The type, number and list key column a modify link opens from the current
// list row; false (after the message of a misconfigured row) when there is
// nothing to open.
bool listedDocument(TKTOrder &w, const LinkRow &row, int &type, int &number, QString &key, const QString &typeMessage)
{
    // A table number of zero or below shows a message. A missing or empty list returns false
    // silently.
    TClientDataSet *list = w.model().tableAt(row.t);
    if (row.t <= 0) {
        foundation::ShowMsg(QStringLiteral("table_number<=0 "), w.windowCaption());
        return false;
    }
    if (!list || list->isEmpty())
        return false;
    // Here the link's type wins over the row's type, the reverse of the append link. The key is
    // the row's field_name, or else the type's master field.
    type = row.type > 0 ? row.type : intField(*list, QStringLiteral("order_type_number"));
    if (type <= 0) {
        foundation::ShowMsg(typeMessage, w.windowCaption());
        return false;
    }
    key = row.field.isEmpty() ? masterFieldOf(type) : row.field;
    number = intField(*list, key);
    // A key value of zero or below means there is nothing to open.
    return number > 0;
}

} // namespace

void TKTOrder::variable_action_button_mdi_modify(int component_number)
{
    const LinkRow row = readLinkRow(m_model, component_number);
    int type = 0, number = 0;
    QString key;
    if (!listedDocument(*this, row, type, number, key, QStringLiteral(" order_type_number<=0")))
        return;
    // fromList is true, so the opened document can later step through the list.
    openDocumentTab(type, number, row.component, row.t, row.updateList > 0, key, true);
}

// A stored document in a tab (from the form cache) as this window's child;
// the tab goes again when the document cannot be loaded (nullptr then).
TKTOrder *TKTOrder::openDocumentTab(int type, int number, int component_number, int t, bool report, const QString &listKey, bool fromList)
{
    TKTOrder *w = LoadOrCreateFrm(type);
    w->bList_UpDown = fromList;
    relateChild(*w, component_number, t, report, listKey);
    w->initFormShowMdi(true);
    if (w->initModifyDoc(type, number) < 0) {
        w->closeFailed();
        return nullptr;
    }
    showTabCaption(*w, true);
    return w;
}

void TKTOrder::variable_action_button_modal_append(int component_number)
{
    const LinkRow row = readLinkRow(m_model, component_number);
    if (row.t <= 0 || row.type <= 0) {
        foundation::ShowMsg(QStringLiteral("table_number<=0 or link_order_type_number<=0"), windowCaption());
        return;
    }
    // When a detail window is docked on the right, the new document starts in it instead of in a
    // new floating window.
    if (fScroll_Load_Detail_Form && fScroll_Load_Detail_Form->dockedRight()) {
        fScroll_Load_Detail_Form->variable_action_new();
        return;
    }
    // The window is created hidden and parented to this one. On a failed init it is deleted at
    // once, before it is ever shown.
    auto *w = new TKTOrder(this);
    w->hide();
    w->bShow_Modal = true;
    fChild_form = w;
    relateChild(*w, row.component, row.t, row.updateList > 0, row.updateList > 0 ? masterFieldOf(row.type) : QString());
    if (w->initAppendDoc(row.type) < 0) {
        delete w;
        return;
    }
    w->initFormShowModal();
    showFloating(*w);
}

void TKTOrder::variable_action_button_modal_modify(int component_number)
{
    const LinkRow row = readLinkRow(m_model, component_number);
    int type = 0, number = 0;
    QString key;
    if (!listedDocument(*this, row, type, number, key, QStringLiteral("order_type_number<=0")))
        return;
    // With scroll-detail set and a detail window already open, that window loads the number
    // instead of a new one being opened.
    if (row.scrollDetail > 0 && fScroll_Load_Detail_Form) {
        fScroll_Load_Detail_Form->variable_action_Scroll_Load_Detail(number);
        return;
    }
    auto *w = new TKTOrder(this);
    w->hide();
    w->bShow_Modal = true;
    w->bList_UpDown = true;
    fChild_form = w;
    // A modify link always reports back, whatever f_update_list says.
    relateChild(*w, row.component, row.t, true, key);
    if (w->initModifyDoc(type, number) < 0) {
        delete w;
        return;
    }
    w->initFormShowModal();
    // The new window becomes the detail window, so later scroll-detail links reuse it. Its right
    // toolbar is shown.
    if (row.scrollDetail > 0) {
        fScroll_Load_Detail_Form = w;
        w->bScroll_Detail = true;
        w->modal_toolbar_right->show();
    }
    showFloating(*w);
}

void TKTOrder::variable_action_button_mdi_query(int component_number)
{
    const LinkRow row = readLinkRow(m_model, component_number);
    if (row.type <= 0)
        return;
    // askQueryFilter may fill filter. A cancel opens nothing, and after the build the filter is
    // released whether or not the build succeeded.
    std::unique_ptr<TKTOrder> filter;
    if (askQueryFilter(row.type, this, filter) == FilterOutcome::Cancelled)
        return;
    TKTOrder *w = LoadOrCreateFrm(row.type);
    // Relates without reporting here; settleQueryChild relates again with reporting when
    // f_update_list is set.
    relateChild(*w, row.component, row.t, false, {});
    fChild_form = w;
    w->initFormShowMdi(true);
    const bool built = buildQueryWindow(*w, row.type, filter.get());
    filter.reset();
    if (!built) {
        w->closeFailed();
        return;
    }
    // The tab query reports only when f_update_list is set; the floating and modal queries always
    // report.
    settleQueryChild(*w, row.component, row.updateList > 0);
    w->model().frame11_component_old_editbutton();
    showTabCaption(*w, true);
}

void TKTOrder::variable_action_button_modal_query(int component_number, bool b_modal)
{
    const LinkRow row = readLinkRow(m_model, component_number);
    if (row.type <= 0)
        return;
    std::unique_ptr<TKTOrder> filter;
    if (askQueryFilter(row.type, this, filter) == FilterOutcome::Cancelled)
        return;
    auto *w = new TKTOrder(this);
    w->hide();
    w->bShow_Modal = true;
    w->bDont_free_tables = true;
    relateChild(*w, row.component, row.t, false, {});
    fChild_form = w;
    // The child learns whether the acting component is a search editor.
    w->fParent_is_key_search = model::ComponentType::isSearchEditor(row.componentType);
    const bool built = buildQueryWindow(*w, row.type, filter.get());
    filter.reset();
    if (!built) {
        delete w;
        return;
    }
    settleQueryChild(*w, row.component, true);
    w->model().frame10_init_doc_stat();
    w->initFormShowModal();
    // A floating query stays open after this returns. A modal one blocks in showModal.
    if (!b_modal) {
        showFloating(*w);
        return;
    }
    // If the window is destroyed while the dialog runs, the QPointer becomes null and the delete
    // does nothing.
    QPointer<TKTOrder> shown(w);
    w->showModal();
    // The dialog is over and the window has reported back: it goes.
    delete shown.data();
}

void TKTOrder::variable_action_button_delete_dd(int component_number)
{
    const LinkRow row = readLinkRow(m_model, component_number);
    TClientDataSet *list = m_model.tableAt(row.t);
    // A missing or empty list, or a link type of zero or below, returns without a message.
    if (!list || list->isEmpty() || row.type <= 0)
        return;
    const QString key = masterFieldOf(row.type);
    const int number = intField(*list, key);
    if (number <= 0)
        return;
    // A parentless hidden window does the delete: it loads the document, then saves it with a
    // Delete request. The unique_ptr frees it on either failure, and the list is left untouched.
    std::unique_ptr<TKTOrder> w(new TKTOrder());
    w->hide();
    w->bDont_free_tables = true;
    w->model().bDeleting = true;
    if (w->initModifyDoc(row.type, number) < 0 || w->saveData(model::SaveRequest::Delete) < 0)
        return;
    w.reset();
    {
        // Under the gate pause and with controls disabled, every list row whose key equals the
        // deleted number is removed.
        DocumentModel::GatePause pause(m_model);
        list->disableControls();
        model::removeRowsWithKey(*list, key, number);
        list->enableControls();
    }
    // The after-scroll step runs once, after the pause ends. Then the component's variable_formula
    // runs if it is not blank.
    m_model.frame8_table_AfterScroll(*list);
    if (m_model.locateComponent(row.component))
        if (const QString formula = m_model.textOfComponent("variable_formula"); !formula.trimmed().isEmpty())
            m_model.makeFormula(formula, false, row.component);
}

// ------------------------------------------------------------ previous / next

int TKTOrder::variable_action_prior_doc(int component_number) { return stepToDocument(-1, component_number); }
// Previous and next differ only in the step direction, -1 or +1.
int TKTOrder::variable_action_next_doc(int component_number) { return stepToDocument(1, component_number); }

int TKTOrder::stepToDocument(int direction, int component_number)
{
    // A new document cannot step, and a negative answer from the unsaved-changes check stops the
    // step.
    if (m_model.iDocStat == DocKind::New || frame_closeCheckModify() < 0)
        return -1;
    if (!m_model.locateComponent(component_number))
        return -1;
    // The link type and update flag come from this window's acting component. List table and key
    // come from the parent component that opened this window.
    const int actingType = m_model.intOfComponent("link_order_type_number");
    const int actingUpdateList = m_model.intOfComponent("f_update_list");
    TKTOrder *parent = fParent_form;
    if (!parent || !parent->model().locateComponent(m_model.iParent_Component_number))
        return -1;
    const int t = parent->model().intOfComponent("table_number");
    const QString key = parent->model().textOfComponent("field_name").trimmed();
    TClientDataSet *list = parent->model().tableAt(t);
    if (!list || list->isEmpty() || !list->findField(key))
        return -1;
    {
        DocumentModel::GatePause pause(parent->model());
        // The cursor moves past rows holding this document's number and stops when recNo no longer
        // changes at an edge. With numbers 5, 7, 9 on 7, +1 reaches 9. On 9 it stays, so nothing
        // reloads but 1 is returned.
        while (list->fieldByName(key)->asInteger() == m_model.iOrder_number) {
            const int before = list->recNo();
            list->moveBy(direction);
            if (list->recNo() == before)
                break;
        }
    }
    const int target = list->fieldByName(key)->asInteger();
    // The type is the link's type, else the row's order_type_number, else this window's own type.
    int type = actingType;
    if (type <= 0 && list->findField(QStringLiteral("order_type_number")))
        type = list->fieldByName(QStringLiteral("order_type_number"))->asInteger();
    if (type <= 0)
        type = m_model.iOrder_type_number;

    // For a different type a new tab opens and this window closes, even when the load fails.
    // Reporting is copied from this window only when the acting component has f_update_list.
    if (type != m_model.iOrder_type_number) {
        TKTOrder *w = LoadOrCreateFrm(type);
        w->bList_UpDown = true;
        w->fParent_form = parent;
        w->model().iParent_Component_number = m_model.iParent_Component_number;
        w->initFormShowMdi(true);
        if (w->initModifyDoc(type, target) < 0) {
            w->closeFailed();
        } else {
            // The parent type is copied only after a successful load.
            w->model().iParent_order_type_number = m_model.iParent_order_type_number;
            if (actingUpdateList > 0) {
                w->OnDocSave = reportTo(parent);
                w->iUpdate_List_table_number = iUpdate_List_table_number;
                w->sUpdate_list_field_name = sUpdate_list_field_name;
                w->bUpdate_parent_when_save = bUpdate_parent_when_save;
                w->iUpdate_type = model::UpdateType::ListRefresh;
            }
            showTabCaption(*w, true);
        }
        close();
    } else if (target != m_model.iOrder_number) {
        m_model.iOrder_number = target;
        reloadDocument();
    }
    return 1;
}

// New documents are refused. The reload happens only when the unsaved-changes check returns a
// positive value and the number differs.
int TKTOrder::variable_action_Scroll_Load_Detail(int i_order_number)
{
    if (m_model.iDocStat == DocKind::New)
        return -1;
    if (frame_closeCheckModify() > 0 && i_order_number != m_model.iOrder_number) {
        m_model.iOrder_number = i_order_number;
        reloadDocument();
    }
    TKTOrder *parent = fParent_form;
    // Without a parent, or when its component cannot be found, this still returns 1.
    if (!parent || !parent->model().locateComponent(m_model.iParent_Component_number))
        return 1;
    const int t = parent->model().intOfComponent("table_number");
    const QString key = parent->model().textOfComponent("field_name").trimmed();
    TClientDataSet *list = parent->model().tableAt(t);
    if (!list || list->isEmpty())
        return -1;
    // The parent's list cursor is moved to this document only when the key field exists and the
    // row differs, under a gate pause so the move triggers no reactions.
    if (list->findField(key) && list->fieldByName(key)->asInteger() != m_model.iOrder_number) {
        DocumentModel::GatePause pause(parent->model());
        list->locate(key, m_model.iOrder_number);
    }
    return 1;
}

} // namespace kt::document
