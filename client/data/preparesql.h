#pragma once

#include <QString>
#include <QStringList>

namespace kt::data {

// The fifteen Chinese column captions that a Firebird database cannot carry
// as aliases; entry i becomes "FF" + i. Filled by the connection builder when
// server 0 is Firebird, empty otherwise.
extern QStringList FirebirdCaptionAliases;
const QStringList &firebirdCaptions(); // the fixed list itself

// Expands the session macros of an SQL text and adapts it to where it goes:
// dialect 3 (Firebird) rewrites the SQL Server idioms with plain replacements
// (and, in web mode, puts the table functions in as the others do);
// dialect 4 (PostgreSQL) rewrites them outside string literals, comments and
// quoted names (getdate(), isnull, len, top, [names], "+" joining text,
// convert, round, nvarchar) and gets table functions in web mode (unless
// noRewrite); the other dialects get those table functions and a trailing
// carriage return.
QString PrepareSql(int dialect, const QString &sqlText, bool noRewrite);

} // namespace kt::data
