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

// With Tenancy::Enterprises the database serves several enterprises: the
// tables take the keys of that mode, the first company becomes enterprise 1
// (whose roles, rights, settings and dictionaries are the template that a
// newly registered enterprise copies), its counters are enterprise 1's own,
// and the "fn_" table functions are created.
void createSystemDatabase(const db::ConnectionParams &params, const QString &adminPassword,
                          const std::function<void(const QString &)> &progress = {},
                          StarterContent content = StarterContent::WithDocuments, Tenancy tenancy = Tenancy::Single,
                          const QString &purchaserPassword = QStringLiteral("1234"));

} // namespace kt::schema
