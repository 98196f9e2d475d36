#pragma once

#include <QString>
#include <QStringList>

namespace kt::data {

// The metadata's SQL Server syntax as PostgreSQL takes it: getdate(), isnull,
// len, top, [names], "+" joining text, convert, round, nvarchar — rewritten
// outside string literals, comments and quoted names. With web functions
// ("fn_" + table) a table standing between blanks becomes the enterprise's
// table function.
QString toPostgreSql(const QString &text, const QStringList &webFunctions = {}, int enterprise = 0);

} // namespace kt::data
