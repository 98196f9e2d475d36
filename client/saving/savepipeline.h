#pragma once

// The writing side of a document: saveData and its clean-up, and the save
// side's functions of the formula library.

#include "client/model/savekinds.h"

#include <functional>

namespace kt::model {
class DocumentModel;
}

namespace kt::saving {

// saveData: writes, deletes, verifies or withdraws the verification of the
// document. 1 on success, -1 when refused, cancelled or failed.
int saveData(model::DocumentModel &document, model::SaveRequest request = model::SaveRequest::Save);

// After a failed save: the document reacts to edits again; a failed verify
// puts the master's f_verify back to 0, a failed cancellation back to 1.
void saveDatafail(model::DocumentModel &document, model::SaveRequest request);

// The pause before the last attempt of a server write (of the document and of
// a code counter). Tests replace it so that they need not wait.
std::function<void(int milliseconds)> &retryPause();

// Gives a document the save side's functions of the formula library.
void attachSaveSide(model::DocumentModel &document);

} // namespace kt::saving
