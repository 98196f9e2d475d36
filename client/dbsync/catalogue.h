#pragma once

// What a database holds, read from the engine's own catalogue through a
// data-access back-end, in one form for every engine: tables with their
// columns, primary keys and indexes, and views.
//
//   std::unique_ptr<Catalogue> c = Catalogue::forDataAccess(da);
//   DatabaseStructure s = c->read();           // throws CatalogueError
//   bool data = c->hasRows(u"dd_unit", u"unit_name is not null");
//
// Names come back in lower case when the engine reaches them unquoted
// (Firebird folds to upper case, PostgreSQL to lower case, SQL Server
// ignores case). A name it would reach only quoted keeps its letters inside
// double quotes, so that it never passes the identifier check of the DDL.

#include "database/schema.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <stdexcept>

namespace kt::data {
class TDA;
}

namespace kt::dbsync {

class CatalogueError : public std::runtime_error {
public:
    explicit CatalogueError(const QString &message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

struct CatalogueColumn {
    QString name;
    std::optional<schema::ColumnType> type; // empty: a type outside the six of the system
    QString typeName;                       // as the engine names it, for the report
    int length = 0;                         // characters; NVarChar only
    bool nullable = true;
};

struct CatalogueIndex {
    QString name;
    QStringList columns;
    bool unique = false;
};

struct CatalogueTable {
    QString name;
    QList<CatalogueColumn> columns;
    QString primaryKeyName; // empty: no primary key
    QStringList primaryKey;
    QList<CatalogueIndex> indexes; // those that back no constraint

    const CatalogueColumn *column(QStringView name) const;
    const CatalogueIndex *index(QStringView name) const;
};

struct CatalogueView {
    QString name;
    QStringList columns;
    QString definition; // the text the view was created with; empty where the engine keeps no such text
};

struct DatabaseStructure {
    QList<CatalogueTable> tables;
    QList<CatalogueView> views;

    const CatalogueTable *table(QStringView name) const;
    const CatalogueView *view(QStringView name) const;
};

// Whether a table holds rows; the planner asks it before it changes or drops
// anything that might hold data.
class DataProbe {
public:
    virtual ~DataProbe() = default;
    // condition: a plain SQL condition on the table's columns, or empty.
    virtual bool hasRows(const QString &table, const QString &condition = {}) = 0;
};

class Catalogue : public DataProbe {
public:
    // The catalogue of the database behind the back-end, chosen by its SQL
    // dialect (so an application server answers for the engine behind it).
    // Throws CatalogueError for a dialect it does not know.
    static std::unique_ptr<Catalogue> forDataAccess(data::TDA &da);

    explicit Catalogue(data::TDA &da)
        : m_da(da)
    {}

    virtual schema::Dialect dialect() const = 0;
    DatabaseStructure read();
    bool hasRows(const QString &table, const QString &condition = {}) override;

protected:
    // Each query answers with its columns in the order the comment gives; the
    // names of its columns do not matter.
    // table, column, is_view (0/1), type code, sub-type or length, nullable (0/1); in column order
    virtual QString columnsQuery() const = 0;
    // table, constraint, column; in key order
    virtual QString primaryKeysQuery() const = 0;
    // table, index, column, unique (0/1); in column order
    virtual QString indexesQuery() const = 0;
    // view, definition
    virtual QString viewsQuery() const = 0;
    // "select <the first row> from table [where condition]" in the engine's words
    virtual QString firstRowQuery(const QString &table, const QString &condition) const = 0;

    struct RawType {
        QString code;   // the engine's type name or number, as text
        QString detail; // sub-type or declared length, as text
    };
    struct MappedType {
        std::optional<schema::ColumnType> type;
        QString typeName;
        int length = 0;
    };
    virtual MappedType mapType(const RawType &raw) const = 0;
    // Whether the engine reaches this stored name without quotes.
    virtual bool foldsUnquoted(const QString &storedName) const = 0;

private:
    struct Rows;
    Rows query(const QString &sql) const;
    QString nameOf(const QString &stored) const;

    data::TDA &m_da;
};

} // namespace kt::dbsync
