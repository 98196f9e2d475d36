#pragma once

#include "database/schema.h"
#include "platform/db/connectionparams.h"

#include <QString>
#include <functional>

namespace kt::schema {

// Creates a new database file with every table, key, index and view of the
// system and the minimal first company; the administrator "admin" gets the
// given password (stored with the password cipher). Refuses an existing file;
// on failure nothing of the new file is left behind. Throws kt::db::DbError.
// progress receives one line per finished stage.
enum class StarterContent {
    WithDocuments, // the company plus the document windows and demo records shipped with the system
    CompanyOnly,   // the company, its users and settings only: for callers that bring their own windows
};

// The dialect of the schema's DDL for a connection's engine.
Dialect dialectOf(db::Engine engine);

void createSystemDatabase(const db::ConnectionParams &params, const QString &adminPassword,
                          const std::function<void(const QString &)> &progress = {},
                          StarterContent content = StarterContent::WithDocuments);

} // namespace kt::schema
