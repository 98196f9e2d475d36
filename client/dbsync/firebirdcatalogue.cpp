/*
 * Holds Firebird's catalogue queries over its RDB$ system tables and the mapping of its numeric
 * field-type codes onto the system's column types. Each query returns its columns in the order
 * Catalogue::read reads them. The base class trims the padded names Firebird returns and folds or
 * quotes them, so nothing here trims. mapType keeps a readable type name even for types outside
 * the system's six, for the report.
 */
#include "client/dbsync/enginecatalogues.h"

#include <QHash>

namespace kt::dbsync {

namespace {

QString where(const QString &condition)
{
    // An empty condition adds nothing. For example, firstRowQuery("t", "") gives "select first 1 1
    // from t", and "a is null" adds " where a is null".
    return condition.isEmpty() ? QString() : QStringLiteral(" where ") + condition;
}

} // namespace

QString FirebirdCatalogue::columnsQuery() const
{
    // The length of a VARCHAR in characters (RDB$FIELD_LENGTH counts bytes,
    // four per character in a UTF8 database); the sub-type tells the blobs apart.
    return QStringLiteral("select r.RDB$RELATION_NAME, rf.RDB$FIELD_NAME,"
                          " case when r.RDB$VIEW_BLR is null then 0 else 1 end,"
                          " f.RDB$FIELD_TYPE,"
                          " case when f.RDB$FIELD_TYPE = 261 then f.RDB$FIELD_SUB_TYPE else f.RDB$CHARACTER_LENGTH end,"
                          " case when coalesce(rf.RDB$NULL_FLAG, f.RDB$NULL_FLAG, 0) = 1 then 0 else 1 end"
                          " from RDB$RELATIONS r"
                          " join RDB$RELATION_FIELDS rf on rf.RDB$RELATION_NAME = r.RDB$RELATION_NAME"
                          " join RDB$FIELDS f on f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE"
                          " where coalesce(r.RDB$SYSTEM_FLAG, 0) = 0"
                          " order by r.RDB$RELATION_NAME, rf.RDB$FIELD_POSITION");
}

QString FirebirdCatalogue::primaryKeysQuery() const
{
    // Segments are ordered by position, so the key columns come out in key order.
    return QStringLiteral("select rc.RDB$RELATION_NAME, rc.RDB$CONSTRAINT_NAME, s.RDB$FIELD_NAME"
                          " from RDB$RELATION_CONSTRAINTS rc"
                          " join RDB$INDEX_SEGMENTS s on s.RDB$INDEX_NAME = rc.RDB$INDEX_NAME"
                          " where rc.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY'"
                          " order by rc.RDB$RELATION_NAME, s.RDB$FIELD_POSITION");
}

QString FirebirdCatalogue::indexesQuery() const
{
    // Indexes on expressions have no segments and are left out, as are the
    // ones Firebird keeps for keys and constraints.
    return QStringLiteral("select i.RDB$RELATION_NAME, i.RDB$INDEX_NAME, s.RDB$FIELD_NAME, coalesce(i.RDB$UNIQUE_FLAG, 0)"
                          " from RDB$INDICES i"
                          " join RDB$INDEX_SEGMENTS s on s.RDB$INDEX_NAME = i.RDB$INDEX_NAME"
                          " where coalesce(i.RDB$SYSTEM_FLAG, 0) = 0"
                          " and not exists (select 1 from RDB$RELATION_CONSTRAINTS rc where rc.RDB$INDEX_NAME = i.RDB$INDEX_NAME)"
                          " order by i.RDB$RELATION_NAME, i.RDB$INDEX_NAME, s.RDB$FIELD_POSITION");
}

QString FirebirdCatalogue::viewsQuery() const
{
    // RDB$VIEW_SOURCE can be null; the base class then stores an empty definition.
    return QStringLiteral("select RDB$RELATION_NAME, RDB$VIEW_SOURCE from RDB$RELATIONS"
                          " where RDB$VIEW_BLR is not null and coalesce(RDB$SYSTEM_FLAG, 0) = 0");
}

QString FirebirdCatalogue::firstRowQuery(const QString &table, const QString &condition) const
{
    // "first 1" stops the engine after one row, which is all hasRows needs.
    return QStringLiteral("select first 1 1 from ") + table + where(condition);
}

Catalogue::MappedType FirebirdCatalogue::mapType(const RawType &raw) const
{
    using schema::ColumnType;
    // A code that is not a number converts to 0, matches no case and falls through to the lookup
    // below.
    switch (raw.code.toInt()) {
    case 8: return {ColumnType::Int, QStringLiteral("INTEGER")};
    case 27: return {ColumnType::Float, QStringLiteral("DOUBLE PRECISION")};
    case 35: return {ColumnType::DateTime, QStringLiteral("TIMESTAMP")};
    // For VARCHAR the detail column holds the character length, so VARCHAR(40) maps to NVarChar
    // with length 40.
    case 37: return {ColumnType::NVarChar, QStringLiteral("VARCHAR(%1)").arg(raw.detail), raw.detail.toInt()};
    case 261:
        // Only blob sub-types 0 and 1 map to a system type; any other sub-type keeps its name but
        // no type.
        if (raw.detail == QLatin1String("0"))
            return {ColumnType::Image, QStringLiteral("BLOB SUB_TYPE 0")};
        if (raw.detail == QLatin1String("1"))
            return {ColumnType::Text, QStringLiteral("BLOB SUB_TYPE 1")};
        return {std::nullopt, QStringLiteral("BLOB SUB_TYPE ") + raw.detail};
    }
    // Types the engine has but the system does not map. These are reported by name with no type.
    // An unknown code becomes "类型 " followed by the code, for example "类型 99".
    static const QHash<int, QString> others = {
        {7, QStringLiteral("SMALLINT")}, {10, QStringLiteral("FLOAT")},  {12, QStringLiteral("DATE")},    {13, QStringLiteral("TIME")},
        {14, QStringLiteral("CHAR")},    {16, QStringLiteral("BIGINT")}, {23, QStringLiteral("BOOLEAN")},
    };
    return {std::nullopt, others.value(raw.code.toInt(), QStringLiteral("类型 ") + raw.code)};
}

} // namespace kt::dbsync
