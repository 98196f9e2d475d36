#include "database/schema.h"

// The DDL of the three engines, from the one description. Firebird takes the
// types of the synchronisation tool's mapping; on SQL Server long text is
// ntext, so that Chinese text survives whatever the database's collation;
// PostgreSQL keeps all text in the database's (UTF-8) encoding.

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
    // Per type: Firebird, SQL Server, PostgreSQL; "%1" is the length.
    static const char *const names[][3] = {
        /* Int      */ {"INTEGER", "int", "integer"},
        /* Float    */ {"DOUBLE PRECISION", "float", "double precision"},
        /* NVarChar */ {"VARCHAR(%1)", "nvarchar(%1)", "varchar(%1)"},
        /* DateTime */ {"TIMESTAMP", "datetime", "timestamp"},
        /* Image    */ {"BLOB SUB_TYPE 0", "image", "bytea"},
        /* Text     */ {"BLOB SUB_TYPE 1", "ntext", "text"},
    };
    static_assert(int(ColumnType::Text) == 5 && int(Dialect::PostgreSql) == 2, "the table follows both enums");
    const QString name = QLatin1String(names[int(column.type)][int(dialect)]);
    return column.type == ColumnType::NVarChar ? name.arg(column.length) : name;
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

QString createScript(const QStringList &statements, Dialect dialect)
{
    QString script;
    for (const QString &statement : statements) {
        if (dialect == Dialect::Firebird && statement.startsWith(QLatin1String("CREATE PROCEDURE")))
            script += QStringLiteral("SET TERM ^ ;\n") + statement + QStringLiteral("^\nSET TERM ; ^\n\n"); // its body holds ";"
        else
            script += statement + (dialect == Dialect::SqlServer ? QStringLiteral("\nGO\n\n") : QStringLiteral(";\n\n"));
    }
    return script;
}

} // namespace kt::schema
