#pragma once

#include "platform/dataset/datapacket.h"
#include "platform/db/transaction.h"

#include <optional>

namespace kt::db {

struct ApplyOptions {
    // An update or delete must touch exactly one row (otherwise: at least one).
    bool strictUpdate = true;
    // Empty text is written as NULL.
    bool emptyStringAsNull = false;
};

struct ApplyError {
    dataset::DeltaKind kind;
    QString message;
    long code = 0; // the engine's error code; 0 when the engine reported none (a row not found)
};

struct ApplyResult {
    int applied = 0;
    std::optional<ApplyError> error; // the first refused row; nothing after it was applied
    bool ok() const { return !error; }
};

// Applies a delta packet to a table inside the caller's transaction: an
// insert per inserted row, an update or delete per changed row located by all
// its original non-blob values. Only the packet's fields that are columns of
// the table take part (a query may carry computed columns). A row that
// matches nothing — changed or deleted by someone else since it was read —
// is refused. The table must exist; identifiers come from the catalogue and
// values are always bound as parameters.
ApplyResult applyDelta(Transaction &transaction, const QString &table, const dataset::DeltaPacket &delta,
                       const ApplyOptions &options = {});

} // namespace kt::db
