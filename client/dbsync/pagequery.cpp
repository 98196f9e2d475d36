/*
 * Builds the page and count statements of a PageQuery for Firebird and PostgreSQL, and the
 * top/offset form for any other dialect value.
 */
#include "client/dbsync/pagequery.h"
#include "common/contracts/viduvazir.h"

namespace kt::dbsync {

namespace {

bool isFirebird(int dialect)
{
    return dialect == int(contracts::SqlDialect::Firebird);
}

bool isPostgreSql(int dialect)
{
    return dialect == int(contracts::SqlDialect::PostgreSql);
}

} // namespace

QString PageQuery::afterKey(std::optional<qint64> lastKey) const
{
    // Only the first orderBy column serves as the key, so orderBy must not be empty. lastKey is
    // written into the statement as a number.
    const QString key = orderBy.constFirst();
    const QString where = lastKey ? QStringLiteral(" where %1 > %2").arg(key).arg(*lastKey) : QString();
    const QString n = QString::number(pageSize);
    if (isFirebird(dialect))
        return QStringLiteral("select first %1 * from %2%3 order by %4").arg(n, table, where, key);
    if (isPostgreSql(dialect))
        return QStringLiteral("select * from %1%2 order by %3 limit %4").arg(table, where, key, n);
    return QStringLiteral("select top %1 * from %2%3 order by %4").arg(n, table, where, key);
}

QString PageQuery::atOffset(qint64 skip) const
{
    const QString order = orderBy.join(QLatin1Char(','));
    // Firebird's rows clause is 1-based and inclusive: skip 2000 with pageSize 2000 gives rows
    // 2001 to 4000.
    if (isFirebird(dialect))
        return QStringLiteral("select * from %1 order by %2 rows %3 to %4").arg(table, order).arg(skip + 1).arg(skip + pageSize);
    if (isPostgreSql(dialect))
        return QStringLiteral("select * from %1 order by %2 limit %3 offset %4").arg(table, order).arg(pageSize).arg(skip);
    // The offset/fetch form is valid only after an order by clause, which is always given here.
    return QStringLiteral("select * from %1 order by %2 offset %3 rows fetch next %4 rows only").arg(table, order).arg(skip).arg(pageSize);
}

QString PageQuery::count() const
{
    return QStringLiteral("select count(*) from %1").arg(table);
}

} // namespace kt::dbsync
