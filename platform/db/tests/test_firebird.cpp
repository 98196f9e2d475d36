/*
 * Runs the db layer against a Firebird database that TestDatabase builds for each test. Checks
 * that values survive a write and a read unchanged, and that a packet written while fetching
 * matches both encodeDataPacket of the whole result and the generic queryPacket. Also checks that
 * uncommitted work is rolled back, that failures surface as DbError, that duplicate result names
 * are renamed apart, and that the pool reuses connections within a thread.
 */
#include "testdatabase.h"

#include "platform/dataset/clientdataset.h"
#include "platform/dataset/values.h"
#include "platform/db/operations.h"

#include <QThread>
#include <cstring>

using namespace kt::db;
using namespace kt::db::testing;
using namespace kt::dataset;

namespace {
// One column per value kind under test; pic is a binary blob (sub_type 0) and note a text blob
// (sub_type 1), read back as Blob and Memo.
const char *kSchema = R"(
create table items (
  id integer not null primary key,
  name varchar(40),
  qty double precision,
  stamp timestamp,
  pic blob sub_type 0,
  note blob sub_type 1
);
)";
}

TEST(Firebird, ValuesRoundTripExactly)
{
    TestDatabase db;
    db.run(QString::fromLatin1(kSchema));
    // The explicit length keeps the embedded zero bytes, which a C-string constructor would cut at
    // the first one.
    const QByteArray zeros("\0a\0\0", 4);
    const QDateTime stamp(QDate(2013, 5, 7), QTime(14, 3, 9, 125));
    // Compared bit for bit at the memcmp below, so any rounding on the way through the driver
    // fails the test.
    const double third = 1.0 / 3.0;
    {
        auto t = db.connection->begin();
        EXPECT_EQ(t->execute(QStringLiteral("insert into items values (?,?,?,?,?,?)"),
                             {1, QStringLiteral("螺丝 M6"), third, stamp, zeros, QStringLiteral("长文本，第二行\n")}),
                  1);
        // Row 2 holds an empty name and row 3 a null one, to check the two stay apart when read
        // back.
        t->execute(QStringLiteral("insert into items (id, name, qty) values (?,?,?)"), {2, QString(""), 0.0});
        t->execute(QStringLiteral("insert into items (id) values (?)"), {3});
        t->commit();
    }
    auto t = db.connection->begin();
    // 'x' as fixed is a constant expression, not a table column.
    const DataPacket p = t->query(QStringLiteral("select id, name, qty, stamp, pic, note, 'x' as fixed from items order by id"));
    ASSERT_EQ(p.rows.size(), 3u);
    ASSERT_EQ(p.fields.size(), 7);
    EXPECT_EQ(p.fields[0].type, FieldType::Integer);
    EXPECT_EQ(p.fields[1].type, FieldType::String);
    EXPECT_EQ(p.fields[1].size, 40);
    EXPECT_EQ(p.fields[2].type, FieldType::Float);
    EXPECT_EQ(p.fields[3].type, FieldType::DateTime);
    EXPECT_EQ(p.fields[4].type, FieldType::Blob);
    EXPECT_EQ(p.fields[5].type, FieldType::Memo);
    // An unquoted identifier comes back in upper case.
    EXPECT_EQ(p.fields[0].name, QStringLiteral("ID"));

    const RowValues &r1 = p.rows[0];
    EXPECT_EQ(r1[1].toString(), QStringLiteral("螺丝 M6"));
    const double back = r1[2].toDouble();
    EXPECT_EQ(std::memcmp(&back, &third, sizeof back), 0);
    EXPECT_EQ(values::wallDateTime(r1[3].toLongLong()), stamp);
    EXPECT_EQ(r1[4].toByteArray(), zeros);
    EXPECT_EQ(r1[5].toString(), QStringLiteral("长文本，第二行\n"));
    EXPECT_EQ(r1[6].toString(), QStringLiteral("x"));

    const RowValues &r2 = p.rows[1];
    EXPECT_TRUE(r2[1].isValid()) << "an empty string stays empty, not null";
    EXPECT_EQ(r2[1].toString(), QString());
    // A null name may come back either null or invalid; a null qty must be invalid.
    EXPECT_TRUE(p.rows[2][1].isNull() || !p.rows[2][1].isValid());
    EXPECT_FALSE(p.rows[2][2].isValid());

    TClientDataSet ds;
    ds.setData(DataPacket(p));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("stamp"))->asDateTime(), stamp);
}

