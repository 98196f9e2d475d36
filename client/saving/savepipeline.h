#pragma once

// The writing side of a document window: saveData and its clean-up, and the
// entry that makes document windows save through it.

#include <functional>

namespace kt::document {
class TKTOrder;
}

namespace kt::saving {

// saveData(b_delete, b_verify, b_verify_cancel): at most one flag set, none
// for an ordinary save. 1 on success, -1 when refused, cancelled or failed.
int saveData(document::TKTOrder &window, bool b_delete, bool b_verify, bool b_verify_cancel);

// After a failed save: the window reacts to edits again; a failed verify puts
// the master's f_verify back to 0, a failed cancellation back to 1.
void saveDatafail(document::TKTOrder &window, bool b_verify, bool b_verify_cancel);

// The pause before the last attempt of a server write (of the document and of
// a code counter). Tests replace it so that they need not wait.
std::function<void(int milliseconds)> &retryPause();

// Document windows of this process save through saveData and answer the
// save-side script functions.
void installDocumentSaver();

} // namespace kt::saving
