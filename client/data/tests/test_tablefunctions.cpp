// A database that serves several enterprises hands each its own rows: the
// "fn_" table functions of the tenant-bound tables, found by the client's
// list query and put in place of the tables by its SQL rewriting — on a
// Firebird database and on PostgreSQL.

#include "client/data/dahelpers.h"
#include "client/data/preparesql.h"
#include "client/foundation/session.h"
#include "common/contracts/viduvazir.h"
#include "database/schema.h"
#include "database/systemdatabase.h"
#include "platform/db/connection.h"
#include "platform/db/connectionpool.h"
#include "platform/db/testsupport/postgresserver.h"
#include "platform/db/transaction.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kt;

namespace {

// Each engine gets a fresh database built for several enterprises. The test then compares what the
// client's rewritten SQL returns for different enterprise numbers.
class TableFunctions : public ::testing::TestWithParam<db::Engine> {
protected:
    void SetUp() override
    {
        // PostgreSQL takes a pid-named database on the shared server. Firebird takes a file in the
        // temporary directory, so only PostgreSQL needs an explicit drop in TearDown.
        if (GetParam() == db::Engine::PostgreSql) {
            QString why;
            db::testing::PostgresServer *server = db::testing::PostgresServer::shared(&why);
            ASSERT_TRUE(server) << why.toStdString();
            params = server->params(QStringLiteral("tenants_%1").arg(QCoreApplication::applicationPid()));
            dialect = int(contracts::SqlDialect::PostgreSql);
        } else {
            params.database = dir.filePath(QStringLiteral("tenants.fdb"));
            params.password = QStringLiteral("masterkey");
            // The Firebird dialect comes from ConnectType, the PostgreSQL one from SqlDialect.
            // Both reach PrepareSql and webFunctionListSql as a plain int.
            dialect = foundation::ConnectType::Firebird;
        }
        // A database made for several enterprises brings the table functions with it.
        schema::createSystemDatabase(params, QStringLiteral("admin"), {}, schema::StarterContent::CompanyOnly, schema::Tenancy::Enterprises);
        connection = db::Connection::open(params);
    }
    void TearDown() override
    {
        // The connection and the pooled idle connections are closed before the drop, which
        // PostgreSQL refuses while connections remain.
        connection.reset();
        db::ConnectionPool::closeIdle();
        if (GetParam() == db::Engine::PostgreSql)
            db::Connection::dropDatabase(params);
        // The session is reset because the test turns on web mode and sets the enterprise number
        // and function list.
        foundation::Session = foundation::TSession();
    }
    // Returns the first column of every row, trimmed, in a new transaction each call. It therefore
    // sees only committed rows.
    QStringList column(const QString &sql)
    {
        auto t = connection->begin();
        QStringList out;
        for (const dataset::RowValues &row : t->query(sql).rows)
            out << row.front().toString().trimmed();
        return out;
    }

    QTemporaryDir dir;
    db::ConnectionParams params;
    std::unique_ptr<db::Connection> connection;
    int dialect = 0;
};

} // namespace

TEST_P(TableFunctions, EachEnterpriseSeesOnlyItsRows)
{
    {
        auto t = connection->begin();
        // Units 901 and 903 belong to enterprise 7 and 902 to enterprise 8. The commit lets
        // column's own transactions see them.
        t->executeScript(QStringLiteral("insert into dd_unit (unit_number, unit_name, enterprise_number) values (901, '箱', 7);"
                                        "insert into dd_unit (unit_number, unit_name, enterprise_number) values (902, '托', 8);"
                                        "insert into dd_unit (unit_number, unit_name, enterprise_number) values (903, '件', 7)"));
        t->commit();
    }
    // The list query yields the names of the table functions. Tables with enterprise_number have
    // one, so fn_dd_unit and fn_im_order_head are expected.
    const QStringList functions = column(data::webFunctionListSql(dialect));
    EXPECT_TRUE(functions.contains(QStringLiteral("fn_dd_unit"))) << functions.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(functions.contains(QStringLiteral("fn_im_order_head")));
    EXPECT_FALSE(functions.contains(QStringLiteral("fn_fm_order_type"))) << "a table without enterprise_number has none";

    // The client's rewriting in web mode: enterprise 7 asks for "its" units.
    foundation::Session.xb_web = true;
    foundation::Session.web_functions = functions;
    foundation::Session.enterprise_number = 7;
    // With enterprise 7, dd_unit is replaced by fn_dd_unit(7). Of units 901 to 903 only 901 and
    // 903 remain, in unit_number order.
    const QString sql = data::PrepareSql(dialect, QStringLiteral("select unit_name from dd_unit where unit_number > 900 order by unit_number"), false);
    EXPECT_TRUE(sql.contains(QStringLiteral("fn_dd_unit(7)"))) << sql.toStdString();
    EXPECT_EQ(column(sql), (QStringList{QStringLiteral("箱"), QStringLiteral("件")}));
    // Switching to enterprise 8 leaves only unit 902.
    foundation::Session.enterprise_number = 8;
    EXPECT_EQ(column(data::PrepareSql(dialect, QStringLiteral("select unit_name from dd_unit where unit_number > 900"), false)),
              QStringList{QStringLiteral("托")});
    // The first company is enterprise 1; a table named with its schema is read whole.
    foundation::Session.enterprise_number = 1;
    // The admin user was created by createSystemDatabase for the first company, so enterprise 1
    // reads it back.
    EXPECT_EQ(column(data::PrepareSql(dialect, QStringLiteral("select user_name from ss_user"), false)), QStringList{QStringLiteral("admin")});
    // The name dbo.dd_unit is left as it is, so the count covers all three units of both
    // enterprises.
    EXPECT_EQ(column(data::PrepareSql(dialect, QStringLiteral("select count(*) from dbo.dd_unit where unit_number > 900"), false)),
              QStringList{QStringLiteral("3")});
}

// Each instance is named after its engine, so a failure shows which database it ran on.
INSTANTIATE_TEST_SUITE_P(Engines, TableFunctions, ::testing::Values(db::Engine::Firebird, db::Engine::PostgreSql),
                         [](const ::testing::TestParamInfo<db::Engine> &info) { return db::engineName(info.param).toStdString(); });
