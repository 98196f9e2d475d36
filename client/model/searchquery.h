#pragma once

// The query of a search: what the user typed into a search editor, turned
// into at most ten ranked rows of the searched table. Exact matches of the
// value column come first (rank 0), then rows whose value column holds every
// typed word (rank 1), then rows that hold the words in another searchable
// column (rank 2). Every typed text reaches the SQL only as a quoted literal.

#include <QString>
#include <QStringList>
#include <vector>

namespace kt::model {

// The words another editor of the same key holds (group search): they narrow
// the search on that editor's own value column.
struct SearchGroupWords {
    QString valueColumn; // search_value_field_name of the other editor
    QString alias;       // its search_table_as_name (blank: "a")
    QString text;        // what it shows now
};

struct SearchRequest {
    // The searched table of the search definition.
    QString selectSql; // its select_sql; blank: a query is made from the columns below
    QString tableName;
    // The searching component.
    QString keyColumn;       // key_field_name: the column of the result that gives the key
    QString valueColumn;     // search_value_field_name: the main search column
    QString alias;           // search_table_as_name (blank: "a")
    QString condition;       // search_condition; "[key_string]" stands for the typed text
    // The definition's columns: those the query reads, and those searched
    // besides the value column (f_search = 1), each with its table alias.
    QStringList resultColumns;
    struct Searched {
        QString alias; // blank: "a"
        QString column;
    };
    std::vector<Searched> searchedColumns;
    // What was typed, and the group's other editors when the search is a group search.
    QString text;
    bool group = false;
    std::vector<SearchGroupWords> groupWords;
};

// The SQL text of the search, ready for the data-access helpers.
QString buildSearchQuery(const SearchRequest &request);

// The words of a typed text (split at blanks).
QStringList searchWords(const QString &text);

// The name of the ranking column of the results.
inline constexpr const char *kSearchRankColumn = "ktorder_search_px";

} // namespace kt::model
