#pragma once

#include "platform/db/connectionparams.h"
#include "server/serverconfig.h"

namespace kt::server {

// How to reach one of the configured databases (a name from the database
// list): the server's host and sign-in, and an embedded database file named
// without a folder found beside server.ini. Throws db::DbError when the
// databases are held by an engine this build cannot reach.
db::ConnectionParams databaseParams(const ServerConfig &config, const QString &database);

} // namespace kt::server
