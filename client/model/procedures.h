#pragma once

// procedure_number of fm_order_com: the built-in procedure a button, menu
// item or double click runs.

namespace kt::model::Procedure {

enum : int {
    None = 0,
    AppendRow = 1,             // append a row to the component's table
    DeleteRow = 2,             // delete the current row
    CloseAsChanged = 3,        // mark the window as having saved, and close it
    Close = 4,                 // close the window
    Save = 5,                  // save the document
    ExportGrid = 6,            // export a grid or tree list
    Reload = 7,                // load the document again
    SaveAndClose = 8,          // save, and close when the save succeeded
    SaveAndNew = 10,           // save and start a new document
    DeleteDocument = 11,       // delete the document and close
    NewDocument = 12,          // start a new document
    CopyAsNew = 13,            // a new document with this one's contents
    PassToParent = 14,         // hand the document to the parent window
    Print = 15,                // print
    PrintSetup = 16,           // print setup (template design)
    SaveAndPrint = 17,         // save, then print
    CopyRow = 18,              // copy the current row
    AppendUnlessLastEmpty = 19, // append unless the last row has no material yet
    Verify = 20,               // verify the document
    CancelVerify = 21,         // withdraw the verification
    ChooseFile = 23,           // write a chosen file's path into the field
    PriorDocument = 24,        // previous document of the parent's list
    NextDocument = 25,         // next document of the parent's list
    UploadAsNewRow = 26,       // upload an attachment into a new row
    DownloadSaveAs = 27,       // download the row's attachment, save as
    DownloadOpenCopy = 28,     // download the row's attachment and open a temporary copy
    DownloadSaveAndOpen = 29,  // download the row's attachment, save as and open
    LoadFileIntoField = 30,    // load a file into a binary column
    SaveFieldToFile = 31,      // save a binary column to a file
    UploadIntoRow = 32,        // upload an attachment into the current row
    MoveRowUp = 33,            // move the current row up
    MoveRowDown = 34,          // move the current row down
    ImportExcel = 35,          // import rows from an Excel file
    InsertRow = 36,            // insert a row after the current row
};

// Procedures that act on the component's table and need one.
inline bool needsTable(int procedure)
{
    switch (procedure) {
    case AppendRow: case DeleteRow: case CopyRow: case AppendUnlessLastEmpty: case MoveRowUp: case MoveRowDown:
    case InsertRow: case ChooseFile: case UploadAsNewRow: case DownloadSaveAs: case DownloadOpenCopy:
    case DownloadSaveAndOpen: case LoadFileIntoField: case SaveFieldToFile: case UploadIntoRow:
        return true;
    default:
        return false;
    }
}

} // namespace kt::model::Procedure
