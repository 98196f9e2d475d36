#pragma once

// iDocStat: what a document window holds, and the kind of loading
// frame6_loadData does.

namespace kt::model::DocKind {

enum : int {
    None = 0,
    New = 1,       // a new document, not yet saved
    Existing = 2,  // a stored document
    Query = 3,     // a query, list or dictionary window
};

} // namespace kt::model::DocKind
