#pragma once

#include "platform/dataset/datapacket.h"
#include "platform/db/connectionparams.h"
#include "platform/db/dberror.h"

#include <QVariantList>
#include <memory>

namespace kt::db {

class Transaction;

struct TransactionOptions {
    bool readOnly = false;
    // Wait this long for a row another transaction holds; 0 fails at once, -1 waits for ever.
    int lockTimeoutSeconds = 10;
};

// One connection to a database, used by one thread at a time. open() picks
// the driver by the engine of the parameters.
class Connection {
public:
    // Throw DbError when the database cannot be reached.
    static std::unique_ptr<Connection> open(const ConnectionParams &params);
    // Creates a new, empty database (Firebird: a UTF8 file or a file on a
    // server; PostgreSQL: a UTF8 database on the server) and returns the open
    // connection; refuses to replace one that exists.
    static std::unique_ptr<Connection> createDatabase(const ConnectionParams &params, int pageSize = 8192);
    // Removes a database made by createDatabase that must not stay half-built
    // (an embedded file, or a database on a PostgreSQL or SQL Server server).
    static void dropDatabase(const ConnectionParams &params);

    virtual ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    const ConnectionParams &params() const { return m_params; }
    virtual std::unique_ptr<Transaction> begin(const TransactionOptions &options = {}) = 0;

    // False after an error that lost the connection.
    bool isUsable() const { return m_usable; }
    void markLost() { m_usable = false; }

protected:
    explicit Connection(ConnectionParams params);

private:
    ConnectionParams m_params;
    bool m_usable = true;
};

} // namespace kt::db
