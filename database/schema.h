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

    QStringList createStatements(Dialect dialect) const;
    // "fn_" + table for every table with an enterprise_number column: its rows
    // of one enterprise, for a database that serves several enterprises. Run
    // after createStatements.
    QStringList tableFunctionStatements(Dialect dialect) const;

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