TEST(Firebird, AResultWrittenAsItIsFetchedIsTheSamePacket)
{
    TestDatabase db;
    db.run(QString::fromLatin1(kSchema));
    db.run(QStringLiteral("create table mix (id integer not null primary key, small smallint, big bigint, money numeric(18,4), "
                          "scaled numeric(9,2), code char(8), raw_bytes varchar(8) character set octets, on_day date, at_time time, "
                          "is_set boolean, ratio float)"));
    {
        auto t = db.connection->begin();
        // 3000 rows with modulo patterns: every fifth name is null, a note is set only on every
        // eleventh row, and pic lengths run from 0 to 6.
        for (int i = 1; i <= 3000; ++i) {
            // Plain ASCII, other scripts and Latin-1 letters, each of which is written its own way.
            const QString name = i % 3 == 0 ? QStringLiteral("part-%1").arg(i) : i % 3 == 1 ? QStringLiteral("零件 %1").arg(i) : QStringLiteral("Müller %1").arg(i);
            t->execute(QStringLiteral("insert into items values (?,?,?,?,?,?)"),
                       {i, i % 5 ? QVariant(name) : QVariant(), i / 3.0, QDateTime(QDate(2024, 3, 1 + i % 28), QTime(10, i % 60)),
                        QByteArray(i % 7, char(i)), i % 11 ? QVariant() : QVariant(QStringLiteral("备注\n%1").arg(i))});
            t->execute(QStringLiteral("insert into mix values (?,?,?,?,?,?,?,?,?,?,?)"),
                       {i, i % 4 ? QVariant(-i % 30000) : QVariant(), qlonglong(i) << 33, i * 1.2345, i / 7.0,
                        i % 2 ? QVariant(QStringLiteral("C%1").arg(i)) : QVariant(QStringLiteral("é%1").arg(i % 100)), QByteArray(i % 8, 'z'),
                        QDate(2000, 1, 1).addDays(i), QTime(0, 0).addMSecs(i * 997), i % 2 == 0, i / 3.0});
        }
        t->commit();
    }
    // The queries cover literal non-ASCII columns, a join over select *, and an empty result.
    for (const QString &sql : {QStringLiteral("select id, name, qty, stamp, pic, note, 'x' as fixed, 'ü ' as wide from items order by id"),
                               QStringLiteral("select m.*, i.name from mix m join items i on i.id = m.id order by m.id"),
                               QStringLiteral("select id from items where id < 0")}) {
        QByteArray whole;
        {
            // The block ends this read-only transaction before readQueryPacket opens its own.
            auto t = db.connection->begin({true});
            whole = encodeDataPacket(t->query(sql));
        }
        const QByteArray streamed = readQueryPacket(*db.connection, sql);
        EXPECT_EQ(streamed, whole) << qPrintable(sql);
        TClientDataSet ds;
        ds.setData(QByteArray(streamed));
        EXPECT_EQ(ds.recordCount(), sql.contains(QLatin1String("id < 0")) ? 0 : 3000);
        // The generic path, a row at a time through QVariants, writes the same bytes.
        auto t = db.connection->begin({true});
        // The qualified call bypasses any override and runs the base class queryPacket.
        EXPECT_EQ(t->Transaction::queryPacket(sql), whole) << qPrintable(sql);
    }
    // A failing query still throws while the packet is being streamed.
    EXPECT_THROW(readQueryPacket(*db.connection, QStringLiteral("select nothing from nowhere")), DbError);
}

TEST(Firebird, TransactionsRollBackUnlessCommitted)
{
    TestDatabase db;
    db.run(QString::fromLatin1(kSchema));
    {
        auto t = db.connection->begin();
        t->execute(QStringLiteral("insert into items (id) values (1)"));
        // destroyed without commit
    }
    {
        auto t = db.connection->begin();
        t->execute(QStringLiteral("insert into items (id) values (2)"));
        // The duplicate key throws, and the rollback then also undoes the first insert of id 2.
        EXPECT_THROW(t->execute(QStringLiteral("insert into items (id) values (2)")), DbError);
        t->rollback();
    }
    auto t = db.connection->begin();
    // Neither the uncommitted row 1 nor the rolled-back row 2 is present.
    EXPECT_TRUE(t->query(QStringLiteral("select * from items")).rows.empty());
    EXPECT_THROW(t->executeScript(QStringLiteral("insert into items (id) values (5); insert into nowhere values (1)")), DbError);
}

TEST(Firebird, ErrorsAreClear)
{
    TestDatabase db;
    auto t = db.connection->begin();
    try {
        t->query(QStringLiteral("select * from no_such_table"));
        FAIL();
    } catch (const DbError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("NO_SUCH_TABLE"))) << e.message().toStdString();
    }
    EXPECT_THROW(t->execute(QStringLiteral("select ? from rdb$database"), {}), DbError) << "parameter count";
    ConnectionParams missing;
    missing.database = db.dir.filePath(QStringLiteral("missing.fdb"));
    EXPECT_THROW(Connection::open(missing), DbError);
    EXPECT_FALSE(QFile::exists(missing.database)) << "opening never creates a file";
    EXPECT_THROW(Connection::createDatabase(db.params), DbError) << "an existing file is never overwritten";
}

TEST(Firebird, DuplicateColumnNamesAreKeptApart)
{
    TestDatabase db;
    auto t = db.connection->begin();
    // The second A becomes A_1, which pushes the real a_1 on to A_1_1.
    const DataPacket p = t->query(QStringLiteral("select 1 as a, 2 as a, 3 as a_1 from rdb$database"));
    QStringList names;
    for (const FieldDef &f : p.fields)
        names << f.name;
    EXPECT_EQ(names, (QStringList{QStringLiteral("A"), QStringLiteral("A_1"), QStringLiteral("A_1_1")}));
    TClientDataSet ds;
    ds.setData(DataPacket(p));
    EXPECT_EQ(ds.fieldCount(), 3);
}

TEST(Firebird, PoolReusesConnectionsPerThread)
{
    TestDatabase db;
    Connection *first = nullptr;
    {
        PooledConnection c = ConnectionPool::acquire(db.params);
        first = c.get();
    }
    {
        PooledConnection c = ConnectionPool::acquire(db.params);
        EXPECT_EQ(c.get(), first) << "the released connection is handed out again";
        // While c is still held, the same thread gets a different connection.
        PooledConnection second = ConnectionPool::acquire(db.params);
        EXPECT_NE(second.get(), c.get());
    }
    Connection *other = nullptr;
    QThread *thread = QThread::create([&] {
        PooledConnection c = ConnectionPool::acquire(db.params);
        other = c.get();
        auto t = c->begin();
        t->query(QStringLiteral("select 1 from rdb$database"));
        t->commit();
    });
    thread->start();
    thread->wait();
    delete thread;
    // The connection handed out on the other thread is not the one this thread released.
    EXPECT_NE(other, first) << "another thread gets its own connection";
}
