#pragma once

#include "client/data/tda.h"

#include <QString>
#include <memory>

namespace kt::tools {

// A database as the administrator names it on the command line, opened
// through the back-end that reaches it:
//   a Firebird database file                  → TDA_FireBird (embedded engine)
//   postgresql://user[:password]@host:port/db → TDA_PostgreSql; without a
//                                               password in the address, PGPASSWORD
//   host:port                                 → TDA_Rem, the application server
// accessKey is the installation's access key for the application server
// (empty: none). Returns nullptr with the reason in *why.
std::unique_ptr<data::TDA> openEndpoint(const QString &address, const QString &accessKey, QString *why);

} // namespace kt::tools
