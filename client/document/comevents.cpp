// What the built controls call. A button, menu item or tab runs its
// component's action; an edited value is posted and runs its component's
// formula; Enter in an editor moves on; a flow chart opens the document of a
// node; layout changes are remembered for the window's layout; the message
// endpoint's two messages run the type's receive formula.

#include "client/document/ktorder.h"
#include "client/document/endpointmessages.h"
#include "client/document/openers.h"
#include "client/document/searchpopup.h"
#include "client/foundation/messages.h"
#include "client/shell/mainwindow.h"
#include "platform/widgets/bandedview.h"
#include "platform/widgets/dbeditor.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTabWidget>

namespace kt::document {

using dataset::TClientDataSet;

void TKTOrder::ComEvents_ButtonClick(int component_number)
{
    // The value being typed into an editor reaches its row before the action runs.
    if (QWidget *typing = QApplication::focusWidget(); typing && isAncestorOf(typing))
        typing->clearFocus();
    variable_action(component_number);
}

void TKTOrder::ComEvents_EditButtonClick(int component_number, int button)
{
    if (!m_model.locateComponent(component_number))
        return;
    const int type = m_model.intOfComponent("component_type_number");
    const bool search = type == ComponentType::SearchRow || type == ComponentType::GridSearchColumn || type == ComponentType::SearchButtonEdit;
    // A search editor that may not be changed says why instead of searching.
    if ((button == 0 || button == 1) && search && m_model.intOfComponent("f_unable") >= 1) {
        if (const QString why = m_model.textOfComponent("unabled_message"); !why.trimmed().isEmpty())
            foundation::ShowMsg(why, windowCaption());
        return;
    }
    int target = component_number;
    if (button == 1)
        target = m_model.intOfComponent("search_new_component_number");
    else if (button == 2)
        target = m_model.intOfComponent("modify_dd_component_number");
    if (target > 0)
        variable_action(target);
}

void TKTOrder::ComEvents_RowEditValueChanged(int component_number)
{
    if (!m_model.bOrderEditValueChanged)
        return;
    // A value changed elsewhere gives up the search of another editor first.
    if (searchResultsOpen() && m_model.search.component != component_number)
        searchEsc();
    ComEvents_ComEditValueChanged(component_number);
}

void TKTOrder::ComEvents_ComEditValueChanged(int i_com)
{
    if (!m_model.locateComponent(i_com))
        return;
    const int t = m_model.intOfComponent("table_number");
    const int type = m_model.intOfComponent("component_type_number");
    const int parent = m_model.intOfComponent("parent_component_number");
    const QString formula = m_model.textOfComponent("variable_formula");
    const QString condition = m_model.textOfComponent("search_condition");
    const int asScroll = m_model.intOfComponent("f_editchanged_as_scroll");
    const int parentType = parent > 0 && parent < int(aCom.size()) ? aCom[size_t(parent)].type_number : 0;
    const bool inView = parentType == ComponentType::Grid || parentType == ComponentType::TreeList;

    // The edited row is posted, so that the formula sees the stored value.
    if ((inView || !condition.trimmed().isEmpty() || !formula.trimmed().isEmpty()) && type != ComponentType::ChangeTriggerEdit) {
        DocumentModel::GatePause pause(m_model);
        if (TClientDataSet *rows = m_model.tableAt(t); rows && (inView || asScroll < 1)) {
            if (!inView && !rows->isEmpty())
                model::editRow(*rows);
            model::postRow(*rows);
        }
    }
    if (!ComponentType::isSearchEditor(type) && condition.trimmed().isEmpty() && !formula.trimmed().isEmpty())
        m_model.makeFormula(formula, true, i_com);
}

void TKTOrder::ComEvents_KeyPress(int component_number, QKeyEvent *key)
{
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return;
    // What was typed reaches the row before the focus moves on.
    if (auto *editor = qobject_cast<widgets::DBEditor *>(itemOf(component_number)))
        editor->commit();
    key->accept();
    focusNextChild();
}

void TKTOrder::ComEvents_PageControl1PageChanging(int, int new_page_tag, bool *allow)
{
    if (allow)
        *allow = true;
    if (new_page_tag > 0)
        variable_action(new_page_tag);
}

void TKTOrder::ComEvents_GridCellDblClick(int component_number)
{
    if (!m_model.locateComponent(component_number))
        return;
    const int target = m_model.intOfComponent("dblclick_component_number");
    if (target > 0)
        variable_action(target);
}

void TKTOrder::ComEvents_TreeDblClick(int component_number)
{
    ComEvents_GridCellDblClick(component_number);
}

void TKTOrder::ComEvents_FlowChartDblClick(int component_number, int node_tag, const QString &node_data)
{
    const int type = node_data.trimmed().toInt();
    if (node_tag <= 0 || type <= 0 || !m_model.locateComponent(component_number))
        return;
    try {
        openDocumentTab(type, node_tag, component_number, m_model.intOfComponent("table_number"), m_model.intOfComponent("f_update_list") > 0, {},
                        true);
    } catch (const std::exception &) {
        // A node that leads nowhere opens nothing.
    }
}

void TKTOrder::ComEvents_SpreadSheetEndEdit(int component_number)
{
    ComEvents_RowEditValueChanged(component_number);
}

void TKTOrder::GridViewColumnSizeChanged(int)
{
    bFrame_size_changed = true;
}

void TKTOrder::GridViewColumnPosChanged(int)
{
    bFrame_size_changed = true;
}

void TKTOrder::SplitterMoved(int)
{
    bFrame_size_changed = true;
}

// ------------------------------------------------------------ the message endpoint

void TKTOrder::message_7e9()
{
    if (const QString formula = m_model.orderTypeText("formula_receipt_message"); !formula.trimmed().isEmpty())
        m_model.makeFormula(formula, false);
}

void TKTOrder::message_7ea()
{
    message_7e9();
}

int deliverEndpointMessage(EndpointMessage message, int talkingEmployee, int orderType)
{
    if (!shell::MainFrmOne)
        return 0;
    int told = 0;
    QTabWidget *pages = shell::MainFrmOne->mainPage();
    for (int i = 0; i < pages->count(); ++i) {
        auto *w = qobject_cast<TKTOrder *>(shell::MainFrmOne->hostedWindow(shell::MainFrmOne->pageTag(i)));
        if (!w)
            continue;
        const QString hint = shell::MainFrmOne->pageHint(i);
        if (message == EndpointMessage::SignedInOrOut && hint.contains(QLatin1String("loginout"))) {
            w->message_7e9();
            ++told;
        } else if (message == EndpointMessage::ChatMessage
                 && (hint == QStringLiteral("talking") + QString::number(talkingEmployee)
                     || hint == QStringLiteral("talking") + QString::number(talkingEmployee) + QStringLiteral("loginout"))
                 && shell::MainFrmOne->pageHelpKeyword(i) == QString::number(orderType)) {
            w->message_7ea();
            ++told;
        }
    }
    return told;
}

} // namespace kt::document
