#pragma once

// component_type_number of fm_order_com: what the builder makes of a
// component row. The numbers are stored in the metadata; code names them.

namespace kt::model::ComponentType {

enum : int {
    // ----- containers and windowed controls
    Panel = 1,              // panel, the container most components sit on
    PageControl = 2,        // page control with slanted tabs
    TabSheet = 3,           // tab sheet of the parent page control
    Grid = 4,               // grid with one banded, data-bound table view
    TreeList = 5,           // data-bound tree list
    VerticalGrid = 6,       // data-bound vertical grid, one record
    MultiRecordVerticalGrid = 21, // vertical grid in multi-record layout
    Memo = 8,               // data-bound memo in a host panel
    Picture = 9,            // data-bound picture editor in a host panel
    UnboundMemo = 18,       // memo in a host panel, not bound
    Button = 14,            // push button
    Label = 16,             // label
    Chart = 68,             // bar chart filled by scripts
    FlowChart = 69,         // flow chart filled by scripts
    Spreadsheet = 70,       // spreadsheet

    // ----- stand-alone data editors
    TextEdit = 17,          // text edit
    ChangeTriggerEdit = 64, // hidden text edit whose formula runs when its table's row changes
    CheckBox = 55,          // data-bound check box
    UnboundCheckBox = 65,   // check box, not bound
    DateEdit = 56,          // date edit, no time part
    DateTimeEdit = 57,      // date-time edit
    LookupCombo = 59,       // look-up combo
    ButtonEdit = 60,        // button edit bound to field_name
    SearchButtonEdit = 72,  // search button edit bound to editbutton_field_name

    // ----- toolbars and menus
    ToolBar = 15,           // toolbar of the window's bar manager
    ToolBarButton = 23,     // toolbar button
    ToolBarEdit = 24,       // toolbar edit box
    PopupMenu = 61,         // pop-up menu
    MenuItem = 62,          // item of the parent pop-up menu

    // ----- bands
    GridBand = 7,           // band of the parent grid's view
    TreeBand = 67,          // band of the parent tree list

    // ----- vertical-grid rows
    CategoryRow = 22,       // category row
    CheckBoxRow = 25,       // check box row
    DateRow = 26,           // date row
    DateTimeRow = 27,       // date-time row
    CurrencyRow = 28,       // currency row
    PlainRow = 29,          // row with the default editor
    SearchRow = 30,         // search row bound to editbutton_field_name
    ButtonRow = 31,         // read-only button row
    LookupRow = 32,         // look-up row
    EditListLookupRow = 33, // look-up row in edit-list style
    TextRow = 53,           // text row

    // ----- tree-list columns
    TreeCheckBoxColumn = 34,
    TreeDateColumn = 35,
    TreeDateTimeColumn = 36,
    TreeCurrencyColumn = 37,
    TreeColumn = 38,        // default editor
    TreeSearchColumn = 39,  // button edit bound to editbutton_field_name
    TreeLookupColumn = 40,
    TreeButtonColumn = 41,  // read-only button edit
    TreeTextColumn = 54,
    TreePictureColumn = 63,

    // ----- grid columns
    GridCheckBoxColumn = 42,
    GridDateColumn = 43,
    GridDateTimeColumn = 44,
    GridCurrencyColumn = 45,
    GridPictureColumn = 46,
    GridColumn = 47,        // never editable
    GridSearchColumn = 48,  // button edit bound to editbutton_field_name
    GridLookupColumn = 49,
    GridButtonColumn = 50,  // read-only button edit bound to field_name
    GridEditListLookupColumn = 51,
    GridTextColumn = 52,
    GridProgressColumn = 71,
};

// The search editors: a row, a tree column and a grid column whose shown
// text is filled through editbutton_field_name.
inline bool isSearchEditor(int type)
{
    return type == SearchRow || type == TreeSearchColumn || type == GridSearchColumn;
}

// Every editor that searches a key: the search editors and the stand-alone search edit.
inline bool isKeySearchEditor(int type)
{
    return isSearchEditor(type) || type == SearchButtonEdit;
}

// Containers whose columns or rows show one table of the document.
inline bool bindsTable(int type)
{
    return type == Grid || type == TreeList || type == VerticalGrid || type == MultiRecordVerticalGrid;
}

// Grid columns, tree-list columns and vertical-grid rows (categories too):
// the items of a table-bound container, which show its table.
inline bool isContainerItem(int type)
{
    return (type >= GridCheckBoxColumn && type <= GridTextColumn) || type == GridProgressColumn
           || (type >= TreeCheckBoxColumn && type <= TreeButtonColumn) || type == TreeTextColumn || type == TreePictureColumn
           || type == CategoryRow || (type >= CheckBoxRow && type <= EditListLookupRow) || type == TextRow;
}

} // namespace kt::model::ComponentType

// align_type_number of fm_order_com: where a control sits in its parent.
namespace kt::model::AlignType {

enum : int {
    None = 0,
    Top = 1,
    Bottom = 2,
    Left = 3,
    Right = 4,
    Client = 5,
};

} // namespace kt::model::AlignType
