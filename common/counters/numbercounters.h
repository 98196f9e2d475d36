#pragma once

#include "platform/db/connectionparams.h"

#include <QString>
#include <optional>

// The document-number counters of the system database, on every engine.
namespace kt::counters {

// Reserves `count` numbers of the counter row of ss_number for (table,
// field) and returns the value before the reservation: nothing when there
// is no such row or its value is null. The read and the addition are one
// statement on the locked row, so no two callers, in this process or any
// other, get the same value; a caller that meets a concurrent update tries
// again. Throws DbError on any other failure.
std::optional<int> reserveNumbers(const db::ConnectionParams &database, const QString &table, const QString &field, int count);
// The same with one counter per table (the first row of the table name, whatever its field).
std::optional<int> reserveTableNumbers(const db::ConnectionParams &database, const QString &table, int count);
// The same on the enterprise's own counter in ss_number_enterprise, which is
// created with max_number 1 when it does not exist yet.
std::optional<int> reserveEnterpriseNumbers(const db::ConnectionParams &database, int enterprise, const QString &table, const QString &field, int count);

} // namespace kt::counters
