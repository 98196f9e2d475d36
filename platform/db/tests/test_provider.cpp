#include "testdatabase.h"

#include "platform/dataset/clientdataset.h"
#include "platform/db/provider.h"

using namespace kt::db;
using namespace kt::db::testing;
using namespace kt::dataset;

namespace {

struct Fixture {
    TestDatabase db;
    explicit Fixture(Engine engine) : db(engine)
    {
        db.run(QStringLiteral("create table stock (id integer not null primary key, name varchar(40), qty double precision, "
                              "stamp timestamp, pic %1);"
                              "create table lines (id integer not null primary key, note varchar(20));")
                   .arg(db.binaryType()));
        db.run(QStringLiteral("insert into stock values (1, 'a', 1.5, '2013-05-07 14:03:09.125', null);"
                              "insert into stock values (2, null, null, null, null);"
                              "insert into stock values (3, 'c', 3, null, null);"));
    }

    // Reads a query into a dataset the way a client does, with a computed column.
    void load(TClientDataSet &ds, const QString &sql = QStringLiteral("select a.*, 0 as update_flag from stock a order by id"))
    {
        auto t = db.connection->begin();
        ds.setData(t->query(sql));
    }

    QStringList dump()
    {
        auto t = db.connection->begin();
        QStringList rows;
        for (const RowValues &r : t->query(QStringLiteral("select id, name, qty from stock order by id")).rows)
            rows << QStringLiteral("%1|%2|%3").arg(r[0].toString(), r[1].isValid() ? r[1].toString() : QStringLiteral("null"),
                                                   r[2].isValid() ? r[2].toString() : QStringLiteral("null"));
        return rows;
    }

    ApplyResult apply(TClientDataSet &ds, const QString &table = QStringLiteral("stock"))
    {
        auto t = db.connection->begin();
        ApplyResult r = applyDelta(*t, table, ds.deltaPacket());
        if (r.ok())
            t->commit();
        return r;
    }
};

class Provider : public ::testing::TestWithParam<Engine> {};

} // namespace

TEST_P(Provider, AppliesInsertsUpdatesAndDeletesLocatedByOriginalValues)
{
    Fixture f(GetParam());
    TClientDataSet ds;
    f.load(ds);
    ASSERT_TRUE(ds.locate(QStringLiteral("id"), 2));
    ds.edit();
    ds.fieldByName(QStringLiteral("name"))->setValue(QStringLiteral("二"));   // original name is null
    ds.fieldByName(QStringLiteral("update_flag"))->setValue(1);               // not a column of the table
    ds.post();
    ASSERT_TRUE(ds.locate(QStringLiteral("id"), 1));
    ds.deleteRecord();
    ds.append();
    ds.fieldByName(QStringLiteral("id"))->setValue(4);
    ds.fieldByName(QStringLiteral("name"))->setValue(QString(""));
    ds.fieldByName(QStringLiteral("pic"))->setValue(QByteArray("\0\1", 2));
    ds.post();
    const ApplyResult r = f.apply(ds);
    ASSERT_TRUE(r.ok()) << r.error->message.toStdString();
    EXPECT_EQ(r.applied, 3);
    EXPECT_EQ(f.dump(), (QStringList{QStringLiteral("2|二|null"), QStringLiteral("3|c|3"), QStringLiteral("4||null")}));
}

TEST_P(Provider, ARowChangedSinceItWasReadIsRefused)
{
    Fixture f(GetParam());
    TClientDataSet ds;
    f.load(ds);
    f.db.run(QStringLiteral("update stock set qty = 99 where id = 3"));
    ASSERT_TRUE(ds.locate(QStringLiteral("id"), 3));
    ds.edit();
    ds.fieldByName(QStringLiteral("name"))->setValue(QStringLiteral("late"));
    ds.post();
    const ApplyResult r = f.apply(ds);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error->kind, DeltaKind::Modify);
    EXPECT_EQ(f.dump().last(), QStringLiteral("3|c|99"));

    TClientDataSet again;
    f.load(again);
    f.db.run(QStringLiteral("delete from stock where id = 1"));
    ASSERT_TRUE(again.locate(QStringLiteral("id"), 1));
    again.deleteRecord();
    EXPECT_EQ(f.apply(again).error->kind, DeltaKind::Delete);
}

