#include "common/counters/numbercounters.h"
#include "platform/db/connectionpool.h"
#include "platform/db/transaction.h"

#include <QMutex>
#include <QThread>

// Each engine reads and adds in one statement on the locked counter row, so
// no two callers — in this process or any other — get the same value.

namespace kt::counters {

namespace {

constexpr int kAttempts = 200;

std::optional<int> reserveWithRetry(const db::ConnectionParams &database, const QString &sql, const QVariantList &params)
{
    for (int attempt = 1;; ++attempt) {
        try {
            db::PooledConnection c = db::ConnectionPool::acquire(database);
            auto t = c->begin();
            const dataset::RowValues row = t->executeReturning(sql, params);
            t->commit();
            if (row.empty() || !row.front().isValid())
                return std::nullopt;
            return row.front().toInt();
        } catch (const db::DbError &e) {
            if (!e.isConflict() || attempt == kAttempts)
                throw;
            QThread::msleep(5 + attempt % 20);
        }
    }
}

struct Reservation {
    QString sql;
    QVariantList params;
};

// The statement that adds `count` to the row of `table` matching `where` and
// returns the value it had before.
Reservation reservation(db::Engine engine, const QString &table, const QString &where, const QVariantList &whereValues, int count)
{
    switch (engine) {
    case db::Engine::Firebird:
        return {QStringLiteral("update %1 set max_number = max_number + ? where rdb$db_key = "
                               "(select first 1 rdb$db_key from %1 where %2) returning old.max_number")
                    .arg(table, where),
                QVariantList{count} + whereValues};
    case db::Engine::PostgreSql:
        // The update waits for a concurrent one and then adds to the value that
        // one committed; RETURNING sees only the new value, so the old one is
        // worked back from it.
        return {QStringLiteral("update %1 set max_number = max_number + cast(? as integer) where %2 "
                               "returning max_number - cast(? as integer)")
                    .arg(table, where),
                QVariantList{count} + whereValues + QVariantList{count}};
    case db::Engine::SqlServer:
        return {QStringLiteral("update top (1) %1 with (rowlock) set max_number = max_number + ? output deleted.max_number where %2")
                    .arg(table, where),
                QVariantList{count} + whereValues};
    }
    return {};
}

// Creates the enterprise's counter with max_number 1 unless it exists. The
// table has no key that would stop two callers from both creating it, so
// creation is serialised: by an advisory lock on PostgreSQL, by a key-range
// lock on SQL Server, and within this process on Firebird.
void createEnterpriseCounter(const db::ConnectionParams &database, int enterprise, const QString &table, const QString &field)
{
    static QMutex creating;
    QMutexLocker locker(&creating);
    db::PooledConnection c = db::ConnectionPool::acquire(database);
    auto t = c->begin();
    const QVariantList values = {enterprise, table, field, enterprise, table, field};
    switch (database.engine) {
    case db::Engine::Firebird:
        t->execute(QStringLiteral("insert into ss_number_enterprise (enterprise_number, table_name, field_name, max_number) "
                                  "select ?, ?, ?, 1 from rdb$database where not exists (select 1 from ss_number_enterprise "
                                  "where enterprise_number = ? and table_name = ? and field_name = ?)"),
                   values);
        break;
    case db::Engine::PostgreSql:
        t->query(QStringLiteral("select pg_advisory_xact_lock(hashtext(?))"),
                 {QStringLiteral("ss_number_enterprise|%1|%2|%3").arg(enterprise).arg(table, field)});
        t->execute(QStringLiteral("insert into ss_number_enterprise (enterprise_number, table_name, field_name, max_number) "
                                  "select ?, ?, ?, 1 where not exists (select 1 from ss_number_enterprise "
                                  "where enterprise_number = ? and table_name = ? and field_name = ?)"),
                   values);
        break;
    case db::Engine::SqlServer:
        t->execute(QStringLiteral("insert into ss_number_enterprise (enterprise_number, table_name, field_name, max_number) "
                                  "select ?, ?, ?, 1 where not exists (select 1 from ss_number_enterprise with (updlock, holdlock) "
                                  "where enterprise_number = ? and table_name = ? and field_name = ?)"),
                   values);
        break;
    }
    t->commit();
}

} // namespace

std::optional<int> reserveNumbers(const db::ConnectionParams &database, const QString &table, const QString &field, int count)
{
    const Reservation r = reservation(database.engine, QStringLiteral("ss_number"), QStringLiteral("table_name = ? and field_name = ?"),
                                      {table, field}, count);
    return reserveWithRetry(database, r.sql, r.params);
}

std::optional<int> reserveTableNumbers(const db::ConnectionParams &database, const QString &table, int count)
{
    const Reservation r = reservation(database.engine, QStringLiteral("ss_number"), QStringLiteral("table_name = ?"), {table}, count);
    return reserveWithRetry(database, r.sql, r.params);
}

std::optional<int> reserveEnterpriseNumbers(const db::ConnectionParams &database, int enterprise, const QString &table, const QString &field, int count)
{
    createEnterpriseCounter(database, enterprise, table, field);
    const Reservation r = reservation(database.engine, QStringLiteral("ss_number_enterprise"),
                                      QStringLiteral("enterprise_number = ? and table_name = ? and field_name = ?"),
                                      {enterprise, table, field}, count);
    return reserveWithRetry(database, r.sql, r.params);
}

} // namespace kt::counters
