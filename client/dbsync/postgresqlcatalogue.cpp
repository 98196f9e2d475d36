/*
 * Supplies the PostgreSQL catalogue queries and type mapping of PostgreSqlCatalogue. Each relation
 * query joins kOwnRelations, which limits it to the connection's current schema. Every query
 * returns the relation name first. The column, key and index queries list columns in their table's
 * or index's order.
 */
#include "client/dbsync/enginecatalogues.h"

namespace kt::dbsync {

namespace {

// The relations of the connection's own schema.
const char *const kOwnRelations = " join pg_catalog.pg_namespace n on n.oid = c.relnamespace and n.nspname = current_schema()";

} // namespace

// Returns per column: relation, column, 1 for a view, type name, length, and 1 when nullable.
// relkind r, p and v select ordinary tables, partitioned tables and views, and attnum > 0 drops
// system columns. A varchar(50) has atttypmod 54 and gives 50, while types without a modifier give
// 0.
QString PostgreSqlCatalogue::columnsQuery() const
{
    // atttypmod of a varchar is its length plus the four bytes of its header.
    return QStringLiteral("select c.relname::text, a.attname::text,"
                          " case when c.relkind = 'v' then 1 else 0 end,"
                          " t.typname::text,"
                          " case when a.atttypmod > 4 then a.atttypmod - 4 else 0 end,"
                          " case when a.attnotnull then 0 else 1 end"
                          " from pg_catalog.pg_class c")
           + QLatin1String(kOwnRelations)
           + QStringLiteral(" join pg_catalog.pg_attribute a on a.attrelid = c.oid and a.attnum > 0 and not a.attisdropped"
                            " join pg_catalog.pg_type t on t.oid = a.atttypid"
                            " where c.relkind in ('r', 'p', 'v')"
                            " order by c.relname, a.attnum");
}

QString PostgreSqlCatalogue::primaryKeysQuery() const
{
    // unnest with ordinality keeps each key column's place in the constraint, which the order by
    // then uses.
    return QStringLiteral("select c.relname::text, k.conname::text, a.attname::text"
                          " from pg_catalog.pg_constraint k"
                          " join pg_catalog.pg_class c on c.oid = k.conrelid")
           + QLatin1String(kOwnRelations)
           + QStringLiteral(" cross join lateral unnest(k.conkey) with ordinality as p(attnum, position)"
                            " join pg_catalog.pg_attribute a on a.attrelid = c.oid and a.attnum = p.attnum"
                            " where k.contype = 'p'"
                            " order by c.relname, p.position");
}

QString PostgreSqlCatalogue::indexesQuery() const
{
    // Key columns only; indexes on expressions or with a predicate, and
    // those behind constraints, are left out.
    return QStringLiteral("select c.relname::text, i.relname::text, a.attname::text, case when x.indisunique then 1 else 0 end"
                          " from pg_catalog.pg_index x"
                          " join pg_catalog.pg_class i on i.oid = x.indexrelid"
                          " join pg_catalog.pg_class c on c.oid = x.indrelid")
           + QLatin1String(kOwnRelations)
           + QStringLiteral(" cross join lateral unnest(x.indkey::int2[]) with ordinality as p(attnum, position)"
                            " join pg_catalog.pg_attribute a on a.attrelid = c.oid and a.attnum = p.attnum"
                            " where x.indexprs is null and x.indpred is null and p.position <= x.indnkeyatts"
                            " and not exists (select 1 from pg_catalog.pg_constraint k where k.conindid = x.indexrelid)"
                            " order by c.relname, i.relname, p.position");
}

QString PostgreSqlCatalogue::viewsQuery() const
{
    // PostgreSQL keeps a view as a parse tree, not as the text it was made
    // from: no definition to compare.
    return QStringLiteral("select c.relname::text, null from pg_catalog.pg_class c") + QLatin1String(kOwnRelations)
           + QStringLiteral(" where c.relkind = 'v'");
}

QString PostgreSqlCatalogue::firstRowQuery(const QString &table, const QString &condition) const
{
    // table and condition are inserted as given, and limit 1 stops at the first match.
    return QStringLiteral("select 1 from ") + table + (condition.isEmpty() ? QString() : QStringLiteral(" where ") + condition)
           + QStringLiteral(" limit 1");
}

Catalogue::MappedType PostgreSqlCatalogue::mapType(const RawType &raw) const
{
    using schema::ColumnType;
    // Type names compare exactly as the catalogue gives them.
    if (raw.code == QLatin1String("int4"))
        return {ColumnType::Int, QStringLiteral("integer")};
    if (raw.code == QLatin1String("float8"))
        return {ColumnType::Float, QStringLiteral("double precision")};
    // A varchar without a length has detail 0 and falls through. Code 'varchar' with detail '50'
    // gives varchar(50) and length 50.
    if (raw.code == QLatin1String("varchar") && raw.detail.toInt() > 0)
        return {ColumnType::NVarChar, QStringLiteral("varchar(%1)").arg(raw.detail), raw.detail.toInt()};
    if (raw.code == QLatin1String("timestamp"))
        return {ColumnType::DateTime, QStringLiteral("timestamp")};
    if (raw.code == QLatin1String("bytea"))
        return {ColumnType::Image, QStringLiteral("bytea")};
    if (raw.code == QLatin1String("text"))
        return {ColumnType::Text, QStringLiteral("text")};
    // Any other type keeps its catalogue name with no ColumnType.
    return {std::nullopt, raw.code};
}

} // namespace kt::dbsync
