// What the built controls call. A button, menu item or tab runs its
// component's action; the reactions to edits, searches, double clicks and
// layout changes are the component events, which grow here as they are built.

#include "client/document/ktorder.h"

namespace kt::document {

void TKTOrder::ComEvents_ButtonClick(int component_number)
{
    if (m_model.locateComponent(component_number))
        variable_action(component_number);
}

void TKTOrder::ComEvents_RowEditValueChanged(int) {}
void TKTOrder::ComEvents_EditButtonClick(int, int) {}
void TKTOrder::ComEvents_KeyPress(int, QKeyEvent *) {}
void TKTOrder::searchEditPropertiesChange(int) {}
void TKTOrder::ComEvents_PageControl1PageChanging(int, int, bool *) {}
void TKTOrder::ComEvents_GridCellDblClick(int component_number)
{
    if (!m_model.locateComponent(component_number))
        return;
    const int target = m_model.intOfComponent("dblclick_component_number");
    if (target > 0 && m_model.locateComponent(target))
        variable_action(target);
}

void TKTOrder::ComEvents_TreeDblClick(int component_number) { ComEvents_GridCellDblClick(component_number); }
void TKTOrder::ComEvents_FlowChartDblClick(int, int) {}
void TKTOrder::ComEvents_SpreadSheetEndEdit(int) {}
void TKTOrder::GridViewColumnSizeChanged(int) {}
void TKTOrder::GridViewColumnPosChanged(int) {}
void TKTOrder::SplitterMoved(int) {}

} // namespace kt::document
