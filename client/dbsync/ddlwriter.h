#pragma once

// The DDL statements of the structure synchronisation, in the words of the
// destination's engine. Names must have passed isPlainIdentifier: they go
// into the text unquoted.

#include "client/dbsync/catalogue.h"

namespace kt::dbsync {

// A name that can stand unquoted in DDL: ^[A-Za-z_][A-Za-z0-9_]*$.
bool isPlainIdentifier(const QString &name);

class DdlWriter {
public:
    explicit DdlWriter(schema::Dialect dialect)
        : m_dialect(dialect)
    {}
    schema::Dialect dialect() const { return m_dialect; }

    // The column's type and nullability as they follow its name.
    QString columnDefinition(const CatalogueColumn &column) const;
    QString createTable(const CatalogueTable &table, const QString &primaryKeyName) const;
    QString addColumn(const QString &table, const CatalogueColumn &column) const;
    QString dropColumn(const QString &table, const QString &column) const;
    // A wider NVARCHAR, keeping the column's nullability.
    QString changeLength(const QString &table, const CatalogueColumn &column) const;
    QString setNullable(const QString &table, const CatalogueColumn &column) const;
    QString dropConstraint(const QString &table, const QString &constraint) const;
    QString addPrimaryKey(const QString &table, const QString &constraint, const QStringList &columns) const;
    QString createIndex(const QString &table, const CatalogueIndex &index) const;
    QString dropIndex(const QString &table, const QString &index) const;
    QString dropTable(const QString &table) const;
    QString createView(const QString &name, const QString &select) const;
    QString dropView(const QString &name) const;

private:
    QString typeSql(const CatalogueColumn &column) const;
    schema::Dialect m_dialect;
};

} // namespace kt::dbsync
