#pragma once

#include "platform/db/connection.h"
#include "platform/db/connectionpool.h"
#include "platform/db/transaction.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kt::db::testing {

// A fresh embedded database file in a temporary folder, removed afterwards.
class TestDatabase {
public:
    TestDatabase()
    {
        params.database = dir.filePath(QStringLiteral("test.fdb"));
        params.password = QStringLiteral("masterkey");
        connection = Connection::createDatabase(params);
    }
    ~TestDatabase()
    {
        connection.reset();
        ConnectionPool::closeIdle(params);
    }

    // Runs statements in their own committed transaction.
    void run(const QString &script)
    {
        auto t = connection->begin();
        t->executeScript(script);
        t->commit();
    }

    QTemporaryDir dir;
    ConnectionParams params;
    std::unique_ptr<Connection> connection;
};

} // namespace kt::db::testing
