#pragma once

// The system database, described once as data.
//
// The description lives in database/schema/*.schema (one file per area) and is
// compiled into this library, so programs need no source tree to read it.
//
//   const Schema &s = Schema::system();          // the embedded description
//   const Table *t = s.table(u"SS_USER");        // look-up ignores letter case
//   QStringList ddl = s.createStatements(Dialect::Firebird);
//   QString script = createScript(s.createStatements(Dialect::PostgreSql), Dialect::PostgreSql);
//   QStringList rows = starterStatements();      // database/starter.h
//
// createStatements returns one statement per entry, without terminators:
// every CREATE TABLE (primary key as constraint "PK_" + table), then every
// CREATE INDEX, then every CREATE VIEW. Run them in that order on an empty
// database (Firebird: commit after the DDL before inserting rows).
// PostgreSQL takes the names unquoted and folds them to lower case, as the
// metadata spells them.
//
// Schema::parse reads a description from text; it throws SchemaError naming
// "file:line" when the text is malformed or inconsistent.

#include <QList>
#include <QString>
#include <QStringList>
#include <stdexcept>

namespace kt::schema {

// The six column types the system database uses; names as in the description.
enum class ColumnType { Int, Float, NVarChar, DateTime, Image, Text };

enum class Dialect { Firebird, SqlServer, PostgreSql };

// Single: one company per database. Enterprises: one database serves several
// enterprises; every table with enterprise_number holds rows of one
// enterprise each, so that column is NOT NULL and leads the table's primary
// key (two enterprises may use the same numbers), and a sign-in name
// (ss_user.user_name) is unique across the database.
enum class Tenancy { Single, Enterprises };

// The column that binds a row to its enterprise.
inline constexpr char16_t kEnterpriseColumn[] = u"enterprise_number";

// Firebird limits identifiers to 31 bytes; every name of the description keeps to it.
inline constexpr int kMaxIdentifierBytes = 31;

class SchemaError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Column {
    QString name;
    ColumnType type = ColumnType::Int;
    int length = 0;        // characters; NVarChar only
    bool notNull = false;  // true for primary-key columns
    QString comment;
};

struct Index {
    QString name;
    QStringList columns;
};

struct Table {
    QString name;
    QString area;          // the description file it comes from: "fm", "ss", …
    QString comment;       // what the table holds
    QList<Column> columns;
    QStringList primaryKey; // empty: no primary key
    QList<Index> indexes;

    const Column *column(QStringView columnName) const; // ignores letter case
    QString primaryKeyName() const;                      // "PK_" + name
};

struct View {
    QString name;
    QString comment;
    QString firebirdSelect;
    QString sqlServerSelect;
    QString postgreSqlSelect; // empty: the Firebird text, which PostgreSQL reads as it is

    const QString &select(Dialect dialect) const;
};

struct SourceText {
    QString fileName;
    QString text;
};

class Schema {
public:
    // The embedded description of the system database (parsed once).
    static const Schema &system();
    static Schema parse(const QList<SourceText> &sources);

    const QList<Table> &tables() const { return m_tables; }
    const QList<View> &views() const { return m_views; }
    const Table *table(QStringView name) const; // ignores letter case
    const View *view(QStringView name) const;   // ignores letter case

    QStringList createStatements(Dialect dialect, Tenancy tenancy = Tenancy::Single) const;
    // "fn_" + table for every table with an enterprise_number column: its rows
    // of one enterprise, for a database that serves several enterprises. Run
    // after createStatements.
    QStringList tableFunctionStatements(Dialect dialect) const;
    // The tables with an enterprise_number column.
    QList<const Table *> enterpriseTables() const;
    // Sets (enterprise > 0) or drops (0) a default enterprise number on every
    // table with the column: a new database's first company is loaded into
    // enterprise 1 this way. Firebird and PostgreSQL spell it alike.
    QStringList enterpriseDefaultStatements(int enterprise) const;

private:
    friend class SchemaParser;
    QList<Table> m_tables;
    QList<View> m_views;
};

// "INT", "FLOAT", "NVARCHAR", "DATETIME", "IMAGE", "TEXT".
QString typeName(ColumnType type);
// The column's type as the engine spells it, e.g. "VARCHAR(50)", "nvarchar(50)" or "varchar(50)".
QString columnTypeSql(const Column &column, Dialect dialect);

// The statements as one script for the engine's command-line tool: each ends
// in ";" (Firebird's isql, psql) or is followed by a "GO" line (sqlcmd, where
// CREATE VIEW must open its batch).
QString createScript(const QStringList &statements, Dialect dialect);

} // namespace kt::schema
