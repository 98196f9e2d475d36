#include "database/schema.h"

// The DDL of the three engines, from the one description. Firebird takes the
// types of the synchronisation tool's mapping; on SQL Server long text is
// ntext, so that Chinese text survives whatever the database's collation;
// PostgreSQL keeps all text in the database's (UTF-8) encoding.

namespace kt::schema {

namespace {

bool isEnterpriseColumn(const Column &column)
{
    return column.name.compare(QStringView(kEnterpriseColumn), Qt::CaseInsensitive) == 0;
}

QString columnDefinition(const Column &column, Dialect dialect, Tenancy tenancy)
{
    QString sql = QStringLiteral("  ") + column.name + QLatin1Char(' ') + columnTypeSql(column, dialect);
    if (column.notNull || (tenancy == Tenancy::Enterprises && isEnterpriseColumn(column)))
        sql += QStringLiteral(" NOT NULL");
    else if (dialect == Dialect::SqlServer)
        sql += QStringLiteral(" NULL"); // the session default need not be nullable
    return sql;
}

QString createTable(const Table &table, Dialect dialect, Tenancy tenancy)
{
    QStringList parts;
    for (const Column &column : table.columns)
        parts << columnDefinition(column, dialect, tenancy);
    if (!table.primaryKey.isEmpty()) {
        QStringList key = table.primaryKey;
        // Each enterprise numbers its own rows: the key is unique per enterprise.
        if (tenancy == Tenancy::Enterprises && table.column(kEnterpriseColumn))
            key.prepend(QString::fromUtf16(kEnterpriseColumn));
        parts << QStringLiteral("  CONSTRAINT %1 PRIMARY KEY (%2)").arg(table.primaryKeyName(), key.join(QStringLiteral(", ")));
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

QStringList Schema::createStatements(Dialect dialect, Tenancy tenancy) const
{
    QStringList statements;
    for (const Table &table : m_tables)
        statements << createTable(table, dialect, tenancy);
    for (const Table &table : m_tables) {
        for (const Index &index : table.indexes) {
            statements << QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
                              .arg(index.name, table.name, index.columns.join(QStringLiteral(", ")));
        }
    }
    // Users sign in with their e-mail alone, whatever their enterprise.
    if (tenancy == Tenancy::Enterprises && table(u"ss_user"))
        statements << QStringLiteral("CREATE UNIQUE INDEX UX_ss_user_name ON ss_user (user_name)");
    for (const View &view : m_views)
        statements << QStringLiteral("CREATE VIEW %1 AS\n%2").arg(view.name, view.select(dialect));
    return statements;
}

QList<const Table *> Schema::enterpriseTables() const
{
    QList<const Table *> tables;
    for (const Table &table : m_tables)
        if (table.column(kEnterpriseColumn))
            tables << &table;
    return tables;
}

QStringList Schema::enterpriseDefaultStatements(int enterprise) const
{
    QStringList statements;
    for (const Table *table : enterpriseTables()) {
        statements << (enterprise > 0 ? QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 SET DEFAULT %3").arg(table->name, QString::fromUtf16(kEnterpriseColumn)).arg(enterprise)
                                      : QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 DROP DEFAULT").arg(table->name, QString::fromUtf16(kEnterpriseColumn)));
    }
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
