// The painting rules grids ask for by style keyword: cell colours by marker
// characters, row colours by a colour word in the second column, and cells
// merged where the rows agree in the first column.

#include "client/document/documentstyles.h"
#include "client/document/ktorder.h"
#include "platform/widgets/grid.h"

namespace kt::document {

namespace {

widgets::Grid *gridOf(const std::vector<TKTCom> &components, int component_number)
{
    if (component_number < 1 || component_number >= int(components.size()))
        return nullptr;
    return qobject_cast<widgets::Grid *>(components[size_t(component_number)].com);
}

} // namespace

QColor TKTOrder::ComEvents_CustomDrawCell(int, int, const QString &text)
{
    return widgets::cellMarkerColor(text);
}

QColor TKTOrder::ComEvents_GridGetContentStyle(int component_number, int dataRow)
{
    widgets::Grid *grid = gridOf(aCom, component_number);
    if (!grid || grid->columnCount() < 2)
        return {};
    return gridRowColorOfWord(grid->displayText(dataRow, grid->column(1)));
}

bool TKTOrder::GridViewColumnCompareRowValuesForCellMering(int component_number, int rowA, int rowB)
{
    widgets::Grid *grid = gridOf(aCom, component_number);
    if (!grid || grid->columnCount() < 1)
        return false;
    const widgets::DataSetRows *rows = grid->rows();
    const int field = rows->fieldIndex(grid->column(0)->dataField());
    return field >= 0 && rows->storedValue(rowA, field) == rows->storedValue(rowB, field);
}

} // namespace kt::document
