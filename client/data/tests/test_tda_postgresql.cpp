/*
 * Runs the PostgreSQL back-end TDA_PostgreSql against a fresh database on a shared PostgreSQL test
 * server, with checks of the same kind as the Firebird tests: reads, scripts, counters,
 * all-or-nothing saves and concurrent numbering. The Database fixture creates a database and
 * builds a small schema of counters and order tables by script. It then points the back-end at it
 * and installs it as Session.da[0], and its PresenterScope member collects messages for the whole
 * test. headDelta builds a one-row insert packet from an empty query's fields, value reads one
 * value through the back-end, and run applies setup or other-user changes on a separate
 * connection. The last test passes connection settings to expectEveryNumberOnce through an ini
 * file written here.
 */
#include "fbfixture.h"
#include "reserveworkers.h"

#include "client/data/dahelpers.h"
#include "client/data/tda_postgresql.h"
#include "client/foundation/session.h"
#include "common/cipher/passwordcipher.h"
#include "platform/db/testsupport/postgresserver.h"

#include <QFileInfo>
#include <QRandomGenerator>

// The direct back-end of a database server, run against a real PostgreSQL
// server: the same contract the Firebird back-end keeps, with the server's
// rules (several matching rows allowed, empty strings stored as NULL,
// counters per table and field, the server's clock).

using namespace kt::data;
using namespace kt::data::testing;
using kt::dataset::TClientDataSet;
using kt::foundation::Session;

namespace {

struct Database {
    kt::db::ConnectionParams params;
    std::shared_ptr<TDA_PostgreSql> da = std::make_shared<TDA_PostgreSql>();
    PresenterScope messages;

    Database()
    {
        QString why;
        kt::db::testing::PostgresServer *server = kt::db::testing::PostgresServer::shared(&why);
        // The constructor throws instead of asserting, because gtest's fatal assertions can only
        // be used in functions returning void.
        if (!server)
            throw kt::db::DbError(QStringLiteral("No PostgreSQL server for the test: ") + why);
        params = server->createDatabase(QStringLiteral("tda"));
        // The schema sets the global counter for im_order_head to 100, leaves the im_order_item
        // counter NULL, and has no enterprise counters. It also holds one head row whose amount
        // has four decimals.
        run(QStringLiteral("create table ss_number (table_name varchar(50), field_name varchar(50), max_number integer);"
                           "create table ss_number_enterprise (enterprise_number integer, table_name varchar(50), field_name varchar(50), max_number integer);"
                           "create table im_order_head (order_number integer not null primary key, order_code varchar(30), memo varchar(200), "
                           "  amount numeric(18,4), pic bytea);"
                           "create table im_order_item (order_number integer not null, item_number integer not null, qty double precision,"
                           "  primary key (order_number, item_number));"
                           "insert into ss_number values ('im_order_head', 'order_number', 100);"
                           "insert into ss_number values ('im_order_item', 'item_number', null);"
                           "insert into im_order_head values (1, 'PO-1', '第一张', 12.3456, null);"));
        da->setConnection(params);
        Session.da[0] = da;
    }
    ~Database()
    {
        Session.da[0].reset();
        // Closing idle pooled connections keeps connections to the test database from staying open
        // after the test.
        kt::db::ConnectionPool::closeIdle();
    }

    void run(const QString &script)
    {
        // run uses its own connection and commits. Its changes therefore act like another user's,
        // independent of the back-end's transactions.
        auto c = kt::db::Connection::open(params);
        auto t = c->begin();
        t->executeScript(script);
        t->commit();
    }

    // A NULL or missing value comes back as an empty string, which the counter cases rely on.
    QString value(const QString &sql) { return da->XGetString(sql); }

