#pragma once

#include <QStringList>

namespace kt::db {

// Splits a multi-statement SQL text into single statements for engines that
// take one statement at a time. Statements end at the terminator (";"
// unless a "SET TERM x ;" line changes it); quotes ('…', "…"), line comments
// (-- …) and block comments (/* … */) are respected; blank statements and the
// SET TERM lines themselves are dropped. A last statement without a
// terminator is kept.
QStringList splitSqlScript(const QString &script);

} // namespace kt::db
