// KTServer end to end: a real server process on a loopback port and a real
// database, driven through the remote back-end.

#include "ktserverprocess.h"

#include "client/data/tests/fbfixture.h"
#include "platform/dataset/clientdataset.h"

#include <QDir>
#include <QFile>

using namespace kt::server::testing;
using kt::data::DeltaBatch;
using kt::data::TDA_Rem;
using kt::dataset::TClientDataSet;

namespace {

// Creates the parent folders first, so files can be placed anywhere under the server's storage.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // The "<missing>" marker makes a comparison against expected bytes fail visibly instead of
    // matching an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Byte i is i*31 plus i/65536, cut to a char; the second term shifts the pattern in every 64 KiB
// chunk, so a chunk written at the wrong offset shows. Byte 0 is 0, but byte 65536 is (2031616 +
// 1) mod 256 = 1.
QByteArray patterned(qint64 size)
{
    QByteArray bytes(int(size), Qt::Uninitialized);
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 31 + i / 65536);
    return bytes;
}

// One server and its tables t1 to t3 are shared by the whole suite, so later tests see rows left
// by earlier ones; this is why several checks test whether a row is contained rather than whether
// a table is empty.
class KTServer : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_server = new ServerProcess();
        ASSERT_TRUE(s_server->start()) << s_server->failure().toStdString();
        auto da = s_server->client();
        // XRunSql returns 1 when the whole script committed and -1 when it failed.
        ASSERT_EQ(da->XRunSql(QStringLiteral("create table t1 (id integer not null primary key, name varchar(40));\n"
                                             "create table t2 (id integer not null primary key, name varchar(40));\n"
                                             "create table t3 (id integer not null primary key, name varchar(40));")),
                  1);
    }
    static void TearDownTestSuite()
    {
        delete s_server;
        s_server = nullptr;
    }

    // Each call opens a new client; a server name, when given, is passed on and chooses the
    // database, as the routing test shows.
    std::unique_ptr<TDA_Rem> client(const QString &serverName = {}) { return s_server->client(serverName); }

    // A change packet that inserts (id, name) rows into a table.
    static QByteArray inserts(TDA_Rem &da, const QString &table, const QList<std::pair<int, QString>> &rows)
    {
        TClientDataSet ds;
        // "where 1=0" fetches the table's columns with no rows, so every appended row ends up in
        // the delta as an insert.
        EXPECT_EQ(da.XGetData(ds, QStringLiteral("select * from %1 where 1=0").arg(table)), 1);
        for (const auto &[id, name] : rows) {
            ds.append();
            ds.field(0)->setValue(id);
            ds.field(1)->setValue(name);
            ds.post();
        }
        return ds.delta();
    }

    // Rows come back as "id|name", ordered by id.
    static QStringList rowsOf(TDA_Rem &da, const QString &table)
    {
        TClientDataSet ds;
        EXPECT_EQ(da.XGetData(ds, QStringLiteral("select id, name from %1 order by id").arg(table)), 1);
        QStringList rows;
        for (ds.first(); !ds.eof(); ds.next())
            rows << ds.field(0)->asString() + QLatin1Char('|') + ds.field(1)->asString();
        return rows;
    }

    static inline ServerProcess *s_server = nullptr;
};

} // namespace

