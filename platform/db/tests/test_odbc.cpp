#include "testdatabase.h"

#include "platform/dataset/clientdataset.h"
#include "platform/dataset/values.h"
#include "platform/db/odbcconnection.h"
#include "platform/db/operations.h"

#include <QRandomGenerator>
#include <cstring>

using namespace kt::db;
using namespace kt::db::testing;
using namespace kt::dataset;

// The ODBC driver against a real PostgreSQL server: the same promises the
// Firebird driver keeps (exact values, one transaction, clear errors).

TEST(PostgreSql, ValuesRoundTripExactly)
{
    TestDatabase db(Engine::PostgreSql);
    db.run(QStringLiteral("create table items (id integer not null primary key, name varchar(40), qty double precision, "
                          "price numeric(18,4), stamp timestamp, day date, pic bytea, note text, done boolean)"));
    const QByteArray zeros("\0a\0\0", 4);
    const QDateTime stamp(QDate(2013, 5, 7), QTime(14, 3, 9, 125));
    const double third = 1.0 / 3.0;
    {
        auto t = db.connection->begin();
        EXPECT_EQ(t->execute(QStringLiteral("insert into items values (?,?,?,?,?,?,?,?,?)"),
                             {1, QStringLiteral("螺丝 M6😀"), third, QStringLiteral("12345678901234.5678"), stamp, QDate(2026, 2, 28), zeros,
                              QStringLiteral("长文本，第二行\n"), true}),
                  1);
        t->execute(QStringLiteral("insert into items (id, name, qty) values (?,?,?)"), {2, QString(""), 0.0});
        t->execute(QStringLiteral("insert into items (id) values (?)"), {3});
        t->commit();
    }
    auto t = db.connection->begin();
    const DataPacket p = t->query(QStringLiteral("select id, name, qty, price, stamp, day, pic, note, done, "
                                                 "'x' as fixed, name as 名称, count(*) over () as n from items order by id"));
    ASSERT_EQ(p.rows.size(), 3u);
    const QList<FieldType> types = {FieldType::Integer, FieldType::String, FieldType::Float, FieldType::Currency,
                                    FieldType::DateTime, FieldType::Date, FieldType::Blob, FieldType::Memo,
                                    FieldType::Boolean};
    for (int i = 0; i < types.size(); ++i)
        EXPECT_EQ(p.fields[i].type, types[i]) << p.fields[i].name.toStdString();
    EXPECT_EQ(p.fields[1].size, 40);
    EXPECT_EQ(p.fields[10].name, QStringLiteral("名称")) << "Chinese aliases come back as written";
    EXPECT_EQ(p.fields[11].type, FieldType::LargeInt);

    const RowValues &r1 = p.rows[0];
    EXPECT_EQ(r1[1].toString(), QStringLiteral("螺丝 M6😀"));
    const double back = r1[2].toDouble();
    EXPECT_EQ(std::memcmp(&back, &third, sizeof back), 0);
    EXPECT_EQ(r1[3].toLongLong(), 123456789012345678LL) << "four decimal places, never through a double";
    EXPECT_EQ(values::wallDateTime(r1[4].toLongLong()), stamp);
    EXPECT_EQ(r1[5].toDate(), QDate(2026, 2, 28));
    EXPECT_EQ(r1[6].toByteArray(), zeros);
    EXPECT_EQ(r1[7].toString(), QStringLiteral("长文本，第二行\n"));
    EXPECT_EQ(r1[8].toBool(), true);
    EXPECT_EQ(r1[9].toString(), QStringLiteral("x"));
    EXPECT_EQ(r1[10].toString(), r1[1].toString());

    EXPECT_TRUE(p.rows[1][1].isValid()) << "an empty string stays empty, not null";
    EXPECT_EQ(p.rows[1][1].toString(), QString());
    EXPECT_FALSE(p.rows[2][1].isValid());
    EXPECT_FALSE(p.rows[2][2].isValid());
    EXPECT_FALSE(p.rows[2][6].isValid());
}

TEST(PostgreSql, LargeBlobsAndLongTextTravelWhole)
{
    TestDatabase db(Engine::PostgreSql);
    db.run(QStringLiteral("create table files (id integer primary key, data bytea, body text, label varchar(10))"));
    QByteArray data(10 * 1024 * 1024 + 7, Qt::Uninitialized);
    QRandomGenerator generator(7);
    generator.fillRange(reinterpret_cast<quint32 *>(data.data()), data.size() / 4);
    const QString body = QString(200000, QChar(u'货')) + QStringLiteral("末");
    {
        auto t = db.connection->begin();
        t->execute(QStringLiteral("insert into files values (?, ?, ?, ?)"), {1, data, body, QStringLiteral("十个字符十个字符十个")});
        t->commit();
    }
    auto t = db.connection->begin();
    const DataPacket p = t->query(QStringLiteral("select data, body, label, label || label as twice from files"));
    ASSERT_EQ(p.rows.size(), 1u);
    EXPECT_EQ(p.rows[0][0].toByteArray(), data);
    EXPECT_EQ(p.rows[0][1].toString(), body);
    EXPECT_EQ(p.rows[0][2].toString().size(), 10);
    EXPECT_EQ(p.rows[0][3].toString().size(), 20) << "a computed text longer than any declared size is read whole";
}

