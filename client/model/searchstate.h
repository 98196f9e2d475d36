#pragma once

// Where a search of a document stands: the component and the row the
// search pop-up belongs to, what the row showed before the user typed, and
// whether several editors of one key search together.

#include <QString>

namespace kt::model {

struct SearchState {
    int component = 0;                        // the pop-up's component (0: none yet)
    int row = -1;                             // the grid row or tree node it was opened on
    int iLast_Search_table_number = 0;
    int iLast_Search_component_number = 0;
    QString sLast_Search_field;               // the display column of the searched row
    QString sLast_Search_Key_field;           // its key column
    QString sLast_Search_Edit_Value;          // the display value before the search (given back on escape)
    int sLast_Search_Item_number = 0;         // the row of a detail table
    QString sLast_Search_EditButton_Value;    // the typed text last seen
    bool bGroup_search = false;
    int iLast_New_dd = -1;                    // the pending new record of the context, or -1
    QString sDefinition_Sql;                  // the searched table's query as its definition gives it
};

} // namespace kt::model