    QByteArray headDelta(int number, const QVariant &code, const QString &memo, const QByteArray &pic = {})
    {
        TClientDataSet ds;
        EXPECT_EQ(da->XGetData(ds, QStringLiteral("select * from im_order_head where 1=0")), 1);
        ds.append();
        ds.fieldByName(QStringLiteral("order_number"))->setValue(number);
        ds.fieldByName(QStringLiteral("order_code"))->setValue(code);
        ds.fieldByName(QStringLiteral("memo"))->setValue(memo);
        if (!pic.isNull())
            ds.fieldByName(QStringLiteral("pic"))->setValue(pic);
        ds.post();
        return ds.delta();
    }
};

} // namespace

TEST(TDA_PostgreSql, ReadsExactlyAndRunsScriptsAsOneTransaction)
{
    Database db;
    EXPECT_TRUE(db.da->Connect());
    EXPECT_EQ(db.da->sqlDialect(), 4);
    TClientDataSet ds;
    // The aliases are non-Latin names, and numeric(18,4) is expected to read back as "12.3456",
    // with all four decimals.
    ASSERT_EQ(db.da->XGetData(ds, QStringLiteral("select order_code as 单号, memo as 备注, amount from im_order_head")), 1);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("单号"))->asString(), QStringLiteral("PO-1"));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("备注"))->asString(), QStringLiteral("第一张"));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("amount"))->asString(), QStringLiteral("12.3456"));
    EXPECT_EQ(db.value(QStringLiteral("select order_code from im_order_head where 1=0")), QString());
    EXPECT_EQ(db.da->XRunSql(QStringLiteral("  ")), 1) << "a blank script commits nothing and succeeds";

    // The second statement fails, so the insert of row 2 is undone. The single message carries
    // this back-end's own prefix, not the Firebird one.
    EXPECT_EQ(db.da->XRunSql(QStringLiteral("insert into im_order_head (order_number) values (2);\ninsert into no_table values (1)")), -1);
    EXPECT_EQ(db.value(QStringLiteral("select count(*) from im_order_head")), QStringLiteral("1")) << "the first statement was undone too";
    ASSERT_EQ(db.messages.presenter.messages.size(), 1);
    EXPECT_TRUE(db.messages.presenter.messages[0].startsWith(QStringLiteral("DA SQL Connection Error|"))) << db.messages.presenter.messages[0].toStdString();
    EXPECT_TRUE(db.da->bScriptError);

    // The messages are cleared so the indexes count from this read only. The read-error text is
    // expected as the second message.
    db.messages.presenter.messages.clear();
    EXPECT_EQ(db.da->XGetData(ds, QStringLiteral("select nothing from nowhere")), -1);
    EXPECT_EQ(db.messages.presenter.messages.value(1), QStringLiteral("读取数据错误|select nothing from nowhere"));
    EXPECT_EQ(db.messages.presenter.inspected, QStringList{QStringLiteral("select nothing from nowhere")});

    const QDateTime server = db.da->XGetTime();
    // The back-end's time comes from the server, so it is compared with the local clock within
    // five seconds.
    EXPECT_LT(qAbs(server.secsTo(QDateTime::currentDateTime())), 5) << "the server's clock, to the second";
}

