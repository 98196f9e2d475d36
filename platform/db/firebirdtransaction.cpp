/*
 * Runs SQL inside one Firebird transaction. Every call goes through guarded(), which rejects an
 * ended transaction and turns Firebird exceptions into DbError. It then calls prepared(), which
 * returns a cached PreparedStatement, and builds an InputMessage from the parameters. Queries go
 * through fetch(), which reports the field definitions once and then hands each fetched buffer to
 * a row callback; query(), queryRows() and queryPacket() differ only in what that callback does.
 * Statements go through run(). commit() and rollback() empty the statement cache first, and the
 * destructor rolls back whatever was not committed.
 */
#include "platform/db/firebirdconnection.h"
#include "platform/db/firebirdapi.h"
#include "platform/db/message.h"

#include <ibase.h>
#include <optional>

namespace kt::db::fb {

// A prepared statement with what each execution asks of it, read once: a
// delta of inserts runs one statement per row, and asking the engine for its
// kind and layouts every time cost a fifth of the row.
struct PreparedStatement {
    Firebird::IStatement *statement = nullptr;
    // The statement kind as the engine reports it; fetch() and run() branch on it to choose
    // between a cursor and a single execute().
    unsigned type = 0;
    Ref<Firebird::IMessageMetadata> input;
    Ref<Firebird::IMessageMetadata> output;
    unsigned outputCount = 0;
    unsigned outputLength = 0;
    // InputMessage fills this on first use and reuses its layout for later rows as long as the
    // parameters keep the same shape.
    InputShape inputShape;

