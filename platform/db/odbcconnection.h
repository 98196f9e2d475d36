#pragma once

// Private to platform/db: the ODBC driver (unixODBC), for PostgreSQL through
// psqlODBC and SQL Server through FreeTDS.

#include "platform/db/connection.h"
#include "platform/db/odbcapi.h"
#include "platform/db/transaction.h"

#include <QHash>

namespace kt::db::odbc {

// The connection string a connection opens with; passwords and names are
// braced so that no value can add keywords of its own.
QString connectionString(const ConnectionParams &params);

class OdbcTransaction;

class OdbcConnection final : public Connection {
public:
    static std::unique_ptr<Connection> open(const ConnectionParams &params);
    static std::unique_ptr<Connection> createDatabase(const ConnectionParams &params);
    static void dropDatabase(const ConnectionParams &params);

    ~OdbcConnection() override;
    std::unique_ptr<Transaction> begin(const TransactionOptions &options) override;

    SQLHDBC handle() const { return m_dbc.get(); }
    // A statement handle prepared for the text, kept for the connection's later calls.
    SQLHSTMT prepared(const QString &sql);
    void transactionEnded(OdbcTransaction *transaction);

private:
    OdbcConnection(ConnectionParams params, ConnectionHandle dbc);
    void setLockTimeout(int seconds);

    ConnectionHandle m_dbc;
    QHash<QString, StatementHandle *> m_statements;
    OdbcTransaction *m_active = nullptr;
    int m_lockTimeoutSeconds = -2; // not set yet
};

// ODBC has one transaction per connection: it starts with the first
// statement after the previous one ended (auto-commit is off). On PostgreSQL
// a failed statement spoils the whole transaction: every later statement is
// refused and commit() rolls back and says so, so that no part of the work
// can be committed as if it were the whole.
class OdbcTransaction final : public Transaction {
public:
    explicit OdbcTransaction(OdbcConnection &connection);
    ~OdbcTransaction() override;

    void commit() override;
    void rollback() override;
    bool isActive() const override { return m_active; }
    dataset::DataPacket query(const QString &sql, const QVariantList &params) override;
    qint64 execute(const QString &sql, const QVariantList &params) override;
    std::optional<CatalogueTable> describeTable(const QString &name) override;

private:
    // Executes; false when the driver answered "no data" (a change that touched no row), which leaves no cursor.
    bool run(SQLHSTMT statement, const QVariantList &params);
    template <typename F> auto guarded(F f) -> decltype(f());
    void end(SQLSMALLINT completion);

    OdbcConnection &m_odbc;
    bool m_active = true;
    QString m_spoiledBy; // the error that spoiled the transaction (PostgreSQL)
};

} // namespace kt::db::odbc