TEST_F(KTServer, QueriesStringsAndScripts)
{
    auto da = client();
    TClientDataSet users;
    EXPECT_EQ(da->XGetData(users, QStringLiteral("select user_name, employee_number from ss_user where employee_number = 1")), 1);
    ASSERT_EQ(users.recordCount(), 1);
    EXPECT_EQ(users.fieldByName(QStringLiteral("user_name"))->asString(), QStringLiteral("admin"));

    // The "_2013" form without a server name is the plain form plus its flag.
    qint32 error_flag = 0;
    const QString sql = QStringLiteral("select * from ss_user");
    // With an empty server name, the "_2013" call returns the same bytes as the plain call, and it
    // sets error_flag to 1 on success.
    EXPECT_EQ(da->iService().ReturnData_2013(sql, error_flag, QString()), da->iService().ReturnData(sql));
    EXPECT_EQ(error_flag, 1);

    EXPECT_EQ(da->XGetString(QStringLiteral("select user_name from ss_user")), QStringLiteral("admin"));
    // A query that finds no row returns an empty string, and the next line checks that nothing was
    // logged as a GetString failure.
    EXPECT_EQ(da->XGetString(QStringLiteral("select user_name from ss_user where 1=0")), QString()) << "no row is no error";
    EXPECT_FALSE(s_server->log().contains(QStringLiteral(" <GetString> ")));

    EXPECT_EQ(da->XRunSql(QStringLiteral("  \r\n ")), 1) << "a blank script commits an empty transaction";
    EXPECT_EQ(da->XRunSql(QStringLiteral("insert into t1 values (1, 'kept');")), 1);
    // The second statement fails, and the first statement's insert is rolled back along with it,
    // as the next check shows.
    EXPECT_EQ(da->XRunSql(QStringLiteral("insert into t1 values (2, 'lost');\ninsert into nowhere values (1)")), -1);
    EXPECT_EQ(rowsOf(*da, QStringLiteral("t1")), QStringList{QStringLiteral("1|kept")}) << "the failing script left nothing behind";

    EXPECT_EQ(da->XGetData(users, QStringLiteral("select nothing from nowhere")), -1);
    // The failure also reports -1 on a client opened with a server name.
    EXPECT_EQ(client(QStringLiteral("ANY"))->XGetData(users, QStringLiteral("select nothing from nowhere")), -1) << "the server's flag";
    EXPECT_EQ(da->XGetString(QStringLiteral("select nothing from nowhere")), QString());

    const QString log = s_server->log();
    // Failed calls are logged with their operation tag and SQL; the two-line script appears on a
    // single line, with its newline turned into a space.
    for (const char *line : {" <RunSql> insert into t1 values (2, 'lost'); insert into nowhere values (1)",
                             " <ReturnData> select nothing from nowhere", " <GetString> select nothing from nowhere", ": Script Error "})
        EXPECT_TRUE(log.contains(QString::fromUtf8(line))) << line << "\n" << log.toStdString();
}

TEST_F(KTServer, SavesAreAllOrNothing)
{
    auto da = client();
    const QByteArray toT1 = inserts(*da, QStringLiteral("t1"), {{10, QStringLiteral("一")}});
    const QByteArray toT2 = inserts(*da, QStringLiteral("t2"), {{20, QStringLiteral("二")}});
    // The same id 30 appears twice in one packet, so the second insert breaks the primary key.
    const QByteArray clash = inserts(*da, QStringLiteral("t3"), {{30, QStringLiteral("三")}, {30, QStringLiteral("again")}});

    EXPECT_EQ(da->XSaveDelta(DeltaBatch{{}, {}, QString()}), 1) << "nothing to save commits an empty transaction";
    EXPECT_EQ(da->XSaveDelta(DeltaBatch{{QByteArray("not a packet")}, {QStringLiteral("t1")}, {}}), -1);
    EXPECT_TRUE(s_server->log().contains(QStringLiteral(": UpdateError:Modify  [Not a data packet]  Error Code:0\n")))
        << "the reason is logged, not dropped";

    // The batch fails on the third packet, and all three are rolled back together; the log names
    // the failing table as "/t3".
    EXPECT_EQ(da->XSaveDelta(DeltaBatch{{toT1, toT2, clash}, {QStringLiteral("t1"), QStringLiteral("t2"), QStringLiteral("t3")}, {}}), -1);
    EXPECT_TRUE(rowsOf(*da, QStringLiteral("t2")).isEmpty()) << "the third packet failed, so the first two were rolled back";
    EXPECT_FALSE(rowsOf(*da, QStringLiteral("t1")).contains(QStringLiteral("10|一")));
    EXPECT_TRUE(s_server->log().contains(QStringLiteral(":  <SaveDelta> /t3\n")));
    EXPECT_TRUE(s_server->log().contains(QStringLiteral(": UpdateError:Insert  [")));
    // The engine's code of the refused insert (a duplicate key: 335544665) is in the line.
    EXPECT_TRUE(s_server->log().contains(QStringLiteral("]  Error Code:335544665\n"))) << s_server->log().toStdString();

    // The packet whose table name is empty is skipped, so 10 never reaches t1, while t2 gets its
    // row.
    EXPECT_EQ(da->XSaveDelta(DeltaBatch{{toT1, toT2}, {QString(), QStringLiteral("t2")}, {}}), 1);
    EXPECT_EQ(rowsOf(*da, QStringLiteral("t2")), QStringList{QStringLiteral("20|二")}) << "an empty table name skips its packet";
    EXPECT_FALSE(rowsOf(*da, QStringLiteral("t1")).contains(QStringLiteral("10|一")));

    // Positions 8 and 12, and the script after the packets, in one transaction.
    DeltaBatch twelve{QList<QByteArray>(12), QStringList(12), QStringLiteral("update t2 set name = 'script' where id = 20")};
    // The unfilled slots keep empty table names and are skipped; the script runs after the
    // packets, in the same transaction.
    twelve.deltas[7] = inserts(*da, QStringLiteral("t1"), {{80, QStringLiteral("eight")}});
    twelve.tables[7] = QStringLiteral("t1");
    twelve.deltas[11] = inserts(*da, QStringLiteral("t3"), {{120, QStringLiteral("twelve")}});
    twelve.tables[11] = QStringLiteral("t3");
    EXPECT_EQ(da->XSaveDelta12(twelve), 1);
    EXPECT_TRUE(rowsOf(*da, QStringLiteral("t1")).contains(QStringLiteral("80|eight")));
    EXPECT_EQ(rowsOf(*da, QStringLiteral("t3")), QStringList{QStringLiteral("120|twelve")});
    EXPECT_EQ(rowsOf(*da, QStringLiteral("t2")), QStringList{QStringLiteral("20|script")});
    twelve.sqlText = QStringLiteral("update nowhere set x = 1");
    twelve.deltas[7] = inserts(*da, QStringLiteral("t1"), {{81, QStringLiteral("never")}});
    // XSaveDelta8 sends only the first eight slots, so index 7's insert of 81 goes along with the
    // failing script and is undone with it.
    twelve.deltas[11] = QByteArray();
    EXPECT_EQ(da->XSaveDelta8(DeltaBatch{twelve.deltas.mid(0, 8), twelve.tables.mid(0, 8), twelve.sqlText}), -1);
    EXPECT_FALSE(rowsOf(*da, QStringLiteral("t1")).contains(QStringLiteral("81|never"))) << "a failing script undoes the packets";

    // A row someone else changed since it was read is refused, and the save with it.
    TClientDataSet t2;
    ASSERT_EQ(da->XGetData(t2, QStringLiteral("select * from t2")), 1);
    t2.edit();
    t2.field(1)->setValue(QStringLiteral("mine"));
    t2.post();
    // Another client changes the row after it was read, so the save's check against the old values
    // finds no matching row.
    ASSERT_EQ(client()->XRunSql(QStringLiteral("update t2 set name = 'theirs'")), 1);
    EXPECT_EQ(da->XSaveDelta(DeltaBatch{{t2.delta()}, {QStringLiteral("t2")}, {}}), -1);
    EXPECT_EQ(rowsOf(*da, QStringLiteral("t2")), QStringList{QStringLiteral("20|theirs")});
    EXPECT_TRUE(s_server->log().contains(QStringLiteral(": UpdateError:Modify  [Record not found or changed by another user]  Error Code:0\n")))
        << "no engine code when the row was simply not there";
}

