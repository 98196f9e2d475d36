#pragma once

// The component builder: turns the component rows of a document type
// (TKTOrder::cds_component, in their loaded order) into live controls of the
// window — panels, page controls, grids with bands and columns, tree lists,
// vertical grids with editor rows, toolbars, stand-alone editors with caption
// boxes, memos, pictures, charts, flow charts, spreadsheets, pop-up menus and
// splitters — and records each in TKTOrder::aCom. Every data-aware item is
// bound to the window's data source of its table (aDs_Table) and every event
// is wired to the window's ComEvents_… handlers.
//
// Component types map to one small factory per family (containers, editors,
// toolbars, bands, vertical-grid rows, tree columns, grid columns); a type
// number no family knows builds nothing and raises no error.

namespace kt::document {

class TKTOrder;

class ComponentBuilder {
public:
    explicit ComponentBuilder(TKTOrder &window) : m_window(window) {}

    // 1, or -1 after an exception (logged as "ktorder_frame create com:"
    // + component number + three blanks + message).
    int build();

private:
    TKTOrder &m_window;
};

} // namespace kt::document
