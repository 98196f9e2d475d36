#include "database/schema.h"

// The DDL of both engines, from the one description. Firebird takes the types
// of the synchronisation tool's mapping; on SQL Server long text is ntext, so
// that Chinese text survives whatever the database's collation.

namespace kt::schema {

namespace {

QString columnDefinition(const Column &column, Dialect dialect)
{
    QString sql = QStringLiteral("  ") + column.name + QLatin1Char(' ') + columnTypeSql(column, dialect);
    if (column.notNull)
        sql += QStringLiteral(" NOT NULL");
    else if (dialect == Dialect::SqlServer)
        sql += QStringLiteral(" NULL"); // the session default need not be nullable
    return sql;
}

QString createTable(const Table &table, Dialect dialect)
{
    QStringList parts;
    for (const Column &column : table.columns)
        parts << columnDefinition(column, dialect);
    if (!table.primaryKey.isEmpty()) {
        parts << QStringLiteral("  CONSTRAINT %1 PRIMARY KEY (%2)")
                     .arg(table.primaryKeyName(), table.primaryKey.join(QStringLiteral(", ")));
    }
    return QStringLiteral("CREATE TABLE %1 (\n%2\n)").arg(table.name, parts.join(QStringLiteral(",\n")));
}

} // namespace

QString typeName(ColumnType type)
{
    switch (type) {
    case ColumnType::Int: return QStringLiteral("INT");
    case ColumnType::Float: return QStringLiteral("FLOAT");
    case ColumnType::NVarChar: return QStringLiteral("NVARCHAR");
    case ColumnType::DateTime: return QStringLiteral("DATETIME");
    case ColumnType::Image: return QStringLiteral("IMAGE");
    case ColumnType::Text: return QStringLiteral("TEXT");
    }
    return {};
}

QString columnTypeSql(const Column &column, Dialect dialect)
{
    const bool fb = dialect == Dialect::Firebird;
    switch (column.type) {
    case ColumnType::Int: return fb ? QStringLiteral("INTEGER") : QStringLiteral("int");
    case ColumnType::Float: return fb ? QStringLiteral("DOUBLE PRECISION") : QStringLiteral("float");
    case ColumnType::NVarChar:
        return (fb ? QStringLiteral("VARCHAR(%1)") : QStringLiteral("nvarchar(%1)")).arg(column.length);
    case ColumnType::DateTime: return fb ? QStringLiteral("TIMESTAMP") : QStringLiteral("datetime");
    case ColumnType::Image: return fb ? QStringLiteral("BLOB SUB_TYPE 0") : QStringLiteral("image");
    case ColumnType::Text: return fb ? QStringLiteral("BLOB SUB_TYPE 1") : QStringLiteral("ntext");
    }
    return {};
}

QStringList Schema::createStatements(Dialect dialect) const
{
    QStringList statements;
    for (const Table &table : m_tables)
        statements << createTable(table, dialect);
    for (const Table &table : m_tables) {
        for (const Index &index : table.indexes) {
            statements << QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
                              .arg(index.name, table.name, index.columns.join(QStringLiteral(", ")));
        }
    }
    for (const View &view : m_views)
        statements << QStringLiteral("CREATE VIEW %1 AS\n%2").arg(view.name, view.select(dialect));
    return statements;
}

} // namespace kt::schema