TEST_P(Provider, StrictUpdateRefusesARowThatMatchesSeveral)
{
    TestDatabase db(GetParam());
    db.run(QStringLiteral("create table dup (a integer, b varchar(5));"));
    db.run(QStringLiteral("insert into dup values (1, 'x'); insert into dup values (1, 'x');"));
    TClientDataSet ds;
    {
        auto t = db.connection->begin();
        ds.setData(t->query(QStringLiteral("select * from dup")));
    }
    ds.first();
    ds.edit();
    ds.fieldByName(QStringLiteral("b"))->setValue(QStringLiteral("y"));
    ds.post();
    auto t = db.connection->begin();
    EXPECT_FALSE(applyDelta(*t, QStringLiteral("dup"), ds.deltaPacket(), {true}).ok());
    t->rollback();
    auto lenient = db.connection->begin();
    EXPECT_TRUE(applyDelta(*lenient, QStringLiteral("dup"), ds.deltaPacket(), {false}).ok());
}

TEST_P(Provider, SeveralPacketsAndAScriptAreOneTransaction)
{
    Fixture f(GetParam());
    TClientDataSet stock, lines;
    f.load(stock);
    {
        auto t = f.db.connection->begin();
        lines.setData(t->query(QStringLiteral("select * from lines")));
    }
    stock.first();
    stock.edit();
    stock.fieldByName(QStringLiteral("qty"))->setValue(7);
    stock.post();
    lines.append();
    lines.fieldByName(QStringLiteral("id"))->setValue(1);
    lines.post();
    f.db.run(QStringLiteral("insert into lines values (1, 'taken')"));
    {
        auto t = f.db.connection->begin();
        ASSERT_TRUE(applyDelta(*t, QStringLiteral("stock"), stock.deltaPacket()).ok());
        EXPECT_FALSE(applyDelta(*t, QStringLiteral("lines"), lines.deltaPacket()).ok()) << "duplicate key";
        // the caller rolls back: nothing of the first packet stays
    }
    EXPECT_EQ(f.dump().first(), QStringLiteral("1|a|1.5"));
}

TEST_P(Provider, TableNamesComeFromTheCatalogue)
{
    Fixture f(GetParam());
    TClientDataSet ds;
    f.load(ds);
    ds.first();
    ds.deleteRecord();
    for (const char *bad : {"nowhere", "stock; delete from stock", "stock\" where 1=1 --"}) {
        const ApplyResult r = f.apply(ds, QLatin1String(bad));
        EXPECT_FALSE(r.ok()) << bad;
    }
    EXPECT_EQ(f.dump().size(), 3);
    EXPECT_TRUE(f.apply(ds, QStringLiteral("STOCK")).ok()) << "names are not case-sensitive";
    EXPECT_EQ(f.dump().size(), 2);
}

TEST_P(Provider, UnchangedRowsAndBlobsDoNotGetInTheWay)
{
    Fixture f(GetParam());
    f.db.run(QStringLiteral("update stock set pic = 'some bytes' where id = 3"));
    TClientDataSet ds;
    f.load(ds);
    ASSERT_TRUE(ds.locate(QStringLiteral("id"), 3));
    ds.edit();
    ds.fieldByName(QStringLiteral("update_flag"))->setValue(2); // only a computed column changes
    ds.post();
    ASSERT_TRUE(ds.locate(QStringLiteral("id"), 1));
    ds.edit();
    ds.fieldByName(QStringLiteral("pic"))->setValue(QByteArray("new"));
    ds.post();
    const ApplyResult r = f.apply(ds);
    ASSERT_TRUE(r.ok()) << r.error->message.toStdString();
    auto t = f.db.connection->begin();
    EXPECT_EQ(t->query(QStringLiteral("select pic from stock where id = 1")).rows[0][0].toByteArray(), QByteArray("new"));
}

INSTANTIATE_TEST_SUITE_P(Engines, Provider, ::testing::Values(Engine::Firebird, Engine::PostgreSql), engineTestName);
