#include "platform/db/odbcconnection.h"
#include "platform/db/odbcvalues.h"


namespace kt::db::odbc {

namespace {

// Leaves the statement handle ready for its next execution. Its parameters
// stay bound: every execution binds all of them again first, and keeping them
// spares the driver rebuilding its parameter arrays for each row.
struct Closer {
    SQLHSTMT statement;
    ~Closer() { SQLFreeStmt(statement, SQL_CLOSE); }
};

} // namespace

OdbcTransaction::OdbcTransaction(OdbcConnection &connection) : Transaction(connection), m_odbc(connection) {}

OdbcTransaction::~OdbcTransaction()
{
    rollback();
}

void OdbcTransaction::end(SQLSMALLINT completion)
{
    m_active = false;
    const SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, m_odbc.handle(), completion);
    DbError error = succeeded(rc) ? DbError(QString()) : diagnostics(SQL_HANDLE_DBC, m_odbc.handle());
    m_odbc.transactionEnded(this);
    if (succeeded(rc))
        return;
    if (error.isConnectionLost())
        m_connection.markLost();
    throw error;
}

void OdbcTransaction::commit()
{
    if (!m_active)
        throw DbError(QStringLiteral("The transaction has already ended"));
    if (!m_spoiledBy.isEmpty()) {
        const QString reason = m_spoiledBy;
        rollback();
        throw DbError(QStringLiteral("The transaction was rolled back: a statement in it failed (%1)").arg(reason));
    }
    try {
        end(SQL_COMMIT);
    } catch (const DbError &) {
        // What the engine refused to commit must not stay open for the next caller.
        SQLEndTran(SQL_HANDLE_DBC, m_odbc.handle(), SQL_ROLLBACK);
        throw;
    }
}

void OdbcTransaction::rollback()
{
    if (!m_active)
        return;
    try {
        end(SQL_ROLLBACK);
    } catch (const DbError &) {
        // A rollback that fails leaves nothing to undo: the connection is gone or the engine undid it.
    }
}

template <typename F>
auto OdbcTransaction::guarded(F f) -> decltype(f())
{
    if (!m_active)
        throw DbError(QStringLiteral("The transaction has already ended"));
    if (!m_spoiledBy.isEmpty())
        throw DbError(QStringLiteral("An earlier statement of this transaction failed; it can only be rolled back (%1)").arg(m_spoiledBy));
    try {
        return f();
    } catch (const DbError &e) {
        if (e.isConnectionLost())
            m_connection.markLost();
        else if (m_connection.params().engine == Engine::PostgreSql && !e.sqlState().isEmpty())
            m_spoiledBy = e.message();
        throw;
    }
}

bool OdbcTransaction::run(SQLHSTMT statement, const QVariantList &params)
{
    BoundParameters bound(statement, params);
    const SQLRETURN rc = SQLExecute(statement);
    if (rc == SQL_NO_DATA)
        return false;
    check(rc, SQL_HANDLE_STMT, statement);
    return true;
}

dataset::DataPacket OdbcTransaction::query(const QString &sql, const QVariantList &params)
{
    return guarded([&] {
        SQLHSTMT statement = m_odbc.prepared(sql);
        Closer closer{statement};
        dataset::DataPacket packet;
        if (!run(statement, params))
            return packet; // a change with RETURNING that touched no row: nothing to describe
        const std::vector<ResultColumn> columns = describeResult(statement);
        for (const ResultColumn &c : columns) {
            dataset::FieldDef def;
            def.name = c.name;
            def.type = c.fieldType;
            def.size = c.fieldSize;
            packet.fields.append(def);
        }
        if (columns.empty())
            return packet;
        bool anyLong = false;
        for (const ResultColumn &c : columns)
            anyLong = anyLong || c.isLong;
        if (!anyLong && readAllInBlocks(statement, columns, packet.rows))
            return packet;
        if (!anyLong) {
            // A value was longer than its column said: read the result again, value by value.
            SQLFreeStmt(statement, SQL_CLOSE);
            run(statement, params);
        }
        readAllInPieces(statement, columns, packet.rows);
        return packet;
    });
}

qint64 OdbcTransaction::execute(const QString &sql, const QVariantList &params)
{
    return guarded([&]() -> qint64 {
        SQLHSTMT statement = m_odbc.prepared(sql);
        Closer closer{statement};
        if (!run(statement, params))
            return 0; // an update or delete that touched no row
        SQLSMALLINT columns = 0;
        check(SQLNumResultCols(statement, &columns), SQL_HANDLE_STMT, statement);
        if (columns > 0)
            return 0; // a query run as a statement: its rows are dropped
        SQLLEN affected = 0;
        check(SQLRowCount(statement, &affected), SQL_HANDLE_STMT, statement);
        return affected < 0 ? 0 : qint64(affected);
    });
}

std::optional<CatalogueTable> OdbcTransaction::describeTable(const QString &name)
{
    const QString sql = m_connection.params().engine == Engine::PostgreSql
        ? QStringLiteral("select c.relname, a.attname, case when t.typname in ('text', 'bytea') then 1 else 0 end "
                         "from pg_attribute a join pg_class c on c.oid = a.attrelid join pg_type t on t.oid = a.atttypid "
                         "where lower(c.relname) = lower(?) and c.relkind in ('r', 'p') and a.attnum > 0 "
                         "and not a.attisdropped and pg_table_is_visible(c.oid) order by a.attnum")
        : QStringLiteral("select t.name, c.name, case when ty.name in ('text', 'ntext', 'image') or c.max_length = -1 then 1 else 0 end "
                         "from sys.columns c join sys.tables t on t.object_id = c.object_id "
                         "join sys.types ty on ty.user_type_id = c.user_type_id "
                         "where lower(t.name) = lower(?) and t.schema_id = schema_id() order by c.column_id");
    const dataset::DataPacket rows = query(sql, {name.trimmed()});
    if (rows.rows.empty())
        return std::nullopt;
    CatalogueTable table{rows.rows.front()[0].toString(), {}};
    for (const dataset::RowValues &r : rows.rows)
        table.columns.push_back({r[1].toString(), r[2].toInt() == 1});
    return table;
}

} // namespace kt::db::odbc
