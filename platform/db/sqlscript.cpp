/*
 * Splits a script in a single character-by-character scan that skips quoted text and comments, so
 * a terminator inside them never ends a statement. Each time the current terminator is found, the
 * text since the last cut goes to finishStatement. That strips leading blanks and comments, then
 * either switches the terminator on a SET TERM statement or keeps the statement. Whatever follows
 * the last terminator is finished the same way.
 */
#include "platform/db/sqlscript.h"

#include <QRegularExpression>

namespace kt::db {

namespace {

// "SET TERM <new> <old>" at the start of a statement text.
bool parseSetTerm(const QString &statement, QString *newTerminator)
{
    // The statement was already cut at the old terminator, so "SET TERM ^ ;" arrives here as "SET
    // TERM ^ " and ^ becomes the terminator.
    static const QRegularExpression re(QStringLiteral("^\\s*SET\\s+TERM\\s+(\\S+)\\s*$"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(statement);
    if (!m.hasMatch())
        return false;
    *newTerminator = m.captured(1);
    return true;
}

// Drops the blanks and comments in front of a statement.
QString withoutLeadingComments(QString statement)
{
    // Loops because several comments can come before a statement; a line comment without a
    // newline, or an unclosed block comment, leaves an empty statement, which is then dropped.
    for (;;) {
        statement = statement.trimmed();
        if (statement.startsWith(QLatin1String("--"))) {
            const qsizetype end = statement.indexOf(QLatin1Char('\n'));
            statement = end < 0 ? QString() : statement.mid(end + 1);
        } else if (statement.startsWith(QLatin1String("/*"))) {
            const qsizetype end = statement.indexOf(QLatin1String("*/"));
            statement = end < 0 ? QString() : statement.mid(end + 2);
        } else {
            return statement;
        }
    }
}

} // namespace

QStringList splitSqlScript(const QString &script)
{
    QStringList statements;
    QString terminator = QStringLiteral(";");
    qsizetype start = 0;
    qsizetype i = 0;
    const qsizetype n = script.size();

    auto finishStatement = [&](qsizetype end) {
        const QString statement = withoutLeadingComments(script.mid(start, end - start));
        QString newTerminator;
        if (parseSetTerm(statement, &newTerminator))
            terminator = newTerminator;
        else if (!statement.isEmpty())
            statements.append(statement);
    };

    while (i < n) {
        const QChar c = script.at(i);
        // E.g. 'it''s' is skipped as one literal. An unclosed quote runs to the end: j stops at n,
        // i becomes n + 1, and the loop ends.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // Quotes end at the next lone quote of the same kind; doubled quotes are literal.
            qsizetype j = i + 1;
            for (;;) {
                if (j >= n)
                    break;
                if (script.at(j) == c) {
                    if (j + 1 < n && script.at(j + 1) == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            i = j + 1;
            continue;
        }
        if (c == QLatin1Char('-') && i + 1 < n && script.at(i + 1) == QLatin1Char('-')) {
            const qsizetype end = script.indexOf(QLatin1Char('\n'), i);
            // A line comment ends after its newline, or at the end of the script.
            i = end < 0 ? n : end + 1;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && script.at(i + 1) == QLatin1Char('*')) {
            const qsizetype end = script.indexOf(QLatin1String("*/"), i + 2);
            // An unclosed block comment swallows the rest of the script.
            i = end < 0 ? n : end + 2;
            continue;
        }
        // SET TERM is recognised at the start of a statement and ends at the current terminator.
        if (QStringView(script).mid(i).startsWith(terminator)) {
            // The terminator is matched literally: after SET TERM ^, the text "end^" is cut before
            // the ^ and scanning goes on after it.
            finishStatement(i);
            i += terminator.size();
            start = i;
            continue;
        }
        ++i;
    }
    // A trailing statement without a terminator is kept; if it is only blanks or comments, it is
    // dropped.
    finishStatement(n);
    return statements;
}

} // namespace kt::db
