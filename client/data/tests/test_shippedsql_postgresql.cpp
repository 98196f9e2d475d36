// Every load query of the shipped document types runs on a PostgreSQL
// database built by the database tool, once the client has rewritten it —
// with the conditions empty, as a list opens, and with a search condition.

#include "client/data/preparesql.h"
#include "client/foundation/session.h"
#include "common/contracts/viduvazir.h"
#include "database/metadatasource.h"
#include "database/schema.h"
#include "database/systemdatabase.h"
#include "platform/db/connection.h"
#include "platform/db/connectionpool.h"
#include "platform/db/testsupport/postgresserver.h"
#include "platform/db/transaction.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace kt;

TEST(ShippedSqlOnPostgreSql, EveryLoadQueryAndDeleteCheckRuns)
{
    // PostgresServer::shared returns null when no server can be had, and why then holds the reason
    // the assertion prints.
    QString why;
    db::testing::PostgresServer *server = db::testing::PostgresServer::shared(&why);
    ASSERT_TRUE(server) << why.toStdString();
    // The process id in the database name keeps runs that share one server from using the same
    // database.
    db::ConnectionParams params = server->params(QStringLiteral("shipped_%1").arg(QCoreApplication::applicationPid()));
    // Starter content with documents gives the database the tables that the shipped queries read.
    schema::createSystemDatabase(params, QStringLiteral("admin"), {}, schema::StarterContent::WithDocuments);
    foundation::Session.company_number = 1;
    foundation::Session.employee_number = 1;
    foundation::Session.role_number = QStringLiteral("1");

    // Matches any bracketed placeholder ending in _condition, such as [search_condition].
    // Replacing every match with nothing gives the query as a list opens.
    static const QRegularExpression macro(QStringLiteral(R"(\[\w+_condition\])"));
    const int dialect = int(contracts::SqlDialect::PostgreSql);
    auto connection = db::Connection::open(params);
    QStringList failures;
    int queries = 0;
    // Each query runs in its own transaction, and a database error is recorded rather than thrown,
    // so one run reports every failing query with its file, line and column.
    const auto tryQuery = [&](const QString &where, const QString &sql) {
        ++queries;
        auto t = connection->begin();
        try {
            t->query(data::PrepareSql(dialect, sql, false));
        } catch (const db::DbError &e) {
            failures << where + QStringLiteral(": ") + e.message();
        }
    };
    for (const schema::SourceText &source : schema::embeddedMetadataSources()) {
        for (const schema::SourceRow &row : schema::parseMetadataSource(schema::Schema::system(), source)) {
            for (const auto &[column, value] : row.values) {
                const QString text = value.toString();
                const QString where = QStringLiteral("%1:%2 %3").arg(source.fileName).arg(row.line).arg(column);
                if (column.compare(QLatin1String("select_sql"), Qt::CaseInsensitive) == 0 && !text.trimmed().isEmpty()) {
                    QString opened = text;
                    tryQuery(where, opened.replace(macro, QString()));
                    QString searched = text;
                    // The search placeholder becomes " and 1=1 ", which is always true. The
                    // searched form is checked for syntax without narrowing the rows, and the
                    // remaining placeholders are then removed.
                    if (searched.contains(QLatin1String("[search_condition]")))
                        tryQuery(where + QStringLiteral(" (searched)"),
                                 searched.replace(QStringLiteral("[search_condition]"), QStringLiteral(" and 1=1 ")).replace(macro, QString()));
                } else if (column.compare(QLatin1String("condition_sql"), Qt::CaseInsensitive) == 0) {
                    const QString table = [&] {
                        for (const auto &[c, v] : row.values)
                            if (c.compare(QLatin1String("table_name"), Qt::CaseInsensitive) == 0)
                                return v.toString();
                        return QString();
                    }();
                    // The condition is appended after "where 1=0", so it must read as a
                    // continuation of a where clause. With table t and text " and a=1", the query
                    // is select count(*) from t where 1=0 and a=1.
                    tryQuery(where, QStringLiteral("select count(*) from %1 where 1=0%2").arg(table, text));
                }
            }
        }
    }
    // The connection is released and idle pooled connections are closed first, because PostgreSQL
    // refuses to drop a database that still has connections.
    connection.reset();
    db::ConnectionPool::closeIdle();
    db::Connection::dropDatabase(params);
    foundation::Session = foundation::TSession();
    // A count above 60 shows the metadata sources were really read. An empty source list would
    // otherwise pass with no failures.
    EXPECT_GT(queries, 60);
    EXPECT_EQ(failures, QStringList{}) << failures.join(QLatin1Char('\n')).toStdString();
}
