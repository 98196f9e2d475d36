#pragma once

// The minimal first company of a new database (database/starter/minimal.sql,
// compiled into kt_schema): the company and its settings, one role with all
// rights, one department, the administrator employee and the sign-in "admin"
// with an empty password column, the number counters, the font sizes and the
// per-user menu block. The database tool writes the administrator's encrypted
// password afterwards with a bound parameter.
//
// The statements are plain INSERTs that Firebird and SQL Server both accept.

#include <QString>
#include <QStringList>

namespace kt::schema {

// One statement per entry, without terminators, in file order.
QStringList starterStatements();

} // namespace kt::schema
