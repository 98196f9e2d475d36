/*
 * Checks StructureSync against real databases. The main test gives a destination the structure of
 * an older make plus a few rows, then plans and runs a sync from the source. It requires the two
 * catalogues to describe alike, every existing row to read the same over the old columns, and a
 * new plan to be empty. describe, difference, contents and changedTables turn structures and rows
 * into text, so a failure prints what differs. Two further tests use pairs of small Firebird
 * databases to check which surplus or mismatched objects get changed, and that a run stops at its
 * first failed step.
 */
#include "client/dbsync/tests/testdatabases.h"
#include "client/dbsync/structuresync.h"
#include "database/systemdatabase.h"
#include "platform/dataset/clientdataset.h"
#include "platform/db/connection.h"
#include "platform/db/connectionpool.h"
#include "platform/db/testsupport/postgresserver.h"
#include "platform/db/transaction.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// The structure synchronisation between real databases: a destination of an
// older make, holding data, is brought to the source without losing a row.

using namespace kt;
using dbsync::DatabaseStructure;
using dbsync::StructureSync;
using namespace dbsync::testing;

namespace {

// What the comparison must make equal, one line per object.
QStringList describe(const DatabaseStructure &s)
{
    // One line per column, primary key, index and view; two structures describe alike when they
    // yield the same lines.
    QStringList lines;
    for (const dbsync::CatalogueTable &t : s.tables) {
        for (const dbsync::CatalogueColumn &c : t.columns)
            lines << QStringLiteral("column %1.%2 %3(%4) %5")
                         .arg(t.name, c.name, c.type ? schema::typeName(*c.type) : c.typeName)
                         .arg(c.length)
                         .arg(c.nullable ? QStringLiteral("null") : QStringLiteral("not null"));
        // A table without a primary key still yields a key line, with empty parentheses.
        lines << QStringLiteral("key %1 (%2)").arg(t.name, t.primaryKey.join(QLatin1Char(',')));
        for (const dbsync::CatalogueIndex &i : t.indexes)
            lines << QStringLiteral("index %1.%2 (%3)%4")
                         .arg(t.name, i.name, i.columns.join(QLatin1Char(',')), i.unique ? QStringLiteral(" unique") : QString());
    }
    for (const dbsync::CatalogueView &v : s.views)
        lines << QStringLiteral("view %1 (%2)").arg(v.name, v.columns.join(QLatin1Char(',')));
    return lines;
}

// The lines only one side has ("-" the expected side, "+" the actual one); empty when they are equal.
std::string difference(const DatabaseStructure &expected, const DatabaseStructure &actual)
{
    // A line counts as shared if it appears anywhere on the other side, so the order of tables and
    // columns does not matter.
    const QStringList a = describe(expected), b = describe(actual);
    QStringList lines;
    for (const QString &line : a)
        if (!b.contains(line))
            lines << QStringLiteral("-") + line;
    for (const QString &line : b)
        if (!a.contains(line))
            lines << QStringLiteral("+") + line;
    return lines.join(QLatin1Char('\n')).toStdString();
}

// Row count and a digest of the rows (in any order) of every table, over the columns it had.
QMap<QString, QString> contents(data::TDA &da, const DatabaseStructure &before)
{
    QMap<QString, QString> result;
    for (const dbsync::CatalogueTable &t : before.tables) {
        QStringList columns;
        for (const dbsync::CatalogueColumn &c : t.columns)
            columns << c.name;
        dataset::TClientDataSet ds;
        // Selects only the columns the table had before, so columns the sync adds do not change
        // the fingerprint. Any return value other than 1 marks the table unreadable, and a table
        // that can be read on one side only is then listed as changed.
        if (da.XGetData(ds, QStringLiteral("select %1 from %2").arg(columns.join(QLatin1Char(',')), t.name)) != 1) {
            result.insert(t.name, QStringLiteral("unreadable"));
            continue;
        }
        QStringList rows;
        for (ds.first(); !ds.eof(); ds.next()) {
            QStringList row;
            for (int i = 0; i < ds.fieldCount(); ++i) {
                const dataset::TField &f = *ds.field(i);
                // NULL gets its own marker, so it differs from an empty string, and blobs are
                // turned into hex so the text stays printable.
                row << (f.isNull()                                 ? QStringLiteral("\\N")
                        : f.dataType() == dataset::FieldType::Blob ? QString::fromLatin1(f.asBytes().toHex())
                                                                   : f.asString());
            }
            rows << row.join(QLatin1Char('\t'));
        }
        // Sorting makes the digest independent of the order in which the engine returns rows.
        rows.sort();
        const QByteArray digest = QCryptographicHash::hash(rows.join(QLatin1Char('\n')).toUtf8(), QCryptographicHash::Sha256);
        // For example, a two-row table gives "2 rows " followed by the hex SHA-256 of its sorted
        // rows; the last test reads the leading count.
        result.insert(t.name, QStringLiteral("%1 rows %2").arg(rows.size()).arg(QString::fromLatin1(digest.toHex())));
    }
    return result;
}

// The tables whose rows differ, with both fingerprints; empty when none does.
std::string changedTables(const QMap<QString, QString> &before, const QMap<QString, QString> &after)
{
    QStringList lines;
    // Only tables present before are checked. A table missing afterwards compares against an empty
    // value and so is listed.
    for (auto it = before.begin(); it != before.end(); ++it)
        if (after.value(it.key()) != it.value())
            lines << QStringLiteral("%1: %2 -> %3").arg(it.key(), it.value(), after.value(it.key()));
    return lines.join(QLatin1Char('\n')).toStdString();
}

// The same system database as it was some versions ago: three tables, five
// columns and a primary key missing, a column narrower, an index on other
// columns and an older view; and some stock movements in it.
const QStringList kOlderMake = {
    QStringLiteral("DROP TABLE zx_box_sczz"),
    QStringLiteral("DROP TABLE zx_zz"),
    QStringLiteral("DROP TABLE zx_box"),
    QStringLiteral("ALTER TABLE fm_order_type DROP f_fifo"),
    QStringLiteral("ALTER TABLE fm_order_type DROP formula_after_print"),
    QStringLiteral("ALTER TABLE im_order_item DROP received_quantity"),
    QStringLiteral("ALTER TABLE ss_user DROP last_login_datetime"),
    QStringLiteral("ALTER TABLE dd_material_master DROP material_1"),
    QStringLiteral("ALTER TABLE dd_unit DROP CONSTRAINT PK_dd_unit"),
    QStringLiteral("ALTER TABLE dd_unit DROP unit_name"),
    QStringLiteral("ALTER TABLE dd_unit ADD unit_name VARCHAR(20)"),
    QStringLiteral("DROP INDEX IX_im_fifo"),
    QStringLiteral("CREATE INDEX IX_im_fifo ON im_fifo (material_number, issue_date)"),
    QStringLiteral("DROP VIEW view_fifo"),
    QStringLiteral("CREATE VIEW view_fifo AS select issue_order_number, issue_item_number, sum(quantity) as v"
                   " from im_fifo group by issue_order_number, issue_item_number"),
};
// Written after the older make, so these rows use only its columns: unit_name fits VARCHAR(20),
// and there is no received_quantity. Because unit_name was dropped and added back, these are the
// only values it holds, and unit 902 omits enterprise_number.
const QStringList kOlderRows = {
    QStringLiteral("INSERT INTO dd_unit (unit_number, unit_name, enterprise_number) VALUES (901, '箱', 0)"),
    QStringLiteral("INSERT INTO dd_unit (unit_number, unit_name) VALUES (902, 'kg')"),
    QStringLiteral("INSERT INTO im_order_item (order_number, item_number, material_number, quantity, unit_price, unit_price_notax,"
                   " in_party_number, out_party_number, f_delete, order_date, remark)"
                   " VALUES (1, 1, 7, 5, 2.5, 2.25, 3, 0, 0, '2026-01-05 10:00:00', '入库')"),
    QStringLiteral("INSERT INTO im_order_item (order_number, item_number, material_number, quantity, in_party_number, out_party_number, "
                   "f_delete, order_date)"
                   " VALUES (2, 1, 7, 2, 0, 3, 0, '2026-01-06 09:00:00')"),
    QStringLiteral(
        "INSERT INTO im_fifo (issue_date, issue_order_number, issue_item_number, receipt_date, receipt_order_number,"
        " receipt_item_number, material_number, quantity) VALUES ('2026-01-06 09:00:00', 2, 1, '2026-01-05 10:00:00', 1, 1, 7, 2)"),
};

// Source engine, destination engine.
class OlderDestination : public ::testing::TestWithParam<std::pair<Engine, Engine>> {};

TEST_P(OlderDestination, IsBroughtToTheSourceWithoutLosingARow)
{
    QString why;
    // Separate databases named source and older, of the two engines in the parameter pair. If
    // either is missing, the test fails with the reason.
    std::unique_ptr<Database> source = systemDatabase(GetParam().first, QStringLiteral("source"), &why);
    std::unique_ptr<Database> destination = systemDatabase(GetParam().second, QStringLiteral("older"), &why);
    ASSERT_TRUE(source && destination) << why.toStdString();
    // The older make is applied to the destination only; then rows are added that the sync must
    // keep.
    destination->runEach(kOlderMake);
    destination->runEach(kOlderRows);
    // Captured before the sync: this old structure fixes which columns contents reads, both now
    // and after the run.
    const DatabaseStructure before = destination->structure();
    const QMap<QString, QString> rowsBefore = contents(*destination->da, before);

    StructureSync sync(*source->da, *destination->da);
    const dbsync::SyncPlan plan = sync.plan();
    // Planning alone must leave the destination's structure as it was.
    EXPECT_EQ(difference(before, destination->structure()), "") << "a dry run changes nothing";
    // The plan must cover every difference; otherwise its description is printed.
    EXPECT_FALSE(plan.leavesDifferences()) << plan.describe().join(QLatin1Char('\n')).toStdString();

    QStringList report;
    // Runs exactly the plan checked above and collects every report line.
    ASSERT_TRUE(sync.run(plan, [&report](const QString &line) { report << line; })) << report.join(QLatin1Char('\n')).toStdString();
    // One line per kind of change: tables created, columns added, unit_name widened from 20 to 50,
    // the dd_unit key rebuilt over unit_number, and the view made again.
    for (const QString &done : {QStringLiteral("创建表 zx_box"), QStringLiteral("创建表 zx_zz"), QStringLiteral("创建表 zx_box_sczz"),
                                QStringLiteral("增加字段 fm_order_type.f_fifo"), QStringLiteral("增加字段 im_order_item.received_quantity"),
                                QStringLiteral("加长字段 dd_unit.unit_name 至 50"), QStringLiteral("重建主键 dd_unit (unit_number)"),
                                QStringLiteral("创建视图 view_fifo")})
        EXPECT_TRUE(report.contains(done)) << done.toStdString() << "\n" << report.join(QLatin1Char('\n')).toStdString();
    // The final report line marks completion.
    EXPECT_EQ(report.constLast(), QStringLiteral("同步表结构完成"));

    EXPECT_EQ(difference(source->structure(), destination->structure()), "");
    // Fingerprints over the old columns must be unchanged: widening, rebuilding keys and adding
    // columns lost or altered no value.
    EXPECT_EQ(changedTables(rowsBefore, contents(*destination->da, before)), "");
    const dbsync::SyncPlan again = StructureSync(*source->da, *destination->da).plan();
    // A new plan against the synced destination finds nothing more to do.
    EXPECT_TRUE(again.isEmpty()) << again.describe().join(QLatin1Char('\n')).toStdString();
}

// Three engine pairs; PostgreSQL to PostgreSQL is not among them.
INSTANTIATE_TEST_SUITE_P(Engines, OlderDestination,
                         ::testing::Values(std::pair{Engine::Firebird, Engine::Firebird}, std::pair{Engine::Firebird, Engine::PostgreSql},
                                           std::pair{Engine::PostgreSql, Engine::Firebird}),
                         [](const auto &info) {
                             const auto name = [](Engine e) {
                                 return e == Engine::Firebird ? std::string("Firebird") : std::string("PostgreSql");
                             };
                             // Names each instance after its pair, for example
                             // FirebirdToPostgreSql.
                             return name(info.param.first) + "To" + name(info.param.second);
                         });

// Two small Firebird databases made from their DDL and rows.
struct SmallPair {
    std::unique_ptr<Database> source, destination;

