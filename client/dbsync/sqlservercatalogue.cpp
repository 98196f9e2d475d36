/*
 * Supplies the SQL Server catalogue queries and type mapping of SqlServerCatalogue, limited
 * through schema_id() to user objects of the connection's default schema. The column, key and
 * index queries return the table name first and list columns in their defined order.
 */
#include "client/dbsync/enginecatalogues.h"

namespace kt::dbsync {

QString SqlServerCatalogue::columnsQuery() const
{
    // max_length counts bytes: two per character of an nvarchar, -1 for (max).
    return QStringLiteral("select o.name, c.name, o.is_view, t.name, c.max_length, cast(c.is_nullable as int)"
                          " from (select object_id, name, schema_id, 0 as is_view from sys.tables where is_ms_shipped = 0"
                          "       union all select object_id, name, schema_id, 1 from sys.views where is_ms_shipped = 0) as o"
                          " join sys.columns c on c.object_id = o.object_id"
                          " join sys.types t on t.user_type_id = c.user_type_id"
                          " where o.schema_id = schema_id() and o.name <> 'dtproperties'"
                          " order by o.name, c.column_id");
}

QString SqlServerCatalogue::primaryKeysQuery() const
{
    // key_ordinal keeps the key's column order.
    return QStringLiteral("select t.name, i.name, c.name"
                          " from sys.indexes i"
                          " join sys.tables t on t.object_id = i.object_id"
                          " join sys.index_columns ic on ic.object_id = i.object_id and ic.index_id = i.index_id"
                          " join sys.columns c on c.object_id = ic.object_id and c.column_id = ic.column_id"
                          " where i.is_primary_key = 1 and t.schema_id = schema_id()"
                          " order by t.name, ic.key_ordinal");
}

QString SqlServerCatalogue::indexesQuery() const
{
    // Keeps only clustered and nonclustered indexes that are neither primary keys nor unique
    // constraints and have no filter, listing their key columns without the included ones.
    return QStringLiteral("select t.name, i.name, c.name, cast(i.is_unique as int)"
                          " from sys.indexes i"
                          " join sys.tables t on t.object_id = i.object_id"
                          " join sys.index_columns ic on ic.object_id = i.object_id and ic.index_id = i.index_id"
                          " join sys.columns c on c.object_id = ic.object_id and c.column_id = ic.column_id"
                          " where i.is_primary_key = 0 and i.is_unique_constraint = 0 and i.type in (1, 2)"
                          " and ic.is_included_column = 0 and i.has_filter = 0 and t.is_ms_shipped = 0 and t.schema_id = schema_id()"
                          " order by t.name, i.name, ic.key_ordinal");
}

QString SqlServerCatalogue::viewsQuery() const
{
    // The view's text comes from sql_modules, so a definition is returned for each view.
    return QStringLiteral("select v.name, m.definition from sys.views v"
                          " join sys.sql_modules m on m.object_id = v.object_id"
                          " where v.is_ms_shipped = 0 and v.schema_id = schema_id()");
}

QString SqlServerCatalogue::firstRowQuery(const QString &table, const QString &condition) const
{
    // table and condition are inserted as given, and top 1 stops at the first match.
    return QStringLiteral("select top 1 1 from ") + table + (condition.isEmpty() ? QString() : QStringLiteral(" where ") + condition);
}

Catalogue::MappedType SqlServerCatalogue::mapType(const RawType &raw) const
{
    using schema::ColumnType;
    // Type names are compared in lower case.
    const QString code = raw.code.toLower();
    if (code == QLatin1String("int"))
        return {ColumnType::Int, QStringLiteral("int")};
    if (code == QLatin1String("float"))
        return {ColumnType::Float, QStringLiteral("float")};
    // max_length is halved: 100 bytes give nvarchar(50) with length 50. nvarchar(max) has -1,
    // fails the test and ends at the last return.
    if (code == QLatin1String("nvarchar") && raw.detail.toInt() > 0)
        return {ColumnType::NVarChar, QStringLiteral("nvarchar(%1)").arg(raw.detail.toInt() / 2), raw.detail.toInt() / 2};
    if (code == QLatin1String("datetime"))
        return {ColumnType::DateTime, QStringLiteral("datetime")};
    if (code == QLatin1String("image"))
        return {ColumnType::Image, QStringLiteral("image")};
    // Long text is text in old databases and ntext in new ones: the same column.
    if (code == QLatin1String("text") || code == QLatin1String("ntext"))
        return {ColumnType::Text, code};
    // Unknown types keep their lowercased name with no ColumnType, and nvarchar(max) is written
    // out in full.
    return {std::nullopt, code == QLatin1String("nvarchar") ? QStringLiteral("nvarchar(max)") : code};
}

} // namespace kt::dbsync