TEST(PostgreSql, ManyRowsComeInBlocksWithoutLoss)
{
    TestDatabase db(Engine::PostgreSql);
    db.run(QStringLiteral("create table n (id integer primary key, name varchar(20), v numeric(18,4))"));
    db.run(QStringLiteral("insert into n select i, '名' || i, i / 10000.0 from generate_series(1, 5000) as s(i)"));
    auto t = db.connection->begin();
    const DataPacket p = t->query(QStringLiteral("select id, name, v from n order by id"));
    ASSERT_EQ(p.rows.size(), 5000u);
    for (int i : {0, 511, 512, 513, 4999}) {
        EXPECT_EQ(p.rows[size_t(i)][0].toInt(), i + 1);
        EXPECT_EQ(p.rows[size_t(i)][1].toString(), QStringLiteral("名%1").arg(i + 1));
        EXPECT_EQ(p.rows[size_t(i)][2].toLongLong(), i + 1) << "0.0001 steps stay exact";
    }
}

TEST(PostgreSql, TransactionsRollBackUnlessCommitted)
{
    TestDatabase db(Engine::PostgreSql);
    db.run(QStringLiteral("create table items (id integer primary key)"));
    {
        auto t = db.connection->begin();
        t->execute(QStringLiteral("insert into items (id) values (1)"));
        // destroyed without commit
    }
    {
        // A failed statement spoils a PostgreSQL transaction: nothing more runs
        // in it, and committing it rolls back and says so.
        auto t = db.connection->begin();
        t->execute(QStringLiteral("insert into items (id) values (2)"));
        EXPECT_THROW(t->execute(QStringLiteral("insert into items (id) values (2)")), DbError);
        EXPECT_THROW(t->execute(QStringLiteral("insert into items (id) values (3)")), DbError);
        EXPECT_THROW(t->commit(), DbError);
        EXPECT_FALSE(t->isActive());
    }
    {
        // A statement this layer refuses before it reaches the server spoils nothing.
        auto t = db.connection->begin();
        EXPECT_THROW(t->execute(QStringLiteral("insert into items (id) values (?)"), {}), DbError);
        EXPECT_EQ(t->execute(QStringLiteral("insert into items (id) values (4)")), 1);
        t->rollback();
    }
    auto t = db.connection->begin();
    EXPECT_TRUE(t->query(QStringLiteral("select * from items")).rows.empty());
    EXPECT_THROW(t->executeScript(QStringLiteral("insert into items (id) values (5); insert into nowhere values (1)")), DbError);
    EXPECT_THROW(t->execute(QStringLiteral("commit")), DbError) << "the transaction is this layer's to end";
    t->rollback();
    EXPECT_TRUE(readQuery(*db.connection, QStringLiteral("select * from items")).rows.empty());
    auto first = db.connection->begin();
    EXPECT_THROW(db.connection->begin(), DbError) << "one transaction at a time on a connection";
}

TEST(PostgreSql, ErrorsAreClearAndTellConflictsApart)
{
    TestDatabase db(Engine::PostgreSql);
    db.run(QStringLiteral("create table items (id integer primary key, qty integer)"));
    db.run(QStringLiteral("insert into items values (1, 0)"));
    {
        auto t = db.connection->begin();
        try {
            t->query(QStringLiteral("select * from no_such_table"));
            FAIL();
        } catch (const DbError &e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("no_such_table"))) << e.message().toStdString();
            EXPECT_EQ(e.sqlState(), QStringLiteral("42P01"));
            EXPECT_FALSE(e.isConflict());
        }
        EXPECT_THROW(t->execute(QStringLiteral("select ?"), {}), DbError) << "parameter count";
    }
    // Another connection holds the row: the second waits no longer than asked and reports a conflict.
    auto holder = Connection::open(db.params);
    auto hold = holder->begin();
    hold->execute(QStringLiteral("update items set qty = 1 where id = 1"));
    auto t = db.connection->begin({false, 0});
    try {
        t->execute(QStringLiteral("update items set qty = 2 where id = 1"));
        FAIL();
    } catch (const DbError &e) {
        EXPECT_TRUE(e.isConflict()) << e.sqlState().toStdString() << " " << e.message().toStdString();
    }
    ConnectionParams wrong = db.params;
    wrong.password += QStringLiteral("x");
    EXPECT_THROW(Connection::open(wrong), DbError);
    EXPECT_THROW(Connection::createDatabase(db.params), DbError) << "an existing database is never replaced";
}