    PreparedStatement() = default;
    PreparedStatement(const PreparedStatement &) = delete;
    PreparedStatement &operator=(const PreparedStatement &) = delete;
    ~PreparedStatement()
    {
        // The metadata goes before the statement it came from.
        inputShape = {};
        input.reset();
        output.reset();
        closeOrRelease(statement, [](Firebird::IStatement *st, Status &status) { st->free(&status); });
    }
};

FirebirdTransaction::FirebirdTransaction(FirebirdConnection &connection, Firebird::ITransaction *transaction)
    : Transaction(connection), m_firebird(connection), m_transaction(transaction)
{
}

FirebirdTransaction::~FirebirdTransaction()
{
    // After commit() the handle is already null, so this only clears the empty statement cache.
    rollback();
}

void FirebirdTransaction::releaseStatements()
{
    // m_last is cleared along with the set, so the fast path in prepared() can never return a
    // deleted statement.
    m_last = nullptr;
    m_lastSql.clear();
    qDeleteAll(m_statements);
    m_statements.clear();
}

void FirebirdTransaction::commit()
{
    if (!m_transaction)
        throw DbError(QStringLiteral("The transaction has already ended"));
    // The cache is emptied before the engine call, so it is empty whether the commit succeeds or
    // throws.
    releaseStatements();
    try {
        Status status;
        m_transaction->commit(&status); // releases the interface
        m_transaction = nullptr;
    } catch (const Firebird::FbException &e) {
        DbError error = toDbError(e);
        if (error.isConnectionLost())
            m_connection.markLost();
        // On failure the handle is still set, so rollback() ends the transaction and clears it
        // before the error is rethrown. A later commit() then reports that the transaction has
        // ended.
        rollback();
        throw error;
    }
}

void FirebirdTransaction::rollback()
{
    releaseStatements();
    if (!m_transaction)
        return;
    try {
        Status status;
        m_transaction->rollback(&status);
    } catch (const Firebird::FbException &e) {
        if (toDbError(e).isConnectionLost())
            m_connection.markLost();
        // A failed rollback still drops the handle: the interface is released here and
        // m_transaction is cleared below. The error is not rethrown, and the transaction counts as
        // ended.
        m_transaction->release();
    }
    m_transaction = nullptr;
}

template <typename F>
auto FirebirdTransaction::guarded(F f) -> decltype(f())
{
    if (!m_transaction)
        throw DbError(QStringLiteral("The transaction has already ended"));
    try {
        // Returns f()'s result. A DbError thrown inside f passes through unchanged; only
        // FbException is converted, after the connection is marked lost when the error says so.
        return f();
    } catch (const Firebird::FbException &e) {
        DbError error = toDbError(e);
        if (error.isConnectionLost())
            m_connection.markLost();
        throw error;
    }
}

PreparedStatement &FirebirdTransaction::prepared(const QString &sql)
{
    // A delta runs one statement text for row after row: the same shared
    // text is known without hashing it again (the hash was 2% of a row).
    if (m_last && sql.constData() == m_lastSql.constData() && sql.size() == m_lastSql.size())
        return *m_last;
    if (PreparedStatement *p = m_statements.value(sql)) {
        m_lastSql = sql;
        m_last = p;
        return *p;
    }
    Status status;
    const QByteArray text = sql.toUtf8();
    // The statement is held in a unique_ptr until it is inserted, so if any engine call below
    // throws, the destructor frees whatever was prepared.
    auto p = std::make_unique<PreparedStatement>();
    p->statement = m_firebird.attachment()->prepare(&status, m_transaction, unsigned(text.size()), text.constData(), 3,
                                                     Firebird::IStatement::PREPARE_PREFETCH_METADATA);
    p->type = p->statement->getType(&status);
    p->input.reset(p->statement->getInputMetadata(&status));
    p->output.reset(p->statement->getOutputMetadata(&status));
    p->outputCount = p->output->getCount(&status);
    p->outputLength = p->output->getMessageLength(&status);
    // Keep a bounded number of prepared statements per transaction.
    if (m_statements.size() >= 64)
        releaseStatements();
    m_statements.insert(sql, p.get());
    m_lastSql = sql;
    m_last = p.get();
    // Ownership passes to m_statements.
    return *p.release();
}

dataset::DataPacket FirebirdTransaction::query(const QString &sql, const QVariantList &params)
{
    dataset::DataPacket packet;
    // The row callback moves each vector into the packet; readRow() clears it before filling the
    // next row.
    queryRows(
        sql, params, [&](const dataset::FieldDefs &fields) { packet.fields = fields; },
        [&](dataset::RowValues &row) { packet.rows.push_back(std::move(row)); });
    return packet;
}

// Runs a query: `fields` gets its fields, then `row` (status, columns,
// buffer) each row as it is fetched.
template <typename Fields, typename Row>
void FirebirdTransaction::fetch(const QString &sql, const QVariantList &params, Fields fields, Row row)
{
    guarded([&] {
        Status status;
        PreparedStatement &prepared = this->prepared(sql);
        Firebird::IStatement *stmt = prepared.statement;
        InputMessage input(status, m_firebird.attachment(), m_transaction, prepared.input.get(), params, prepared.inputShape);
        Firebird::IMessageMetadata *outMeta = prepared.output.get();
        const std::vector<ColumnInfo> columns = describeColumns(status, outMeta);

        dataset::FieldDefs defs;
        for (const ColumnInfo &c : columns) {
            dataset::FieldDef def;
            def.name = c.name;
            def.type = c.fieldType;
            def.size = c.size;
            defs.append(def);
        }
        const unsigned type = prepared.type;
        // A statement that is not a SELECT is executed once instead of opened as a cursor.
        if (type != isc_info_sql_stmt_select && type != isc_info_sql_stmt_select_for_upd) {
            // Not a cursor (a procedure call or DML with RETURNING): at most one row.
            if (columns.empty()) {
                // With no output columns, execute() gets no output message, and the caller sees an
                // empty field list and no rows.
                stmt->execute(&status, m_transaction, input.metadata(), input.buffer(), nullptr, nullptr);
                fields(defs);
                return;
            }
            std::vector<unsigned char> buffer(prepared.outputLength);
            stmt->execute(&status, m_transaction, input.metadata(), input.buffer(), outMeta, buffer.data());
            fields(defs);
            row(status, columns, buffer.data());
            return;
        }
        std::vector<unsigned char> buffer(prepared.outputLength);
        Ref<Firebird::IResultSet> cursor(stmt->openCursor(&status, m_transaction, input.metadata(), input.buffer(), outMeta, 0));
        fields(defs);
        // Every row is fetched into the same buffer, so a row callback must copy out what it keeps
        // before the next fetch.
        while (cursor->fetchNext(&status, buffer.data()) == Firebird::IStatus::RESULT_OK) {
            row(status, columns, buffer.data());
        }
        cursor->close(&status);
        // close() released the cursor, so take() stops Ref from releasing it a second time.
        cursor.take();
    });
}

void FirebirdTransaction::queryRows(const QString &sql, const QVariantList &params,
                                    const std::function<void(const dataset::FieldDefs &)> &fields,
                                    const std::function<void(dataset::RowValues &)> &row)
{
    // A single vector is reused for every row; readRow() clears and refills it each time.
    dataset::RowValues values;
    fetch(sql, params, fields, [&](Status &status, const std::vector<ColumnInfo> &columns, const unsigned char *buffer) {
        readRow(status, m_firebird.attachment(), m_transaction, columns, buffer, values);
        row(values);
    });
}

QByteArray FirebirdTransaction::queryPacket(const QString &sql, const QVariantList &params)
{
    // Profiled: rows held as QVariants until encoded took ~7× the packet's room; encoded as fetched, the packet is all that grows.
    std::optional<dataset::DataPacketEncoder> encoder;
    fetch(
        sql, params, [&](const dataset::FieldDefs &fields) { encoder.emplace(fields); },
        [&](Status &status, const std::vector<ColumnInfo> &columns, const unsigned char *buffer) {
            encodeRow(status, m_firebird.attachment(), m_transaction, columns, buffer, *encoder);
        });
    return encoder->finish();
}

qint64 FirebirdTransaction::execute(const QString &sql, const QVariantList &params)
{
    return run(sql, params, true);
}

// Asking the engine for the affected rows took an eighth of a one-row insert.
void FirebirdTransaction::executeUncounted(const QString &sql, const QVariantList &params)
{
    run(sql, params, false);
}

qint64 FirebirdTransaction::run(const QString &sql, const QVariantList &params, bool counted)
{
    return guarded([&]() -> qint64 {
        Status status;
        PreparedStatement &prepared = this->prepared(sql);
        Firebird::IStatement *stmt = prepared.statement;
        InputMessage input(status, m_firebird.attachment(), m_transaction, prepared.input.get(), params, prepared.inputShape);
        const unsigned type = prepared.type;
        if (type == isc_info_sql_stmt_select || type == isc_info_sql_stmt_select_for_upd) {
            // A query run as a statement: its rows are read and dropped.
            std::vector<unsigned char> buffer(prepared.outputLength);
            Ref<Firebird::IResultSet> cursor(
                stmt->openCursor(&status, m_transaction, input.metadata(), input.buffer(), prepared.output.get(), 0));
            // The rows are fetched only to run the query to its end; the buffer is overwritten and
            // never read.
            while (cursor->fetchNext(&status, buffer.data()) == Firebird::IStatus::RESULT_OK) {
            }
            cursor->close(&status);
            cursor.take();
            return 0;
        }
        // This check runs after prepare because the statement kind is known only then; the
        // prepared statement stays in the cache.
        if (type == isc_info_sql_stmt_start_trans || type == isc_info_sql_stmt_commit || type == isc_info_sql_stmt_rollback)
            throw DbError(QStringLiteral("Transaction control statements are not allowed here: %1").arg(sql.left(80)));
        const unsigned outCount = prepared.outputCount;
        // An output buffer is made only for statements that return values, such as DML with
        // RETURNING. Otherwise the engine gets no output message.
        std::vector<unsigned char> buffer(outCount ? prepared.outputLength : 0);
        stmt->execute(&status, m_transaction, input.metadata(), input.buffer(), outCount ? prepared.output.get() : nullptr,
                      outCount ? buffer.data() : nullptr);
        // DDL and uncounted runs return 0 without asking the engine for the affected rows.
        if (type == isc_info_sql_stmt_ddl || !counted)
            return 0;
        return qint64(stmt->getAffectedRecords(&status));
    });
}

std::optional<CatalogueTable> FirebirdTransaction::describeTable(const QString &name)
{
    // The name is trimmed and upper-cased to match the catalogue's stored form, and trim() strips
    // the blank padding from the field names. A table with no fields gives nullopt, the same as an
    // unknown table.
    const dataset::DataPacket rows = query(
        QStringLiteral("select trim(rf.rdb$field_name), f.rdb$field_type from rdb$relation_fields rf "
                       "join rdb$fields f on f.rdb$field_name = rf.rdb$field_source "
                       "where rf.rdb$relation_name = ? order by rf.rdb$field_position"),
        {name.trimmed().toUpper()});
    if (rows.rows.empty())
        return std::nullopt;
    CatalogueTable table{name.trimmed().toUpper(), {}};
    constexpr int kBlob = 261;
    for (const dataset::RowValues &r : rows.rows)
        table.columns.push_back({r[0].toString(), r[1].toInt() == kBlob});
    return table;
}

} // namespace kt::db::fb
