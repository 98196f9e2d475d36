#pragma once

// The notices of a save: a new document of a type with verification tells
// the employees of the notified roles that it waits for verification; a
// verification or its cancellation tells the document's author. They are
// stored as rows of me_message, which the recipients read in their message
// list, and the message server tells those signed in to it at once.

namespace kt::model {
class DocumentModel;
}

namespace kt::saving {

// After a successful save; a failure to store them is shown and leaves the save done.
void saveMessage(model::DocumentModel &document);

} // namespace kt::saving