TEST(PostgreSql, DuplicateColumnNamesAndThePool)
{
    TestDatabase db(Engine::PostgreSql);
    auto t = db.connection->begin();
    const DataPacket p = t->query(QStringLiteral("select 1 as a, 2 as a, 3 as a_1"));
    QStringList names;
    for (const FieldDef &f : p.fields)
        names << f.name;
    EXPECT_EQ(names, (QStringList{QStringLiteral("a"), QStringLiteral("a_1"), QStringLiteral("a_1_1")}));
    t->rollback();
    Connection *first = nullptr;
    {
        PooledConnection c = ConnectionPool::acquire(db.params);
        first = c.get();
    }
    PooledConnection again = ConnectionPool::acquire(db.params);
    EXPECT_EQ(again.get(), first) << "the released connection is handed out again";
}

TEST(DatabaseAddress, EachFormIsRead)
{
    struct Case {
        const char *address;
        bool valid;
        Engine engine;
        const char *host;
        int port;
        const char *database;
        const char *user;
        const char *password;
    };
    const Case cases[] = {
        {"/data/erp.fdb", true, Engine::Firebird, "", 0, "/data/erp.fdb", "SYSDBA", ""},
        {"db1:/data/erp.fdb", true, Engine::Firebird, "db1", 0, "/data/erp.fdb", "SYSDBA", ""},
        {"db1/3051:erp", true, Engine::Firebird, "db1", 3051, "erp", "SYSDBA", ""},
        {"db1/x:erp", false, Engine::Firebird, "", 0, "", "", ""},
        {"postgresql://kt:p%40ss@127.0.0.1:5433/erp", true, Engine::PostgreSql, "127.0.0.1", 5433, "erp", "kt", "p@ss"},
        {"postgres://kt@db2/erp", true, Engine::PostgreSql, "db2", 0, "erp", "kt", ""},
        {"postgresql://kt@db2/", false, Engine::PostgreSql, "", 0, "", "", ""},
        {"", false, Engine::Firebird, "", 0, "", "", ""},
    };
    for (const Case &c : cases) {
        const std::optional<ConnectionParams> p = parseDatabaseAddress(QString::fromUtf8(c.address));
        ASSERT_EQ(p.has_value(), c.valid) << c.address;
        if (!p)
            continue;
        EXPECT_EQ(p->engine, c.engine) << c.address;
        EXPECT_EQ(p->host, QString::fromUtf8(c.host)) << c.address;
        EXPECT_EQ(p->port, c.port) << c.address;
        EXPECT_EQ(p->database, QString::fromUtf8(c.database)) << c.address;
        EXPECT_EQ(p->user, QString::fromUtf8(c.user)) << c.address;
        EXPECT_EQ(p->password, QString::fromUtf8(c.password)) << c.address;
    }
}

TEST(OdbcConnectionString, ValuesCannotAddSettings)
{
    ConnectionParams sqlServer;
    sqlServer.engine = Engine::SqlServer;
    sqlServer.host = QStringLiteral("erp-db\\SQLEXPRESS");
    sqlServer.database = QStringLiteral("erp");
    sqlServer.user = QStringLiteral("sa");
    sqlServer.password = QStringLiteral("a;Trusted_Connection=Yes}");
    EXPECT_EQ(odbc::connectionString(sqlServer),
              QStringLiteral("Driver={FreeTDS};Server=erp-db\\SQLEXPRESS;Database=erp;UID=sa;PWD={a;Trusted_Connection=Yes}}};"
                             "TDS_Version=7.4;ClientCharset=UTF-8;"));
    sqlServer.integratedSecurity = true;
    sqlServer.port = 1433;
    EXPECT_EQ(odbc::connectionString(sqlServer),
              QStringLiteral("Driver={FreeTDS};Server=erp-db\\SQLEXPRESS;Port=1433;Database=erp;Trusted_Connection=Yes;"
                             "TDS_Version=7.4;ClientCharset=UTF-8;"));
    ConnectionParams pg;
    pg.engine = Engine::PostgreSql;
    pg.host = QStringLiteral("127.0.0.1");
    pg.database = QStringLiteral("my erp");
    pg.user = QStringLiteral("kt");
    pg.password = QStringLiteral("x");
    EXPECT_TRUE(odbc::connectionString(pg).startsWith(
        QStringLiteral("Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=5432;Database={my erp};Uid=kt;Pwd=x;")));
}
