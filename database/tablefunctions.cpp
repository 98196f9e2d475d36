#include "database/schema.h"

// The enterprise's own rows of every table that carries enterprise_number,
// as a table function "fn_" + table taking the enterprise number, so that a
// database serving several enterprises hands each only its rows (the client
// rewrites "from table" into "from fn_table(n)" in that mode). Firebird has
// them as selectable procedures, PostgreSQL as set-returning SQL functions,
// SQL Server as inline table-valued functions.

namespace kt::schema {

namespace {

const QString kTenantColumn = QString::fromUtf16(kEnterpriseColumn);

QString firebirdProcedure(const Table &table)
{
    QStringList outputs, names, targets;
    for (const Column &column : table.columns) {
        outputs << QStringLiteral("  %1 %2").arg(column.name, columnTypeSql(column, Dialect::Firebird));
        names << column.name;
        targets << QLatin1Char(':') + column.name;
    }
    return QStringLiteral("CREATE PROCEDURE fn_%1 (enterprise INTEGER)\nRETURNS (\n%2\n)\nAS\nBEGIN\n"
                          "  FOR SELECT %3 FROM %1 WHERE %4 = :enterprise\n  INTO %5\n  DO SUSPEND;\nEND")
        .arg(table.name, outputs.join(QStringLiteral(",\n")), names.join(QStringLiteral(", ")), kTenantColumn,
             targets.join(QStringLiteral(", ")));
}

QString tableFunction(const Table &table, Dialect dialect)
{
    switch (dialect) {
    case Dialect::Firebird: return firebirdProcedure(table);
    case Dialect::PostgreSql:
        return QStringLiteral("CREATE FUNCTION fn_%1(enterprise integer) RETURNS SETOF %1 LANGUAGE sql STABLE AS\n"
                              "'SELECT * FROM %1 WHERE %2 = enterprise'")
            .arg(table.name, kTenantColumn);
    case Dialect::SqlServer:
        return QStringLiteral("CREATE FUNCTION fn_%1(@enterprise int) RETURNS TABLE AS\nRETURN (SELECT * FROM dbo.%1 WHERE %2 = @enterprise)")
            .arg(table.name, kTenantColumn);
    }
    return {};
}

} // namespace

QStringList Schema::tableFunctionStatements(Dialect dialect) const
{
    QStringList statements;
    for (const Table *table : enterpriseTables())
        statements << tableFunction(*table, dialect);
    return statements;
}

} // namespace kt::schema
