/*
 * Builds DDL statement text for one engine dialect by plain string assembly. Table, column, index
 * and constraint names go in unquoted, so every name must first pass isPlainIdentifier. typeSql
 * hands the column's type to schema::columnTypeSql. columnDefinition adds nullability on top of it
 * and is shared by createTable, addColumn and the SQL Server forms of changeLength and
 * setNullable. Each method returns a single statement and runs nothing.
 */
#include "client/dbsync/ddlwriter.h"

#include <QRegularExpression>

namespace kt::dbsync {

using schema::Dialect;

bool isPlainIdentifier(const QString &name)
{
    // Compiled once and anchored at both ends. So "dd_unit" and "_x1" pass, while "1abc", an empty
    // name and a quoted name such as "\"Mixed\"" fail.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return plain.match(name).hasMatch();
}

QString DdlWriter::typeSql(const CatalogueColumn &column) const
{
    schema::Column c;
    c.name = column.name;
    // A column whose engine type has no mapping is written as Int.
    c.type = column.type.value_or(schema::ColumnType::Int);
    c.length = column.length;
    return schema::columnTypeSql(c, m_dialect);
}

QString DdlWriter::columnDefinition(const CatalogueColumn &column) const
{
    // SQL Server's default nullability is a session setting: always say it.
    if (!column.nullable)
        return typeSql(column) + QStringLiteral(" NOT NULL");
    // On Firebird and PostgreSQL a nullable column gets no clause at all. Example: a nullable
    // NVarChar on SQL Server ends in " NULL", on the other two it is the bare type.
    return m_dialect == Dialect::SqlServer ? typeSql(column) + QStringLiteral(" NULL") : typeSql(column);
}

// The constraint name comes from the caller, not from table.primaryKeyName. A table with no key
// columns gets no constraint line, whatever name is passed.
QString DdlWriter::createTable(const CatalogueTable &table, const QString &primaryKeyName) const
{
    QStringList parts;
    for (const CatalogueColumn &column : table.columns)
        parts << QStringLiteral("  ") + column.name + QLatin1Char(' ') + columnDefinition(column);
    if (!table.primaryKey.isEmpty())
        parts << QStringLiteral("  CONSTRAINT %1 PRIMARY KEY (%2)").arg(primaryKeyName, table.primaryKey.join(QStringLiteral(", ")));
    // Example: columns a and b keyed on a give "CREATE TABLE t (\n  a <def>,\n  b <def>,\n
    // CONSTRAINT pk PRIMARY KEY (a)\n)".
    return QStringLiteral("CREATE TABLE %1 (\n%2\n)").arg(table.name, parts.join(QStringLiteral(",\n")));
}

QString DdlWriter::addColumn(const QString &table, const CatalogueColumn &column) const
{
    return QStringLiteral("ALTER TABLE %1 ADD %2 %3").arg(table, column.name, columnDefinition(column));
}

QString DdlWriter::dropColumn(const QString &table, const QString &column) const
{
    // Firebird's syntax leaves out the COLUMN keyword.
    return m_dialect == Dialect::Firebird ? QStringLiteral("ALTER TABLE %1 DROP %2").arg(table, column)
                                          : QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(table, column);
}

QString DdlWriter::changeLength(const QString &table, const CatalogueColumn &column) const
{
    switch (m_dialect) {
    // Firebird and PostgreSQL change only the type, so the column keeps its nullability.
    case Dialect::Firebird: return QStringLiteral("ALTER TABLE %1 ALTER %2 TYPE %3").arg(table, column.name, typeSql(column));
    case Dialect::PostgreSql: return QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 TYPE %3").arg(table, column.name, typeSql(column));
    case Dialect::SqlServer: break;
    }
    // On SQL Server, ALTER COLUMN restates the whole definition, so nullability is written out
    // again through columnDefinition.
    return QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 %3").arg(table, column.name, columnDefinition(column));
}

QString DdlWriter::setNullable(const QString &table, const CatalogueColumn &column) const
{
    if (m_dialect == Dialect::SqlServer)
        return QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 %3").arg(table, column.name, columnDefinition(column));
    // The target is the column's nullability. For example, a nullable column on PostgreSQL gives
    // "ALTER TABLE t ALTER COLUMN c DROP NOT NULL".
    const QString change = column.nullable ? QStringLiteral("DROP NOT NULL") : QStringLiteral("SET NOT NULL");
    return m_dialect == Dialect::Firebird ? QStringLiteral("ALTER TABLE %1 ALTER %2 %3").arg(table, column.name, change)
                                          : QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 %3").arg(table, column.name, change);
}

QString DdlWriter::dropConstraint(const QString &table, const QString &constraint) const
{
    return QStringLiteral("ALTER TABLE %1 DROP CONSTRAINT %2").arg(table, constraint);
}

QString DdlWriter::addPrimaryKey(const QString &table, const QString &constraint, const QStringList &columns) const
{
    return QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT %2 PRIMARY KEY (%3)").arg(table, constraint, columns.join(QStringLiteral(", ")));
}

QString DdlWriter::createIndex(const QString &table, const CatalogueIndex &index) const
{
    // Example: a unique index ix on columns a and b of t gives "CREATE UNIQUE INDEX ix ON t (a,
    // b)"; a non-unique one has nothing between CREATE and INDEX.
    return QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
        .arg(index.unique ? QStringLiteral("UNIQUE ") : QString(), index.name, table, index.columns.join(QStringLiteral(", ")));
}

QString DdlWriter::dropIndex(const QString &table, const QString &index) const
{
    // Index names belong to the table on SQL Server, to the database elsewhere.
    return m_dialect == Dialect::SqlServer ? QStringLiteral("DROP INDEX %1.%2").arg(table, index)
                                           : QStringLiteral("DROP INDEX %1").arg(index);
}

QString DdlWriter::dropTable(const QString &table) const
{
    return QStringLiteral("DROP TABLE %1").arg(table);
}

QString DdlWriter::createView(const QString &name, const QString &select) const
{
    // The select is placed after a line break exactly as given.
    return QStringLiteral("CREATE VIEW %1 AS\n%2").arg(name, select);
}

QString DdlWriter::dropView(const QString &name) const
{
    return QStringLiteral("DROP VIEW %1").arg(name);
}

} // namespace kt::dbsync
