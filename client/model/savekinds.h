#pragma once

// What a save does: the request saveData is given, and iSave_Type_number,
// what the last successful save did, which formulas after the save read.

namespace kt::model {

enum class SaveRequest {
    Save,          // write the changes
    Delete,        // delete the document
    Verify,        // verify the document (one level)
    CancelVerify,  // withdraw every verification level
};

namespace SaveKind {
enum : int {
    None = 0,
    NewSaved = 1,       // a new document was saved
    ChangedSaved = 2,   // an existing document was saved
    Deleted = 3,        // the document was deleted
    Verified = 4,       // the document was verified
    VerifyCancelled = 5, // the verification was withdrawn
};
} // namespace SaveKind

} // namespace kt::model
