#pragma once

#include "platform/db/connection.h"
#include "platform/db/connectionpool.h"
#include "platform/db/testsupport/postgresserver.h"
#include "platform/db/transaction.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kt::db::testing {

// A fresh, empty database: an embedded Firebird file in a temporary folder
// (removed afterwards), or a new database on the test process's PostgreSQL
// server. A server that cannot start fails the test that asked for it.
class TestDatabase {
public:
    explicit TestDatabase(Engine engine = Engine::Firebird)
    {
        if (engine == Engine::PostgreSql) {
            QString why;
            PostgresServer *server = PostgresServer::shared(&why);
            if (!server)
                throw DbError(QStringLiteral("No PostgreSQL server for the test: ") + why);
            params = server->createDatabase();
            connection = Connection::open(params);
            return;
        }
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

    // Column types that differ between the engines.
    QString binaryType() const { return params.engine == Engine::Firebird ? QStringLiteral("blob sub_type 0") : QStringLiteral("bytea"); }
    QString textType() const { return params.engine == Engine::Firebird ? QStringLiteral("blob sub_type 1") : QStringLiteral("text"); }

    QTemporaryDir dir;
    ConnectionParams params;
    std::unique_ptr<Connection> connection;
};

// Parameterised tests name each engine.
inline std::string engineTestName(const ::testing::TestParamInfo<Engine> &info)
{
    return engineName(info.param).toStdString();
}

} // namespace kt::db::testing