TEST_F(KTServer, CountersHandOutEachNumberOnce)
{
    auto da = client();
    // t_cnt starts at 100, and t_null has a null max_number.
    ASSERT_EQ(da->XRunSql(QStringLiteral("insert into ss_number (table_name, field_name, max_number) values ('t_cnt', 'id', 100);\n"
                                         "insert into ss_number (table_name, field_name, max_number) values ('t_null', 'id', null);")),
              1);
    const struct {
        int enterprise;
        const char *table, *field;
        int count, expected;
    } steps[] = {
        {0, "t_cnt", "id", 5, 100},   {0, "t_cnt", "id", 1, 105},  {0, "t_cnt", "other", 1, 0}, {0, "t_none", "id", 1, 0},
        {0, "t_null", "id", 1, 0},    {5, "t_ep", "id", 1, 1},     {5, "t_ep", "id", 1, 2},     {6, "t_ep", "id", 3, 1},
        {6, "t_ep", "id", 1, 4},
    };
    // Counting 5 from t_cnt at 100 returns 100 and moves the counter to 105, so the next call gets
    // 105. An unknown field, an unknown table and a null counter all return 0. Enterprise counters
    // are created on first use at 1, separately per enterprise: enterprise 6 taking 3 gets 1, and
    // then 4.
    for (const auto &s : steps)
        EXPECT_EQ(da->XGetMaxNumber(s.enterprise, QLatin1String(s.table), QLatin1String(s.field), s.count), s.expected)
            << s.enterprise << " " << s.table << "." << s.field;
    EXPECT_EQ(da->XGetString(QStringLiteral("select count(*) from ss_number where table_name = 't_none'")), QStringLiteral("0"))
        << "a missing counter is not created";
    // There is one ss_number_enterprise row per enterprise, 5 and 6, for t_ep.
    EXPECT_EQ(da->XGetString(QStringLiteral("select count(*) from ss_number_enterprise where table_name = 't_ep'")), QStringLiteral("2"));
    // A client with server name "ANY" still gets the next t_cnt number, 106, from the main
    // database.
    EXPECT_EQ(client(QStringLiteral("ANY"))->XGetMaxNumber(0, QStringLiteral("t_cnt"), QStringLiteral("id"), 1), 106);
}

