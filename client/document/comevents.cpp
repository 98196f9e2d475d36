// What the built controls call. A button, menu item or tab runs its
// component's action; the reactions to edits, searches, double clicks and
// layout changes are the component events, which grow here as they are built.

#include "client/document/ktorder.h"

namespace kt::document {

void TKTOrder::ComEvents_ButtonClick(int component_number)
{
    if (locateComponent(component_number))
        variable_action(component_number);
}

int TKTOrder::variable_action(int component_number)
{
    try {
        iCurrentComponentNumber = component_number;
        const QString before = cds_clone_component.fieldByName(QStringLiteral("variable_formula_before_button"))->asString();
        if (!before.trimmed().isEmpty() && makeFormula(before, false).toDouble() < 0)
            return -1;
        if (runActionProcedure(component_number) < 0)
            return -1;
        if (!locateComponent(component_number))
            return -1;
        const QString formula = cds_clone_component.fieldByName(QStringLiteral("variable_formula"))->asString();
        if (!formula.trimmed().isEmpty()) {
            iCurrentComponentNumber = component_number;
            if (makeFormula(formula, true).toDouble() < 0)
                return -1;
        }
        return 1;
    } catch (const std::exception &e) {
        logError(QStringLiteral("variable_action   com:%1  %2").arg(component_number).arg(QString::fromUtf8(e.what())));
        return -1;
    }
}

void TKTOrder::ComEvents_RowEditValueChanged(int) {}
void TKTOrder::ComEvents_EditButtonClick(int, int) {}
void TKTOrder::ComEvents_KeyPress(int, QKeyEvent *) {}
void TKTOrder::searchEditPropertiesChange(int) {}
void TKTOrder::ComEvents_PageControl1PageChanging(int, int, bool *) {}
void TKTOrder::ComEvents_GridCellDblClick(int) {}
void TKTOrder::ComEvents_TreeDblClick(int) {}
void TKTOrder::ComEvents_FlowChartDblClick(int, int) {}
void TKTOrder::ComEvents_SpreadSheetEndEdit(int) {}
void TKTOrder::GridViewColumnSizeChanged(int) {}
void TKTOrder::GridViewColumnPosChanged(int) {}
void TKTOrder::SplitterMoved(int) {}

} // namespace kt::document