TEST(TDA_PostgreSql, CountersFollowTheServerRules)
{
    Database db;
    struct Case {
        int enterprise;
        const char *table;
        const char *field;
        int count;
        int expected;
        // "" stands for a NULL counter or a missing row, because value returns an empty string for
        // both.
        const char *left; // the counter afterwards
    };
    const Case cases[] = {
        {0, "im_order_head", "order_number", 5, 100, "105"},
        {0, "im_order_head", "order_number", 1, 105, "106"},
        {0, "im_order_item", "item_number", 1, 0, ""},  // null: 0, and null stays
        {0, "no_counter", "x", 3, 0, ""},               // no row: 0, nothing reserved
        {7, "im_order_head", "order_number", 1, 1, "2"}, // a new enterprise counter starts at 1
        {7, "im_order_head", "order_number", 10, 2, "12"},
    };
    // The cases run in order, and each counter carries over to the next case. For example, 100
    // plus 5 gives 105, the next call returns 105 and leaves 106, and enterprise 7 starts at 1,
    // leaves 2, then returns 2 and leaves 12.
    for (const Case &c : cases) {
        const QString table = QString::fromLatin1(c.table), field = QString::fromLatin1(c.field);
        EXPECT_EQ(db.da->XGetMaxNumber(c.enterprise, table, field, c.count), c.expected) << c.table << " " << c.enterprise;
        const QString left = c.enterprise > 0
            ? db.value(QStringLiteral("select max_number from ss_number_enterprise where enterprise_number = %1 and table_name = '%2'").arg(c.enterprise).arg(table))
            : db.value(QStringLiteral("select max_number from ss_number where table_name = '%1'").arg(table));
        EXPECT_EQ(left, QString::fromLatin1(c.left)) << c.table << " " << c.enterprise;
    }
    // Only enterprise 7 created a row. The enterprise-0 calls, including the one for no_counter,
    // never touch this table.
    EXPECT_EQ(db.value(QStringLiteral("select count(*) from ss_number_enterprise")), QStringLiteral("1"));
}

TEST(TDA_PostgreSql, SavesAllOrNothing)
{
    Database db;
    QByteArray pic(10 * 1024 * 1024, Qt::Uninitialized);
    // The seed 3 makes the 10 MiB repeatable. fillRange counts 32-bit words, hence size divided by
    // 4, which divides evenly.
    QRandomGenerator(3).fillRange(reinterpret_cast<quint32 *>(pic.data()), pic.size() / 4);

    // Twelve positions: the good packet at 0, a packet at 11 that breaks the primary key.
    DeltaBatch batch;
    // All twelve positions of XSaveDelta12 are filled, and only positions 0 and 11 carry packets.
    for (int i = 0; i < 12; ++i) {
        batch.tables << QString();
        batch.deltas << QByteArray();
    }
    batch.tables[0] = QStringLiteral("im_order_head");
    batch.deltas[0] = db.headDelta(5, QStringLiteral("PO-5"), QString(""), pic);
    batch.tables[11] = QStringLiteral("im_order_head");
    batch.deltas[11] = db.headDelta(1, QStringLiteral("PO-1 again"), QStringLiteral("x"));
    // The script would set every counter to 999. The value 100 read afterwards shows that it was
    // undone with the packets.
    batch.sqlText = QStringLiteral("update ss_number set max_number = 999");
    EXPECT_EQ(db.da->XSaveDelta12(batch), -1);
    EXPECT_EQ(db.value(QStringLiteral("select count(*) from im_order_head")), QStringLiteral("1")) << "the first packet was undone";
    EXPECT_EQ(db.value(QStringLiteral("select max_number from ss_number where table_name = 'im_order_head'")), QStringLiteral("100"));
    ASSERT_FALSE(db.messages.presenter.messages.isEmpty());
    EXPECT_TRUE(db.messages.presenter.messages.last().startsWith(QStringLiteral("保存数据异常|UpdateError  Insert  ")));

    // With position 11 emptied, the save holds only packet 0 and the script. The second save's
    // success proves the first save left no trace, since row 5 is inserted again without a
    // conflict.
    batch.tables[11].clear();
    batch.deltas[11].clear();
    EXPECT_EQ(db.da->XSaveDelta12(batch), 1);
    EXPECT_EQ(db.value(QStringLiteral("select max_number from ss_number where table_name = 'im_order_head'")), QStringLiteral("999"));
    EXPECT_EQ(db.value(QStringLiteral("select count(*) from im_order_head where order_number = 5 and memo is null")), QStringLiteral("1"))
        << "an empty string is stored as NULL";
    TClientDataSet back;
    ASSERT_EQ(db.da->XGetData(back, QStringLiteral("select pic from im_order_head where order_number = 5")), 1);
    EXPECT_EQ(back.field(0)->asBytes(), pic) << "10 MB come back byte for byte";

    DeltaBatch scriptOnly;
    // Five empty tables and five empty packets make a batch with no packets. The counter changing
    // to 7 shows the script still ran.
    scriptOnly.tables = QStringList(5, QString());
    scriptOnly.deltas = QList<QByteArray>(5);
    scriptOnly.sqlText = QStringLiteral("update ss_number set max_number = 7 where table_name = 'im_order_head'");
    EXPECT_EQ(db.da->XSaveDelta(scriptOnly), 1) << "no packets: just the script, in a transaction";
    EXPECT_EQ(db.value(QStringLiteral("select max_number from ss_number where table_name = 'im_order_head'")), QStringLiteral("7"));
}

