#pragma once

// The catalogue of each engine: its catalogue queries and how its type
// names map onto the six column types of the system.

#include "client/dbsync/catalogue.h"

namespace kt::dbsync {

// RDB$RELATIONS, RDB$RELATION_FIELDS, RDB$FIELDS, RDB$INDICES,
// RDB$INDEX_SEGMENTS, RDB$RELATION_CONSTRAINTS.
class FirebirdCatalogue : public Catalogue {
public:
    using Catalogue::Catalogue;
    schema::Dialect dialect() const override { return schema::Dialect::Firebird; }

protected:
    QString columnsQuery() const override;
    QString primaryKeysQuery() const override;
    QString indexesQuery() const override;
    QString viewsQuery() const override;
    QString firstRowQuery(const QString &table, const QString &condition) const override;
    MappedType mapType(const RawType &raw) const override;
    bool foldsUnquoted(const QString &storedName) const override { return storedName == storedName.toUpper(); }
};

// pg_catalog, in the connection's current schema.
class PostgreSqlCatalogue : public Catalogue {
public:
    using Catalogue::Catalogue;
    schema::Dialect dialect() const override { return schema::Dialect::PostgreSql; }

protected:
    QString columnsQuery() const override;
    QString primaryKeysQuery() const override;
    QString indexesQuery() const override;
    QString viewsQuery() const override;
    QString firstRowQuery(const QString &table, const QString &condition) const override;
    MappedType mapType(const RawType &raw) const override;
    bool foldsUnquoted(const QString &storedName) const override { return storedName == storedName.toLower(); }
};

// sys.tables, sys.views, sys.columns, sys.types, sys.indexes,
// sys.index_columns, sys.sql_modules, in the user's default schema.
class SqlServerCatalogue : public Catalogue {
public:
    using Catalogue::Catalogue;
    schema::Dialect dialect() const override { return schema::Dialect::SqlServer; }

protected:
    QString columnsQuery() const override;
    QString primaryKeysQuery() const override;
    QString indexesQuery() const override;
    QString viewsQuery() const override;
    QString firstRowQuery(const QString &table, const QString &condition) const override;
    MappedType mapType(const RawType &raw) const override;
    // The system's databases use a case-insensitive collation.
    bool foldsUnquoted(const QString &) const override { return true; }
};

} // namespace kt::dbsync
