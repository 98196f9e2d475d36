#pragma once

// The queries that read a table page by page, in the words of the engine
// behind a back-end. With a single integer key the pages follow the key
// (each page starts after the last key read, so a page costs the same at
// the end of a large table as at its start); otherwise they are counted
// off an order over the given columns.

#include <QString>
#include <QStringList>
#include <optional>

namespace kt::dbsync {

struct PageQuery {
    int dialect = 0;     // TDA::sqlDialect(): 1/2 SQL Server, 3 Firebird, 4 PostgreSQL
    QString table;       // names must have passed isPlainIdentifier
    QStringList orderBy; // key columns; with one integer key: that key
    bool integerKey = false;
    int pageSize = 2000;

    // The page after the row whose key is lastKey (nullopt: the first page).
    QString afterKey(std::optional<qint64> lastKey) const;
    // The page that starts after `skip` rows in the order.
    QString atOffset(qint64 skip) const;
    QString count() const;
};

} // namespace kt::dbsync
