#pragma once

#include "platform/dataset/datapacket.h"
#include "platform/db/connectionparams.h"
#include "platform/db/dberror.h"

#include <QVariantList>
#include <memory>

namespace Firebird {
class IAttachment;
}

namespace kt::db {

class Transaction;

struct TransactionOptions {
    bool readOnly = false;
    // Wait this long for a row another transaction holds; 0 fails at once, -1 waits for ever.
    int lockTimeoutSeconds = 10;
};

// One attachment to a Firebird database, used by one thread at a time.
class Connection {
public:
    // Throw DbError when the database cannot be reached.
    static std::unique_ptr<Connection> open(const ConnectionParams &params);
    // Creates a new UTF8 database file (or a file on a server) and returns the
    // open connection; refuses to overwrite an existing file.
    static std::unique_ptr<Connection> createDatabase(const ConnectionParams &params, int pageSize = 8192);

    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    const ConnectionParams &params() const { return m_params; }
    std::unique_ptr<Transaction> begin(const TransactionOptions &options = {});

    // False after an error that lost the connection.
    bool isUsable() const { return m_usable; }
    void markLost() { m_usable = false; }

    Firebird::IAttachment *attachment() const { return m_attachment; }

private:
    Connection(ConnectionParams params, Firebird::IAttachment *attachment);

    ConnectionParams m_params;
    Firebird::IAttachment *m_attachment;
    bool m_usable = true;
};

} // namespace kt::db