TEST(TDA_PostgreSql, ARowChangedByAnotherUserRefusesTheWholeSave)
{
    Database db;
    TClientDataSet ds;
    ASSERT_EQ(db.da->XGetData(ds, QStringLiteral("select * from im_order_head where order_number = 1")), 1);
    ds.edit();
    ds.fieldByName(QStringLiteral("memo"))->setValue(QStringLiteral("mine"));
    ds.post();
    // The other user's change commits on run's separate connection, so the delta's original memo
    // no longer matches row 1.
    db.run(QStringLiteral("update im_order_head set memo = 'theirs' where order_number = 1"));
    DeltaBatch batch;
    batch.tables = QStringList{QStringLiteral("im_order_head")};
    batch.deltas = QList<QByteArray>{ds.delta()};
    EXPECT_EQ(db.da->XSaveDelta(batch), -1);
    EXPECT_EQ(db.value(QStringLiteral("select memo from im_order_head where order_number = 1")), QStringLiteral("theirs"));
    EXPECT_TRUE(db.messages.presenter.messages.last().startsWith(QStringLiteral("保存数据异常|UpdateError  Modify  ")));

    // Rows alike in every column: the server's rule lets one change touch them all.
    db.run(QStringLiteral("create table pairs (a integer, b varchar(5)); insert into pairs values (1, 'x'); insert into pairs values (1, 'x')"));
    TClientDataSet pairs;
    ASSERT_EQ(db.da->XGetData(pairs, QStringLiteral("select * from pairs")), 1);
    pairs.first();
    pairs.edit();
    pairs.fieldByName(QStringLiteral("b"))->setValue(QStringLiteral("y"));
    pairs.post();
    batch.tables = QStringList{QStringLiteral("pairs")};
    batch.deltas = QList<QByteArray>{pairs.delta()};
    // The table has no key and the two rows are equal, so the update matches both rows. The save
    // still succeeds.
    EXPECT_EQ(db.da->XSaveDelta(batch), 1);
}

TEST(TDA_PostgreSql, EightProcessesNeverGetTheSameNumber)
{
    Database db;
    // The counter starts at 41 for the concurrent run.
    db.run(QStringLiteral("update ss_number set max_number = 41 where table_name = 'im_order_head'"));
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("connection.ini"));
    {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The ini holds the test database's connection in section Connection1, with the password
        // encrypted under storedPasswordKey.
        f.write(QStringLiteral("[Connection1]\nConnectType=1\nProvider=PostgreSQL\nHost=%1\nPort=%2\nDBName=%3\nUserName=%4\nUserPasswd=%5\n")
                    .arg(db.params.host).arg(db.params.port).arg(db.params.database, db.params.user,
                                                                   kt::cipher::Encrypt(db.params.password, kt::cipher::storedPasswordKey()))
                    .toUtf8());
    }
    // Eight processes take numbers from the counter set to 41, reading their connection from the
    // ini file. The test's name states the claim being checked: no two of them get the same
    // number.
    expectEveryNumberOnce(ini, 8, 1000, 41);
}
