/*
 * Builds a search's SQL from up to three ranked branches. rankedQuery wraps the definition's
 * select, or one made from the request's columns, in a top 10 query with a constant rank column,
 * and keeps the [search_condition] placeholder after the component's condition. withRank then puts
 * each rank's condition in place of that placeholder. Ranks 0 and 1 are joined with union all, and
 * rank 2 with union.
 */
#include "client/model/searchquery.h"

#include "client/foundation/textutils.h"

namespace kt::model {

namespace {

const QString kPlaceholder = QStringLiteral("[search_condition]");

// A blank alias falls back to "a", the alias the built query gives the table.
QString columnRef(const QString &alias, const QString &column)
{
    return QLatin1Char(' ') + (alias.trimmed().isEmpty() ? QStringLiteral("a") : alias.trimmed()) + QLatin1Char('.') + column;
}

QString quoted(const QString &text)
{
    return foundation::QuoteSql(text);
}

// " column like '%w1%' and column like '%w2%' …" over the words of a text.
QString allWords(const QString &column, const QString &text)
{
    QStringList parts;
    for (const QString &word : searchWords(text))
        parts << column + QStringLiteral(" like '%") + quoted(word) + QStringLiteral("%'");
    return parts.join(QStringLiteral(" and "));
}

// One of the three ranked queries, its placeholder kept after the
// component's own condition for the rank condition.
QString rankedQuery(const SearchRequest &r, int rank)
{
    const QString sql = r.selectSql.trimmed();
    QString query;
    // A definition select loses its first six characters, the word select, so the rank column can
    // go in front: "select name from t" becomes " select * from (select top 10 1 as
    // ktorder_search_px, name from t) as a". Conditions reach it only where its text holds the
    // placeholder.
    if (sql.startsWith(QLatin1String("select"), Qt::CaseInsensitive)) {
        query = QStringLiteral(" select * from (select top 10 %1 as %2,").arg(rank).arg(QLatin1String(kSearchRankColumn)) + sql.mid(6)
                + QStringLiteral(") as a");
    } else {
        QStringList columns{r.keyColumn, r.valueColumn};
        columns += r.resultColumns;
        // Blank columns and exact duplicates are dropped before the list is joined.
        columns.removeAll(QString());
        columns.removeDuplicates();
        query = QStringLiteral(" select top 10 %1 as %2,").arg(rank).arg(QLatin1String(kSearchRankColumn)) + columns.join(QLatin1Char(','))
                + QStringLiteral(" from ") + r.tableName + QStringLiteral(" as a where 1=1 ") + kPlaceholder;
    }
    QString condition = r.condition;
    // The quoted typed text replaces [key_string] as it is, so any quote marks around it come from
    // the condition text.
    condition = foundation::ReplaceAllIgnoreCase(condition, QStringLiteral("[key_string]"), quoted(r.text));
    return foundation::ReplaceAllIgnoreCase(query, kPlaceholder, condition + QLatin1Char(' ') + kPlaceholder);
}

QString withRank(const QString &query, const QString &rankCondition)
{
    return foundation::ReplaceAllIgnoreCase(query, kPlaceholder, rankCondition);
}

} // namespace

QStringList searchWords(const QString &text)
{
    return text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

QString buildSearchQuery(const SearchRequest &r)
{
    // Without a value column only rank 0 is built, with an empty rank condition.
    if (r.valueColumn.trimmed().isEmpty())
        return withRank(rankedQuery(r, 0), QString());
    const QString value = columnRef(r.alias, r.valueColumn);
    const QString exact = value + QStringLiteral(" = '") + quoted(r.text) + QLatin1Char('\'');
    QString words = allWords(value, r.text);

    // A group search is one rank-1 query. It needs every word of this editor in its value column
    // and every word of each other editor in that editor's column; with no words at all the
    // condition is 1=1.
    if (r.group) {
        QStringList all;
        if (!words.isEmpty())
            all << words;
        for (const SearchGroupWords &other : r.groupWords)
            if (const QString more = allWords(columnRef(other.alias, other.valueColumn), other.text); !more.isEmpty())
                all << more;
        return withRank(rankedQuery(r, 1), QStringLiteral(" and ") + (all.isEmpty() ? QStringLiteral("1=1") : all.join(QStringLiteral(" and "))));
    }

    // A blank text gives no words, so rank 1 becomes every row that is not an exact match. The
    // not-exact test keeps exact rows from appearing twice.
    if (words.isEmpty())
        words = QStringLiteral("1=1");
    QString query = withRank(rankedQuery(r, 0), QStringLiteral(" and ") + exact) + QStringLiteral(" union all ")
                    + withRank(rankedQuery(r, 1), QStringLiteral(" and ") + words + QStringLiteral(" and not ") + exact);

    // Rows that hold the words only in another searchable column come last.
    std::vector<SearchRequest::Searched> others;
    for (const SearchRequest::Searched &c : r.searchedColumns)
        if (c.column.compare(r.valueColumn, Qt::CaseInsensitive) != 0)
            others.push_back(c);
    if (!others.empty()) {
        QString elsewhere;
        for (const QString &word : searchWords(r.text)) {
            QStringList anyColumn;
            for (const SearchRequest::Searched &c : others)
                anyColumn << columnRef(c.alias, c.column) + QStringLiteral(" like '%") + quoted(word) + QStringLiteral("%'");
            elsewhere += QStringLiteral(" and (") + anyColumn.join(QStringLiteral(" or ")) + QLatin1Char(')');
        }
        // Rank 2 needs each word in at least one other searched column. The value column must also
        // fail the words or be null or empty, and must not be an exact match unless it is null.
        elsewhere += QStringLiteral(" and (not (") + words + QStringLiteral(") ") + QStringLiteral(" or ") + value + QStringLiteral(" is null ")
                     + QStringLiteral(" or ") + value + QStringLiteral("='')") + QStringLiteral(" and (not (") + exact + QStringLiteral(")")
                     + QStringLiteral(" or ") + value + QStringLiteral(" is null)");
        query += QStringLiteral(" union ") + withRank(rankedQuery(r, 2), elsewhere);
    }
    return query;
}

} // namespace kt::model
