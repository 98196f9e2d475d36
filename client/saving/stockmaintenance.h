#pragma once

// Stock and FIFO maintenance that scripts start (XFunction "check_stock" and
// "rebuild_fifo"): recomputing the stock balances from the document lines,
// checking the FIFO postings and rebuilding them. The FIFO postings come with
// a later version; until then both say so and fail.

#include <QString>

namespace kt::model {
class DocumentModel;
}

namespace kt::saving {

// Balances recomputed where they differ, then the FIFO check and, when it
// finds a difference, a full rebuild. 1, or -1 when a step failed.
int checkStock(model::DocumentModel &document);

// Rebuilds the FIFO postings of one material (blank: of all). 1 or -1.
int ReBuildFifo(model::DocumentModel &document, const QString &material_number);

} // namespace kt::saving
