/*
 * Hands out blocks of numbers from counter rows: each reservation is one update that adds count to
 * max_number and returns the value before it, run in its own transaction and retried while it
 * collides with another transaction's update. Enterprise counters are created on first use, one
 * creation at a time within this process, before being reserved the same way.
 */
#include "server/numbercounters.h"
#include "platform/db/connectionpool.h"
#include "platform/db/transaction.h"

#include <QMutex>
#include <QThread>

namespace kt::server {

namespace {

constexpr int kAttempts = 200;

int reserveWithRetry(const db::ConnectionParams &database, const QString &sql, const QVariantList &params)
{
    for (int attempt = 1;; ++attempt) {
        try {
            db::PooledConnection c = db::ConnectionPool::acquire(database);
            auto t = c->begin();
            const dataset::RowValues row = t->executeReturning(sql, params);
            t->commit();
            // A result with no row or a null value gives 0.
            return row.empty() || !row.front().isValid() ? 0 : row.front().toInt();
        } catch (const db::DbError &e) {
            if (!e.isConflict() || attempt == kAttempts)
                throw;
            // Waits 5 to 24 ms: attempt 1 sleeps 6 ms, attempt 19 sleeps 24 ms, attempt 20 sleeps
            // 5 ms again.
            QThread::msleep(5 + attempt % 20);
        }
    }
}

} // namespace

int reserveNumbers(const db::ConnectionParams &database, const QString &table, const QString &field, int count)
{
    // E.g. max_number 100 and count 5 leave 105 in the row and return 100.
    static const QString sql = QStringLiteral(
        "update ss_number set max_number = max_number + ? "
        "where rdb$db_key = (select first 1 rdb$db_key from ss_number where table_name = ? and field_name = ?) "
        "returning old.max_number");
    return reserveWithRetry(database, sql, {count, table, field});
}

int reserveEnterpriseNumbers(const db::ConnectionParams &database, int enterprise, const QString &table, const QString &field, int count)
{
    {
        // The table has no key that would stop two callers from both
        // creating the counter, so this server creates counters one at a time.
        static QMutex creating;
        QMutexLocker locker(&creating);
        db::PooledConnection c = db::ConnectionPool::acquire(database);
        auto t = c->begin();
        // Inserts the row with max_number 1 only when none exists, and commits it before the
        // reservation starts.
        t->execute(QStringLiteral("insert into ss_number_enterprise (enterprise_number, table_name, field_name, max_number) "
                                  "select ?, ?, ?, 1 from rdb$database where not exists (select 1 from ss_number_enterprise "
                                  "where enterprise_number = ? and table_name = ? and field_name = ?)"),
                   {enterprise, table, field, enterprise, table, field});
        t->commit();
    }
    static const QString sql = QStringLiteral(
        "update ss_number_enterprise set max_number = max_number + ? "
        "where rdb$db_key = (select first 1 rdb$db_key from ss_number_enterprise "
        "where enterprise_number = ? and table_name = ? and field_name = ?) "
        "returning old.max_number");
    return reserveWithRetry(database, sql, {count, enterprise, table, field});
}

} // namespace kt::server
