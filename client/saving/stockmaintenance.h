#pragma once

// The data maintenance that scripts start (XFunction "check_stock" and
// "rebuild_fifo"): stock balances recounted from the document lines where
// they are wrong, the FIFO matches checked and, when they differ, rebuilt;
// all under a progress window that can stop the work between materials.

#include <QString>

namespace kt::model {
class DocumentModel;
}

namespace kt::saving {

// Balances recounted where they differ, then the FIFO check and, when it
// finds a difference, a full rebuild. 1, or -1 when a step failed or was stopped.
int checkStock(model::DocumentModel &document);

// Rebuilds the FIFO matches of one material (blank: of all). 1 or -1.
int ReBuildFifo(model::DocumentModel &document, const QString &material_number);

} // namespace kt::saving
