/*
 * Declares the Firebird-backed connection and transaction. A FirebirdConnection holds one
 * attachment and hands out FirebirdTransaction objects through begin(). Each transaction runs SQL
 * on its own Firebird transaction handle and keeps the statements it prepared until it ends. A
 * transaction reaches the attachment through the connection reference it stores, so the connection
 * has to outlive every transaction it began.
 */
#pragma once

// Private to platform/db: the Firebird driver, on the client library's object API.

#include "platform/db/connection.h"
#include "platform/db/transaction.h"

#include <QHash>

namespace Firebird {
class IAttachment;
class ITransaction;
class IStatement;
}

namespace kt::db::fb {

struct PreparedStatement;

class FirebirdConnection final : public Connection {
public:
    static std::unique_ptr<Connection> open(const ConnectionParams &params);
    static std::unique_ptr<Connection> createDatabase(const ConnectionParams &params, int pageSize);

    ~FirebirdConnection() override;
    std::unique_ptr<Transaction> begin(const TransactionOptions &options) override;
    Firebird::IAttachment *attachment() const { return m_attachment; }

private:
    // The constructor is private, so instances come only from the static open() and
    // createDatabase() factories.
    FirebirdConnection(ConnectionParams params, Firebird::IAttachment *attachment);

    Firebird::IAttachment *m_attachment;
};

class FirebirdTransaction final : public Transaction {
public:
    FirebirdTransaction(FirebirdConnection &connection, Firebird::ITransaction *transaction);
    ~FirebirdTransaction() override;

    void commit() override;
    void rollback() override;
    // A transaction counts as active until commit() or rollback() clears the handle.
    bool isActive() const override { return m_transaction != nullptr; }
    dataset::DataPacket query(const QString &sql, const QVariantList &params) override;
    void queryRows(const QString &sql, const QVariantList &params, const std::function<void(const dataset::FieldDefs &)> &fields,
                   const std::function<void(dataset::RowValues &)> &row) override;
    QByteArray queryPacket(const QString &sql, const QVariantList &params) override;
    qint64 execute(const QString &sql, const QVariantList &params) override;
    void executeUncounted(const QString &sql, const QVariantList &params) override;
    std::optional<CatalogueTable> describeTable(const QString &name) override;

private:
    PreparedStatement &prepared(const QString &sql);
    // Runs a statement; the affected rows are asked for only when `counted`.
    qint64 run(const QString &sql, const QVariantList &params, bool counted);
    template <typename F> auto guarded(F f) -> decltype(f());
    template <typename Fields, typename Row> void fetch(const QString &sql, const QVariantList &params, Fields fields, Row row);
    void releaseStatements();

    FirebirdConnection &m_firebird;
    Firebird::ITransaction *m_transaction;
    // Entries are raw pointers that releaseStatements() deletes. m_last and m_lastSql point into
    // this set and are cleared together with it.
    QHash<QString, PreparedStatement *> m_statements; // owned
    QString m_lastSql; // the text of the statement prepared() gave last
    PreparedStatement *m_last = nullptr;
};

} // namespace kt::db::fb
