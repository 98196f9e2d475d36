#pragma once

// table_save_mode_number of fm_order_table: the role of a table in a
// document and how it is saved.

namespace kt::model::SaveMode {

enum : int {
    ReadOnly = 0,      // only read
    Master = 1,        // the one header row; its key column is master_field_name
    Companion = 2,     // one more row per document
    Detail = 3,        // lines keyed by document and item_number
    Direct = 4,        // saved as it is
    List = 5,          // master records edited in a grid
    ListDetail = 6,    // detail rows of a list
    Dictionary = 7,    // dictionary entries made from document lines (never loaded)
    OperationLog = 8,  // who did what to the document
};

// Tables whose rows belong to one document (loaded and saved by its number).
inline bool isDocumentTable(int mode)
{
    return mode == Master || mode == Companion || mode == Detail || mode == OperationLog;
}

// Tables with many rows per document, matched with their stored rows by item_number.
inline bool isLineTable(int mode)
{
    return mode == Detail || mode == OperationLog;
}

inline bool isListTable(int mode)
{
    return mode == List || mode == ListDetail;
}

} // namespace kt::model::SaveMode

// update_flag of the rows of a list table: what the save does with the row.
namespace kt::model::UpdateFlag {

enum : int {
    Removed = -1,   // deleted in the list; removed when saved
    Unchanged = 0,
    Changed = 1,    // an existing row that was edited
    Added = 2,      // a new row, numbered when saved
};

} // namespace kt::model::UpdateFlag