TEST_F(KTServer, FilesMoveInChunksInsideTheStorage)
{
    auto da = client();
    QTemporaryDir local;
    // The sizes cover empty, one byte short of a chunk, exactly one chunk, one byte over, and
    // several chunks plus 5 bytes.
    for (qint64 size : {qint64(0), qint64(65535), qint64(65536), qint64(65537), qint64(3 * 65536 + 5)}) {
        const QByteArray bytes = patterned(size);
        // The backslash client path maps to files/docs under the server's folder.
        const QString name = QStringLiteral("docs\\%1.bin").arg(size);
        writeFile(s_server->path(QStringLiteral("files/docs/%1.bin").arg(size)), bytes);
        const QString down = local.filePath(QStringLiteral("down.bin"));
        EXPECT_EQ(da->XDownloadFile(name, down), 1);
        EXPECT_EQ(readFile(down), bytes) << "download of " << size;

        const QString up = QStringLiteral("uploads\\%1.bin").arg(size);
        EXPECT_EQ(da->XUploadFile(up, down), 1);
        EXPECT_EQ(readFile(s_server->path(QStringLiteral("files/uploads/%1.bin").arg(size))), bytes) << "upload of " << size;
    }

    QByteArray chunk;
    qint64 size = -1;
    // With exactly 65536 bytes, chunk 1 is full and chunk 2 is empty, and both report the file
    // size.
    da->iService().downloadsequence(QStringLiteral("docs\\65536.bin"), 1, chunk, size);
    EXPECT_EQ(chunk.size(), 65536);
    EXPECT_EQ(size, 65536);
    da->iService().downloadsequence(QStringLiteral("docs\\65536.bin"), 2, chunk, size);
    EXPECT_TRUE(chunk.isEmpty());
    EXPECT_EQ(size, 65536);

    // A missing file: an empty local file, result 1, one log line per call.
    const QString missingLine = QStringLiteral("文件不存在: docs\\none.bin");
    // The count is taken before the calls because the shared log may already hold this line.
    const qsizetype before = s_server->log().count(missingLine);
    const QString down = local.filePath(QStringLiteral("none.bin"));
    EXPECT_EQ(da->XDownloadFile(QStringLiteral("docs\\none.bin"), down), 1);
    EXPECT_TRUE(QFile::exists(down));
    EXPECT_EQ(QFileInfo(down).size(), 0);
    da->iService().downloadsequence(QStringLiteral("docs\\none.bin"), 1, chunk, size);
    EXPECT_EQ(size, 0);
    // XDownloadFile and the direct downloadsequence call each log the missing file once.
    EXPECT_EQ(s_server->log().count(missingLine), before + 2);

    // Paths that would leave the storage are refused.
    kt::data::testing::PresenterScope messages;
    // PresenterScope collects the messages meant for the user: one for each of the three refused
    // transfers, the upload's message starting with its own prefix.
    EXPECT_EQ(da->XUploadFile(QStringLiteral("..\\escaped.txt"), down), -1);
    EXPECT_FALSE(QFile::exists(s_server->path(QStringLiteral("escaped.txt"))));
    EXPECT_EQ(da->XDownloadFile(QStringLiteral("..\\server.ini"), local.filePath(QStringLiteral("ini"))), -1);
    EXPECT_EQ(da->XDownloadFile(QStringLiteral("/etc/passwd"), local.filePath(QStringLiteral("passwd"))), -1);
    ASSERT_EQ(messages.presenter.messages.size(), 3);
    EXPECT_TRUE(messages.presenter.messages[0].startsWith(QStringLiteral("复制文件失败|"))) << messages.presenter.messages[0].toStdString();
    EXPECT_EQ(messages.presenter.messages[1], QStringLiteral("文件传输|下载文件失败"));
    // Nothing from the server's /etc/passwd reaches the local path.
    EXPECT_EQ(QFileInfo(local.filePath(QStringLiteral("passwd"))).size(), 0);
}

