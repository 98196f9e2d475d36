/*
 * Checks planStructureSync on catalogues built in memory, so no database is needed. One test
 * compares the exact statements planned for three dialects. The other feeds in names that are not
 * plain identifiers and requires that none of them appears in any planned statement. A probe
 * reporting every table as empty is passed in, so no step depends on existing rows.
 */
#include "client/dbsync/structuresync.h"

#include <gtest/gtest.h>

// The comparison on catalogues held in memory: the statements each engine
// gets (SQL Server's only as text: none runs here), and names that must
// never reach a statement.

using namespace kt;
using dbsync::CatalogueColumn;
using dbsync::CatalogueTable;
using dbsync::DatabaseStructure;
using schema::ColumnType;
using schema::Dialect;

namespace {

// A destination whose tables are all empty.
struct EmptyTables : dbsync::DataProbe {
    // Answers false for any table and column, so the planner sees everything as holding no rows.
    bool hasRows(const QString &, const QString &) override { return false; }
};

CatalogueColumn column(const QString &name, ColumnType type, int length = 0, bool nullable = true)
{
    // The type name comes from schema::typeName, so it always agrees with the type.
    return {name, type, schema::typeName(type), length, nullable};
}

// The same table with an adjustable unit_name length and index column, so a source and a
// destination can differ in just those two points.
CatalogueTable unitTable(int nameLength, const QString &indexedColumn)
{
    CatalogueTable t{QStringLiteral("dd_unit"),
                     {column(QStringLiteral("unit_number"), ColumnType::Int, 0, false),
                      column(QStringLiteral("unit_name"), ColumnType::NVarChar, nameLength)},
                     QStringLiteral("pk_dd_unit"),
                     {QStringLiteral("unit_number")},
                     {{QStringLiteral("ix_dd_unit"), {indexedColumn}, false}}};
    return t;
}

QStringList statementsFor(const DatabaseStructure &source, const DatabaseStructure &destination, Dialect dialect)
{
    EmptyTables probe;
    QStringList statements;
    // Flattens the statements of all steps in plan order.
    for (const dbsync::SyncStep &step : dbsync::planStructureSync(source, destination, dialect, probe).steps)
        statements << step.statements;
    return statements;
}

TEST(StructurePlan, EachEngineGetsItsOwnStatements)
{
    // The destination's unit name is shorter and its index is on the other column.
    const DatabaseStructure source{{unitTable(50, QStringLiteral("unit_name"))}, {}};
    // Differences: unit_name is 20 long instead of 50, and ix_dd_unit covers unit_number instead
    // of unit_name.
    const DatabaseStructure destination{{unitTable(20, QStringLiteral("unit_number"))}, {}};
    const struct {
        Dialect dialect;
        QStringList statements;
    } cases[] = {
        {Dialect::SqlServer,
         {QStringLiteral("ALTER TABLE dd_unit ALTER COLUMN unit_name nvarchar(50) NULL"), QStringLiteral("DROP INDEX dd_unit.ix_dd_unit"),
          QStringLiteral("CREATE INDEX ix_dd_unit ON dd_unit (unit_name)")}},
        {Dialect::Firebird,
         {QStringLiteral("ALTER TABLE dd_unit ALTER unit_name TYPE VARCHAR(50)"), QStringLiteral("DROP INDEX ix_dd_unit"),
          QStringLiteral("CREATE INDEX ix_dd_unit ON dd_unit (unit_name)")}},
        {Dialect::PostgreSql,
         {QStringLiteral("ALTER TABLE dd_unit ALTER COLUMN unit_name TYPE varchar(50)"), QStringLiteral("DROP INDEX ix_dd_unit"),
          QStringLiteral("CREATE INDEX ix_dd_unit ON dd_unit (unit_name)")}},
    };
    // Each dialect widens the column, then drops and recreates the index, in that order. SQL
    // Server's drop names the index through its table and restates the column's nullability.
    for (const auto &c : cases)
        EXPECT_EQ(statementsFor(source, destination, c.dialect), c.statements) << int(c.dialect);
}

TEST(StructurePlan, NamesThatAreNotPlainNeverReachAStatement)
{
    // As the catalogue hands them over: a name the engine reaches only
    // quoted keeps its quotes; the others are stored that way.
    const QStringList names = {QStringLiteral("\"MyTable\""), QStringLiteral("a b"), QStringLiteral("x;drop table ss_user"),
                               QStringLiteral("1st"), QStringLiteral("名称")};
    for (const QString &name : names) {
        // Each name is tried as a table name, a column name and an index name.
        DatabaseStructure asTable{{CatalogueTable{name, {column(QStringLiteral("n"), ColumnType::Int)}, {}, {}, {}}}, {}};
        DatabaseStructure asColumn{{CatalogueTable{QStringLiteral("t"), {column(name, ColumnType::Int)}, {}, {}, {}}}, {}};
        DatabaseStructure asIndex{
            {CatalogueTable{
                QStringLiteral("t"), {column(QStringLiteral("n"), ColumnType::Int)}, {}, {}, {{name, {QStringLiteral("n")}, false}}}},
            {}};
        const DatabaseStructure plainTable{
            {CatalogueTable{QStringLiteral("t"), {column(QStringLiteral("n"), ColumnType::Int)}, {}, {}, {}}}, {}};
        // For the index case the destination already has the plain table t, so only the index
        // differs; in the other cases the destination is empty.
        for (const auto &[source, destination] :
             {std::pair{asTable, DatabaseStructure{}}, std::pair{asColumn, DatabaseStructure{}}, std::pair{asIndex, plainTable}}) {
            EmptyTables probe;
            const dbsync::SyncPlan plan = dbsync::planStructureSync(source, destination, Dialect::Firebird, probe);
            // The difference must be reported as left over, and no statement may contain the name.
            EXPECT_TRUE(plan.leavesDifferences()) << name.toStdString();
            for (const dbsync::SyncStep &step : plan.steps)
                EXPECT_FALSE(step.statements.join(QLatin1Char(' ')).contains(name)) << name.toStdString();
        }
    }
}

} // namespace
