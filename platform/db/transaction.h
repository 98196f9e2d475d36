#pragma once

#include "platform/dataset/datapacket.h"
#include "platform/db/connection.h"

#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace kt::db {

// A column as the engine's catalogue stores it.
struct CatalogueColumn {
    QString name;
    bool isLong = false; // blobs and long text: never compared when a row is located
};

struct CatalogueTable {
    QString name; // as stored (Firebird: upper case, PostgreSQL: lower case for unquoted names)
    std::vector<CatalogueColumn> columns;
};

// A database transaction. It rolls back when destroyed unless commit() was
// called, so no error path can leave it open. Statements run inside it with
// their values bound as parameters ("?" placeholders).
class Transaction {
public:
    virtual ~Transaction() = default;
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    virtual void commit() = 0;
    virtual void rollback() = 0;
    virtual bool isActive() const = 0;
    Connection &connection() const { return m_connection; }

    // Runs a query and returns all its rows (values in their stored form).
    virtual dataset::DataPacket query(const QString &sql, const QVariantList &params = {}) = 0;
    // Runs a query and hands each row to `row` as it is fetched, after the
    // fields to `fields`. `row` may take the values away; the vector is
    // refilled for the next row. Drivers that cannot fetch a row at a time
    // read them all with query() first.
    virtual void queryRows(const QString &sql, const QVariantList &params, const std::function<void(const dataset::FieldDefs &)> &fields,
                           const std::function<void(dataset::RowValues &)> &row);
    // Runs a query and returns its rows as encodeDataPacket() would encode
    // them, written into the packet as they are fetched.
    virtual QByteArray queryPacket(const QString &sql, const QVariantList &params = {});
    // Runs a statement; returns the number of rows it inserted, updated or deleted.
    virtual qint64 execute(const QString &sql, const QVariantList &params = {}) = 0;
    // Runs a statement whose count of rows nobody reads (a one-row insert);
    // a driver may spare asking the engine for it.
    virtual void executeUncounted(const QString &sql, const QVariantList &params = {}) { execute(sql, params); }
    // Runs a statement with a RETURNING clause (or a singleton select) and returns its one row.
    dataset::RowValues executeReturning(const QString &sql, const QVariantList &params = {});
    // Runs every statement of a script, in order; stops at the first error.
    void executeScript(const QString &script);

    // A table's stored name and columns, looked up without regard to letter
    // case; nothing when there is no such table.
    virtual std::optional<CatalogueTable> describeTable(const QString &name) = 0;

protected:
    explicit Transaction(Connection &connection) : m_connection(connection) {}

    Connection &m_connection;
};

} // namespace kt::db