TEST_F(KTServer, ClockUpdateListAndDialect)
{
    auto da = client();
    // The server's clock only has to be within an hour of the local one.
    EXPECT_LT(qAbs(da->XGetTime().secsTo(QDateTime::currentDateTime())), 3600);
    EXPECT_EQ(da->iService().GetSqlDialect(), 3);
    EXPECT_EQ(da->sqlDialect(), 3);
    EXPECT_EQ(da->iConnectType, 2);

    writeFile(s_server->path(QStringLiteral("files/update/app.bin")), QByteArray(1234, 'a'));
    // Three entries: one for an existing file, one for a missing file, and a blocked one (block =
    // 1) for the existing file.
    ASSERT_EQ(da->XRunSql(QStringLiteral("insert into ss_update_list (server_path, to_path, block) values ('update\\app.bin', 'a.bin', 0);\n"
                                         "insert into ss_update_list (server_path, to_path, block) values ('update\\none.bin', 'n.bin', 0);\n"
                                         "insert into ss_update_list (server_path, to_path, block) values ('update\\app.bin', 'b.bin', 1);")),
              1);
    const QVariant info = da->XGetUpdateInfo();
    ASSERT_TRUE(info.isValid());
    TClientDataSet list;
    list.setData(info.toByteArray());
    // Sorting by to_path puts a.bin before n.bin, so first() and next() visit them in a known
    // order.
    list.setIndexFieldNames(QStringLiteral("to_path"));
    ASSERT_EQ(list.recordCount(), 2) << "blocked entries are not offered";
    list.first();
    EXPECT_EQ(list.fieldByName(QStringLiteral("file_size"))->asString(), QStringLiteral("1234"));
    // The file was written moments ago, so its date is today.
    EXPECT_EQ(list.fieldByName(QStringLiteral("file_date"))->asDateTime().date(), QDate::currentDate());
    list.next();
    EXPECT_TRUE(list.fieldByName(QStringLiteral("file_size"))->isNull()) << "a missing file keeps nulls";
    EXPECT_TRUE(list.fieldByName(QStringLiteral("file_date"))->isNull());
}

TEST(KTServerRouting, ServerNamesChooseTheDatabase)
{
    // DB1 is set but Server1 still means the main database, DB2 is absent so Server2 is passed
    // over in favour of Server3, and Server4 and Server5 share the name TWICE.
    ServerProcess server(QStringLiteral("[DataBase]\r\nDB1=elsewhere.fdb\r\nDB3=third.fdb\r\nDB4=fourth.fdb\r\nDB5=fifth.fdb\r\n"
                                        "[ServerName]\r\nServer1=FIRST\r\nServer2=THIRD\r\nServer3=THIRD\r\nServer4=TWICE\r\nServer5=TWICE\r\n"));
    for (const char *name : {"third.fdb", "fourth.fdb", "fifth.fdb"})
        server.addDatabase(QLatin1String(name));
    ASSERT_TRUE(server.start()) << server.failure().toStdString();
    // Asks the engine which database file the connection is using.
    const QString whichDatabase = QStringLiteral("select rdb$get_context('SYSTEM', 'DB_NAME') from rdb$database");
    const struct {
        const char *serverName;
        const char *database;
    } cases[] = {
        {"", "erp.fdb"},        // no name: the main database
        {"FIRST", "erp.fdb"},   // the first entry always means the main database, whatever DB1 says
        {"THIRD", "third.fdb"}, // an entry without a database is passed over
        {"TWICE", "fourth.fdb"}, // the lower index wins
        {"third", "erp.fdb"},   // names compare exactly
        {"NOBODY", "erp.fdb"},  // an unknown name stays on the main database
    };
    for (const auto &c : cases) {
        auto da = server.client(QLatin1String(c.serverName));
        // Routing is checked through both GetString and GetData.
        EXPECT_EQ(QFileInfo(da->XGetString(whichDatabase)).fileName(), QLatin1String(c.database)) << c.serverName;
        TClientDataSet ds;
        EXPECT_EQ(da->XGetData(ds, whichDatabase), 1) << c.serverName;
        EXPECT_EQ(QFileInfo(ds.field(0)->asString()).fileName(), QLatin1String(c.database)) << c.serverName;
    }
    auto third = server.client(QStringLiteral("THIRD"));
    ASSERT_EQ(third->XRunSql(QStringLiteral("update ss_setup set company_name = '第三'")), 1);
    EXPECT_EQ(third->XGetString(QStringLiteral("select company_name from ss_setup")), QStringLiteral("第三"));
    // The main database keeps its own company name, so THIRD really is a separate database.
    EXPECT_NE(server.client()->XGetString(QStringLiteral("select company_name from ss_setup")), QStringLiteral("第三"));
}
