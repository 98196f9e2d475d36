/*
 * Every statement of the message server goes through run: it takes DbLock, fetches or reopens the
 * cached connection for the named database, runs the work in one transaction and commits it, so
 * each public member is exactly one transaction. The connection map is shared by every caller and
 * is only touched under DbLock. A DbError drops that database's entry, so the next statement opens
 * it again.
 */
#include "agent/agentdatabase.h"
#include "agent/dblock.h"
#include "platform/db/transaction.h"
#include "server/databaseparams.h"

#include <QSet>

namespace kt::agent {

AgentDatabase::AgentDatabase(const server::ServerConfig &config) : m_config(config) {}

AgentDatabase::~AgentDatabase()
{
    // Taken so that the connections are not closed while another thread is running a statement on
    // them.
    DbLock lock;
    m_connections.clear();
}

QStringList AgentDatabase::databases() const
{
    QStringList list;
    // Blank names and repeats are skipped, and the main database is used only when nothing is
    // left. For example, {"a", " ", "a"} gives ["a"], and an empty list gives [db_name].
    for (const QString &database : m_config.databases)
        if (!database.trimmed().isEmpty() && !list.contains(database))
            list << database;
    if (list.isEmpty())
        list << m_config.db_name;
    return list;
}

db::Connection &AgentDatabase::connection(const QString &database)
{
    // operator[] inserts an empty pointer the first time a database is named, so a new name is
    // opened right here. A connection that is no longer usable is replaced the same way.
    std::unique_ptr<db::Connection> &c = m_connections[database];
    if (!c || !c->isUsable())
        c = db::Connection::open(server::databaseParams(m_config, database));
    return *c;
}

template <class Work> auto AgentDatabase::run(const QString &database, bool readOnly, Work work)
{
    // The lock covers opening the connection, the work and the commit, so no other thread can
    // interleave statements on the same connection.
    DbLock lock;
    try {
        db::Connection &c = connection(database);
        std::unique_ptr<db::Transaction> t = c.begin({readOnly});
        auto result = work(*t);
        // The commit happens only after the work has returned. Exceptions other than DbError pass
        // through without discarding the connection.
        t->commit();
        return result;
    } catch (const db::DbError &) {
        m_connections.erase(database); // opened afresh by the next statement
        // Rethrown so that the caller still sees the failure after the cache entry is gone.
        throw;
    }
}

namespace {

QStringList firstColumnText(const dataset::DataPacket &packet)
{
    QStringList texts;
    for (const dataset::RowValues &row : packet.rows)
        texts << (row.empty() ? QString() : row.front().toString());
    return texts;
}

} // namespace

bool AgentDatabase::hasUser(qint32 employeeNumber)
{
    // This always reads the main database, whichever databases are configured. count(*) returns
    // exactly one row, so front().front() always has a value.
    return run(m_config.db_name, true, [&](db::Transaction &t) {
        // Written for every engine: a count rather than Firebird's "first 1".
        return t.query(QStringLiteral("select count(*) from ss_user where employee_number = ?"), {employeeNumber})
                   .rows.front()
                   .front()
                   .toLongLong()
               > 0;
    });
}

QStringList AgentDatabase::presentUids(const QString &database, const QList<qint32> &employees, std::optional<qint32> enterprise)
{
    // With no employees the statement would keep one placeholder and bind no value, so this
    // returns before reaching the database.
    if (employees.isEmpty())
        return {};
    QVariantList values;
    for (qint32 employee : employees)
        values << employee;
    // One placeholder per employee: three employees give "in (?,?,?)", from the first ? plus ",?"
    // repeated twice.
    QString sql = QStringLiteral("select distinct uid from me_active_employee where uid is not null and employee_number in (?")
                  + QStringLiteral(",?").repeated(employees.size() - 1) + QLatin1Char(')');
    if (enterprise) {
        sql += QStringLiteral(" and enterprise_number = ?");
        // Appended after the employee numbers so that the bound values follow the placeholder
        // order.
        values << *enterprise;
    }
    return run(database, true, [&](db::Transaction &t) { return firstColumnText(t.query(sql, values)); });
}

QStringList AgentDatabase::allPresentUids(const QString &database)
{
    return run(database, true, [&](db::Transaction &t) {
        // coalesce turns null uids into '', and distinct then merges them with the rows that
        // already hold ''. The result is the empty string that deletePresence reads as "no uid".
        return firstColumnText(t.query(QStringLiteral("select distinct coalesce(uid, '') from me_active_employee")));
    });
}

qint64 AgentDatabase::deletePresence(const QString &database, const QString &uid)
{
    return run(database, false, [&](db::Transaction &t) {
        // An empty uid stands for rows without one. Binding '' alone would miss the null rows, so
        // a fixed statement deletes both forms.
        if (uid.isEmpty())
            return t.execute(QStringLiteral("delete from me_active_employee where uid is null or uid = ''"));
        return t.execute(QStringLiteral("delete from me_active_employee where uid = ?"), {uid});
    });
}

void AgentDatabase::inMainDatabase(bool readOnly, const std::function<void(db::Transaction &)> &work)
{
    // The void work is wrapped in a lambda returning true because run returns the work's result.
    run(m_config.db_name, readOnly, [&](db::Transaction &t) {
        work(t);
        return true;
    });
}

} // namespace kt::agent
