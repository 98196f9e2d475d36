#pragma once

// Reads the text of the description files into a Schema (see schema.h for the
// format's use and database/schema/fm.schema for the format itself).

#include "database/schema.h"

namespace kt::schema {

class SchemaParser {
public:
    Schema parse(const QList<SourceText> &sources);

private:
    // The view-text modes come last, in the order of their opening words.
    enum class Mode { Top, Table, ViewHeader, ViewFirebird, ViewSqlServer, ViewPostgreSql };

    void parseFile(const SourceText &source);
    void parseLine(const QString &line);
    void parseViewText(const QString &line);
    void parseTableLine(const QString &code, const QString &comment);
    void startTable(const QString &name);
    void startView(const QString &name);
    void finishCurrent();
    void finishTable();
    void finishView();
    void addName(const QString &name);
    [[noreturn]] void fail(const QString &message, int line = 0) const;

    Schema m_schema;
    QString m_fileName;
    QString m_area;
    int m_line = 0;
    int m_startLine = 0; // line of the "table" or "view" being read
    Mode m_mode = Mode::Top;
    QStringList m_pendingComment;
    Table m_table;
    View m_view;
    QStringList m_viewLines;
    QStringList m_names; // lower-case names of every table and view read so far
};

} // namespace kt::schema
