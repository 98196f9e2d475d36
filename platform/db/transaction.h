#pragma once

#include "platform/dataset/datapacket.h"
#include "platform/db/connection.h"

#include <QHash>
#include <QStringList>
#include <memory>

namespace Firebird {
class ITransaction;
class IStatement;
}

namespace kt::db {

// A database transaction. It rolls back when destroyed unless commit() was
// called, so no error path can leave it open. Statements run inside it with
// their values bound as parameters ("?" placeholders).
class Transaction {
public:
    Transaction(Connection &connection, Firebird::ITransaction *transaction);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void commit();
    void rollback();
    bool isActive() const { return m_transaction != nullptr; }
    Connection &connection() const { return m_connection; }

    // Runs a query and returns all its rows (values in their stored form).
    dataset::DataPacket query(const QString &sql, const QVariantList &params = {});
    // Runs a statement; returns the number of rows it inserted, updated or deleted.
    qint64 execute(const QString &sql, const QVariantList &params = {});
    // Runs a statement with a RETURNING clause (or a singleton select) and returns its one row.
    dataset::RowValues executeReturning(const QString &sql, const QVariantList &params = {});
    // Runs every statement of a script, in order; stops at the first error.
    void executeScript(const QString &script);

    Firebird::ITransaction *handle() const { return m_transaction; }

private:
    Firebird::IStatement *prepared(const QString &sql);
    template <typename F> auto guarded(const QString &sql, F f) -> decltype(f());
    void releaseStatements();

    Connection &m_connection;
    Firebird::ITransaction *m_transaction;
    QHash<QString, Firebird::IStatement *> m_statements;
};

} // namespace kt::db
