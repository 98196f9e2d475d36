#pragma once

// link_form_style_number of fm_order_com: the window a component opens.

namespace kt::model::LinkStyle {

enum : int {
    None = 0,
    TabAppend = 1,       // a new document in a tab page
    TabModify = 2,       // the list row's document in a tab page
    TabQuery = 3,        // a query (after its filter window) in a tab page
    ModalAppend = 4,     // a new document in a window over this one
    ModalModify = 5,     // the list row's document over this one, or in the docked detail window
    FloatingQuery = 6,   // a query in a window over this one, not modal
    DeleteListed = 7,    // deletes the list row's record of another document type
    ModalQuery = 8,      // a query shown modally
};

} // namespace kt::model::LinkStyle

// iUpdate_type: what a child window's report to its parent asks for.
namespace kt::model::UpdateType {

enum : int {
    ByComponent = 0, // the parent's acting component decides (see below)
    CopyRows = 1,    // rows of the child are copied by the link rules
    ListRefresh = 3, // the child saved a document the parent lists
    KeyPick = 4,     // a key-search window returned a pick
    ButtonEdit = 5,  // the window of a button edit closed
};

} // namespace kt::model::UpdateType
