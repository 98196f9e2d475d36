/*
 * Tests the database checks: the SQL Server statements as built, and probe and attach against a
 * real Firebird file and, when one is available, a PostgreSQL server. The statement tests compare
 * the bound parameters and check that no name appears in the SQL text, including a name that holds
 * a quote. The Firebird tests create a system database in a temporary folder. The PostgreSQL test
 * skips itself when no shared server can be had.
 */
#include "setup/databasecheck.h"
#include "setup/sqlservercheck.h"
#include "database/systemdatabase.h"
#include "platform/db/connection.h"
#include "platform/db/testsupport/postgresserver.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kt::setup;
using kt::server::DatabaseProvider;
using kt::server::ServerConfig;

namespace {

struct AttachCase {
    const char *name;
    QString dbName, dataFile;
    QString attachedAs, logFile;
};

class AttachStatement : public ::testing::TestWithParam<AttachCase> {};

TEST_P(AttachStatement, BindsNameAndFiles)
{
    const AttachCase &c = GetParam();
    const SqlStatement s = attachStatement(c.dbName, c.dataFile);
    EXPECT_TRUE(s.sql.contains(u"EXEC sp_attach_db @dbname = ?, @filename1 = ?, @filename2 = ?"_qs)) << s.sql.toStdString();
    // The upper-cased name may appear only as a parameter; if it were spliced in, it would show in
    // the text.
    EXPECT_FALSE(s.sql.contains(c.attachedAs));
    EXPECT_EQ(s.params, (QVariantList{c.attachedAs, c.dataFile.trimmed(), c.logFile}));
}

INSTANTIATE_TEST_SUITE_P(
    SqlServer, AttachStatement,
    ::testing::Values(AttachCase{"LinuxPath", u"kterp"_qs, u"/var/opt/mssql/data/kterp_Data.MDF"_qs, u"KTERP"_qs,
                                 u"/var/opt/mssql/data/KTERP_Log.LDF"_qs},
                      AttachCase{"WindowsPathAndQuote", u"o'erp"_qs, u" D:\\Data\\o'erp_Data.MDF "_qs, u"O'ERP"_qs,
                                 u"D:\\Data\\O'ERP_Log.LDF"_qs},
                      AttachCase{"NoFolder", u"erp"_qs, u"erp.mdf"_qs, u"ERP"_qs, u"ERP_Log.LDF"_qs}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(SqlServer, DataFileQueryBindsTheName)
{
    const SqlStatement q = dataFileQuery(u"o'erp"_qs);
    EXPECT_FALSE(q.sql.contains(u"o'erp"_qs));
    EXPECT_EQ(q.params, QVariantList{u"o'erp"_qs});
}

class Firebird : public ::testing::Test {
protected:
    void SetUp() override
    {
        kt::db::ConnectionParams p;
        p.database = dir.filePath(u"kt.fdb"_qs);
        kt::schema::createSystemDatabase(p, u"pw"_qs, {}, kt::schema::StarterContent::CompanyOnly);
        // config_dir ends with '/', as databaseConfig builds it.
        config.config_dir = dir.path() + u'/';
        config.windows_auth = true;
    }
    QTemporaryDir dir;
    ServerConfig config;
};

TEST_F(Firebird, FindsAndAttachesTheFile)
{
    // For Firebird, the database name is a file in the config folder, so probe reports that file
    // and defaultDataFile offers the same path.
    config.db_name = u"kt.fdb"_qs;
    const DatabaseProbe found = makeDatabaseCheck(config)->probe();
    EXPECT_EQ(found.state, DatabaseState::Attached);
    EXPECT_EQ(found.dataFile, dir.filePath(u"kt.fdb"_qs));
    EXPECT_EQ(makeDatabaseCheck(config)->defaultDataFile(), dir.filePath(u"kt.fdb"_qs));

    // A name with no file behind it is NotAttached. Attaching an existing file then succeeds, and
    // the probe keeps the configured name.
    config.db_name = u"gone.fdb"_qs;
    const auto check = makeDatabaseCheck(config);
    EXPECT_EQ(check->probe().state, DatabaseState::NotAttached);
    const DatabaseProbe attached = check->attach(dir.filePath(u"kt.fdb"_qs));
    EXPECT_EQ(attached.state, DatabaseState::Attached);
    EXPECT_EQ(attached.dbName, u"kt.fdb"_qs);
}

// A running service that opened the file with its own embedded engine keeps
// other processes out; the database is there all the same.
TEST_F(Firebird, AFileAnotherProcessHoldsIsThere)
{
    const QString isql = QStandardPaths::findExecutable(u"isql-fb"_qs);
    if (isql.isEmpty())
        GTEST_SKIP() << "isql-fb is not installed";
    config.db_name = u"kt.fdb"_qs;
    ASSERT_EQ(makeDatabaseCheck(config)->probe().state, DatabaseState::Attached); // also settles FIREBIRD_LOCK for both
    QProcess holder;
    holder.start(isql, {u"-user"_qs, u"SYSDBA"_qs, dir.filePath(u"kt.fdb"_qs)});
    ASSERT_TRUE(holder.waitForStarted());
    holder.write("select 'held' from rdb$database;\n");
    // Waits until isql has answered the query, so the file is open before the checks below. Each
    // wait allows 30 seconds.
    while (!holder.readAllStandardOutput().contains("held"))
        ASSERT_TRUE(holder.waitForReadyRead(30000)) << holder.readAllStandardError().constData();

    kt::db::ConnectionParams direct;
    direct.database = dir.filePath(u"kt.fdb"_qs);
    EXPECT_THROW(kt::db::Connection::open(direct), kt::db::DbError); // the engine of this process is kept out
    EXPECT_EQ(makeDatabaseCheck(config)->probe().state, DatabaseState::Attached);
    holder.write("quit;\n");
    holder.closeWriteChannel();
    holder.waitForFinished();
}

TEST(PostgreSql, TellsAPresentDatabaseFromAMissingOneAndADeadServer)
{
    QString why;
    kt::db::testing::PostgresServer *server = kt::db::testing::PostgresServer::shared(&why);
    if (!server)
        GTEST_SKIP() << why.toStdString();
    const kt::db::ConnectionParams db = server->createDatabase(u"setup"_qs);
    ServerConfig config;
    config.provider = DatabaseProvider::PostgreSql;
    config.host = server->host();
    config.db_port = server->port();
    config.user_name = server->user();
    config.password = server->password();

    struct Case {
        QString dbName;
        int port;
        DatabaseState state;
    };
    // The three cases tell apart a database that exists, a name the server lacks, and port 1,
    // where no server listens.
    for (const Case &c : {Case{db.database, server->port(), DatabaseState::Attached},
                          Case{u"no_such_database"_qs, server->port(), DatabaseState::NotAttached},
                          Case{db.database, 1, DatabaseState::NoConnection}}) {
        config.db_name = c.dbName;
        config.db_port = c.port;
        const auto check = makeDatabaseCheck(config);
        EXPECT_EQ(check->probe().state, c.state) << c.dbName.toStdString() << ':' << c.port;
        // For PostgreSQL, attachesDataFile is false in every case.
        EXPECT_FALSE(check->attachesDataFile());
    }
    config.db_name = u"no_such_database"_qs;
    config.db_port = server->port();
    // attach with no file on a missing PostgreSQL database gives AttachFailed.
    EXPECT_EQ(makeDatabaseCheck(config)->attach({}).state, DatabaseState::AttachFailed);
}

} // namespace
