// The reactions to cursor moves in a document's tables: the after-scroll
// formula of a table, tables whose rows may not change while scrolled, and
// the change-trigger components whose formulas follow a table's row.

#include "client/model/documentmodel.h"
#include "client/model/fieldvalues.h"

namespace kt::model {

using dataset::TClientDataSet;
using dataset::TField;

// ------------------------------------------------------------ scrolling

void DocumentModel::frame7_table_BeforeScroll(TClientDataSet &)
{
    // The flags stay as they are: the after-scroll handler decides.
}

void DocumentModel::frame8_table_AfterScroll(TClientDataSet &ds)
{
    if (!gateOpen() || ds.isEmpty())
        return;
    clearGate();
    TClientDataSet tables;
    tables.cloneCursor(cds_table, true);
    if (tables.locate(QStringLiteral("table_number"), std::abs(ds.tag))) {
        const QString formula = textField(tables, "after_scroll_formula");
        if (!formula.trimmed().isEmpty())
            makeFormula(formula, false);
    }
    openGate();
}

void DocumentModel::table_EditBeforeScroll(TClientDataSet &)
{
    bOrderEditValueChanged_beforeScroll = bOrderEditValueChanged;
    bOrderStartScroll_beforeScroll = bOrderStartScroll;
    clearGate();
}

void DocumentModel::table_EditAfterScroll(TClientDataSet &)
{
    bOrderEditValueChanged = bOrderEditValueChanged_beforeScroll;
    bOrderStartScroll = bOrderStartScroll_beforeScroll;
}

int DocumentModel::scroll_EditChanged(int i_table)
{
    if (!cds_edit_scroll.active() || cds_edit_scroll.isEmpty())
        return 1;
    cds_edit_scroll.setFilter(QStringLiteral(" table_number=") + QString::number(i_table));
    cds_edit_scroll.setFiltered(true);
    for (cds_edit_scroll.first(); !cds_edit_scroll.eof(); cds_edit_scroll.next()) {
        const int component = intField(cds_edit_scroll, "component_number");
        if (!locateComponent(component))
            break;
        const QString formula = textOfComponent("variable_formula");
        if (!formula.trimmed().isEmpty())
            makeFormula(formula, true, component);
    }
    cds_edit_scroll.setFiltered(false);
    cds_edit_scroll.setFilter(QString());
    return 1;
}

} // namespace kt::model
