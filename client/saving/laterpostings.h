#pragma once

// The steps of a save that other parts of the system will fill in: stock and
// FIFO postings, back-fill into source documents, the change log of monitored
// fields and the notifications after a save. Until they exist a save may only
// pass them where the database asks nothing of them; otherwise the save is
// refused with a message that says why, so that nothing is silently left out.

#include <QString>

namespace kt::model {
class DocumentModel;
}

namespace kt::saving {

enum class LaterStep { Stock, Fifo, BackFill, ChangeLog, SaveMessage };

// "" when the step has nothing to do in this database, else the refusal text.
QString laterStepRefusal(LaterStep step, const model::DocumentModel &document);

} // namespace kt::saving