    // Runs the source DDL on the source, then the DDL and rows on the destination. The reason text
    // from emptyDatabase is not checked.
    SmallPair(const QStringList &sourceDdl, const QStringList &destinationDdl, const QStringList &destinationRows)
    {
        QString why;
        source = emptyDatabase(Engine::Firebird, QStringLiteral("source"), &why);
        destination = emptyDatabase(Engine::Firebird, QStringLiteral("destination"), &why);
        // createDatabase creates each database from the parameters emptyDatabase returned, before
        // any statement runs on it.
        db::Connection::createDatabase(source->params);
        db::Connection::createDatabase(destination->params);
        db::ConnectionPool::closeIdle();
        source->runEach(sourceDdl);
        destination->runEach(destinationDdl);
        destination->runEach(destinationRows);
    }
};

// What the destination has and the source lacks, or has of another type or
// nullability: changed only where that loses nothing, whatever the options.
TEST(StructureSync, ChangesOnlyWhatLosesNoData)
{
    // Source: a INTEGER, b VARCHAR(10), c and e NOT NULL, d nullable. Destination: a and b have
    // each other's types, c is nullable, d NOT NULL and e nullable, plus full_col, empty_col and
    // two tables the source lacks. Its one row has a = 'x', c = 5, d = 6, full_col = 'y', and null
    // elsewhere.
    SmallPair pair(
        {QStringLiteral("CREATE TABLE kept (k INTEGER NOT NULL, a INTEGER, b VARCHAR(10), c INTEGER NOT NULL, d INTEGER,"
                        " e INTEGER NOT NULL, CONSTRAINT pk_kept PRIMARY KEY (k))")},
        {QStringLiteral("CREATE TABLE kept (k INTEGER NOT NULL, a VARCHAR(10), b INTEGER, c INTEGER, d INTEGER NOT NULL, e INTEGER,"
                        " full_col VARCHAR(10), empty_col INTEGER, CONSTRAINT pk_kept PRIMARY KEY (k))"),
         QStringLiteral("CREATE TABLE full_table (n INTEGER)"), QStringLiteral("CREATE TABLE empty_table (n INTEGER)")},
        {QStringLiteral("INSERT INTO kept (k, a, c, d, full_col) VALUES (1, 'x', 5, 6, 'y')"),
         QStringLiteral("INSERT INTO full_table VALUES (1)")});
    dbsync::SyncOptions dropAll;
    // Every dropping and replacing option is switched on, so anything kept below is kept because
    // of its data.
    dropAll.dropSurplusColumns = dropAll.dropSurplusTables = dropAll.replaceColumnsOfOtherType = true;
    StructureSync sync(*pair.source->da, *pair.destination->da, dropAll);
    const dbsync::SyncPlan plan = sync.plan();
    // Two differences cannot be removed without losing data, so the plan reports them as left
    // over.
    EXPECT_TRUE(plan.leavesDifferences()) << "kept.a keeps its other type, kept.e its null";
    QStringList report;
    ASSERT_TRUE(sync.run(plan, [&report](const QString &line) { report << line; })) << report.join(QLatin1Char('\n')).toStdString();

    const DatabaseStructure after = pair.destination->structure();
    // Gives "no table"; "table" when no column is asked for; "no column"; or else the type name,
    // with NOT NULL added when the column is not nullable.
    const auto typeOf = [&after](const QString &table, const QString &column) -> QString {
        const dbsync::CatalogueTable *t = after.table(table);
        if (!t)
            return QStringLiteral("no table");
        if (column.isEmpty())
            return QStringLiteral("table");
        const dbsync::CatalogueColumn *c = t->column(column);
        return !c ? QStringLiteral("no column") : c->typeName + (c->nullable ? QString() : QStringLiteral(" NOT NULL"));
    };
    const struct {
        const char *table, *column, *expected;
    } cases[] = {
        {"full_table", "", "table"},         // rows: kept
        {"empty_table", "", "no table"},     // no rows: dropped
        {"kept", "full_col", "VARCHAR(10)"}, // a value: kept
        {"kept", "empty_col", "no column"},  // only nulls: dropped
        {"kept", "a", "VARCHAR(10)"},        // another type with a value: kept as it is
        {"kept", "b", "VARCHAR(10)"},        // another type, only nulls: made anew
        {"kept", "c", "INTEGER NOT NULL"},   // no nulls: may not be null from now on
        {"kept", "d", "INTEGER"},            // may be null, as in the source
        {"kept", "e", "INTEGER"},            // holds a null: stays nullable
    };
    // For example, kept.c holds 5 in its only row, so it can take NOT NULL, while kept.e holds a
    // null there and cannot.
    for (const auto &c : cases)
        EXPECT_EQ(typeOf(QLatin1String(c.table), QLatin1String(c.column)), QLatin1String(c.expected)) << c.table << "." << c.column;
    // A second plan with the same options is empty, though a and e still differ from the source.
    EXPECT_TRUE(StructureSync(*pair.source->da, *pair.destination->da, dropAll).plan().isEmpty());
}

TEST(StructureSync, StopsAtTheFirstFailedStepAndNamesIt)
{
    // Two rows with one key: the primary key cannot be made, and the index
    // planned after it is not tried.
    SmallPair pair({QStringLiteral("CREATE TABLE t_dup (k INTEGER NOT NULL, v INTEGER, CONSTRAINT pk_t_dup PRIMARY KEY (k))"),
                    QStringLiteral("CREATE INDEX ix_t_dup_v ON t_dup (v)")},
                   {QStringLiteral("CREATE TABLE t_dup (k INTEGER NOT NULL, v INTEGER)")},
                   {QStringLiteral("INSERT INTO t_dup VALUES (1, 1)"), QStringLiteral("INSERT INTO t_dup VALUES (1, 2)")});
    // The plan must have two steps, the primary key and then the index.
    StructureSync sync(*pair.source->da, *pair.destination->da);
    const dbsync::SyncPlan plan = sync.plan();
    ASSERT_EQ(plan.steps.size(), 2);
    QStringList report;
    // The run must report failure.
    EXPECT_FALSE(sync.run(plan, [&report](const QString &line) { report << line; }));
    ASSERT_FALSE(report.isEmpty());
    // The last line is the failure prefix followed by the first step's description, so the report
    // names the step that failed.
    EXPECT_TRUE(report.constLast().startsWith(QStringLiteral("失败：") + plan.steps.at(0).description)) << report.constLast().toStdString();
    EXPECT_FALSE(report.contains(plan.steps.at(1).description));
    // The table survives without any index, which shows the second step never ran.
    const dbsync::CatalogueTable *t = pair.destination->structure().table(u"t_dup");
    ASSERT_TRUE(t);
    EXPECT_TRUE(t->indexes.isEmpty());
    // Both rows are still there: the first word of the fingerprint is the row count.
    EXPECT_EQ(contents(*pair.destination->da, pair.destination->structure()).value(QStringLiteral("t_dup")).section(QLatin1Char(' '), 0, 0),
              QStringLiteral("2"));
}

} // namespace
