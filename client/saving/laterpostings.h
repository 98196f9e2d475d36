#pragma once

// The step of a save that another part of the system will fill in: the
// notifications after a save. Until they exist a document type that asks for
// one of them cannot be saved; the save is refused, before anything is
// reserved for it, with a message that says why, so that nothing is silently
// left out. Types that do not ask for them save as usual.

#include <QString>

namespace kt::model {
class DocumentModel;
}

namespace kt::saving {

enum class LaterStep { SaveMessage };

// "" when the step has nothing to do for the document's type, else the refusal text.
QString laterStepRefusal(LaterStep step, const model::DocumentModel &document);

} // namespace kt::saving
