/*
 * Rewrites SQL Server text for PostgreSQL by splitting it into tokens, editing the token list in
 * passes and joining the texts back. toPostgreSql runs the passes in a fixed order: web tables,
 * convert and round calls, single words, string concatenation, then top. The passes insert and
 * remove tokens in place, so every loop reads sizes and positions again after each edit. nextCode
 * and previousCode skip blanks and comments, so patterns match across them. Bracketed names
 * already become double-quoted names while tokenizing.
 */
#include "client/data/postgresqldialect.h"

#include <QHash>
#include <optional>

// The SQL Server idioms are rewritten on tokens, so that string literals,
// comments and quoted names are never touched.

namespace kt::data {

namespace {


// Only Space and Comment are skipped by isCode; every other kind takes part in pattern matching.
enum class Kind { Space, Comment, Word, Number, String, QuotedName, Symbol };

struct Token {
    Kind kind;
    QString text;
};
using Tokens = QList<Token>;

bool isWordStart(QChar c)
{
    // @ and # start a word, so variables and temporary-table names stay one token.
    return c.isLetter() || c == u'_' || c == u'@' || c == u'#';
}

bool isWordPart(QChar c)
{
    // $ is allowed after the first character, which keeps names such as rdb$procedures whole.
    return isWordStart(c) || c.isDigit() || c == u'$';
}

// The end of a quoted run that opened at `from` and closes with `close`, a
// doubled `close` standing for itself; the text's end when it never closes.
qsizetype quotedEnd(const QString &text, qsizetype from, QChar close)
{
    // For 'it''s' with the opening quote at 0, the doubled quote at 3 and 4 is skipped and the
    // result is 7, just past the closing quote.
    qsizetype i = from + 1;
    while (i < text.size()) {
        if (text.at(i) == close) {
            if (i + 1 < text.size() && text.at(i + 1) == close) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return text.size();
}

Tokens tokenize(const QString &text)
{
    Tokens tokens;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const QChar c = text.at(i);
        // A null QChar stands in for past-the-end, so the two-character tests need no bounds
        // check.
        const QChar next = i + 1 < n ? text.at(i + 1) : QChar();
        qsizetype end = i + 1;
        // Any character that no branch claims becomes a one-character Symbol.
        Kind kind = Kind::Symbol;
        if (c.isSpace()) {
            while (end < n && text.at(end).isSpace())
                ++end;
            kind = Kind::Space;
        } else if (c == u'-' && next == u'-') {
            // A line comment stops before its newline, which then becomes a Space token.
            end = text.indexOf(QLatin1Char('\n'), i);
            end = end < 0 ? n : end;
            kind = Kind::Comment;
        } else if (c == u'/' && next == u'*') {
            end = text.indexOf(QStringLiteral("*/"), i + 2);
            // An unclosed block comment runs to the end of the text.
            end = end < 0 ? n : end + 2;
            kind = Kind::Comment;
        } else if (c == u'\'') {
            end = quotedEnd(text, i, u'\'');
            kind = Kind::String;
        } else if ((c == u'N' || c == u'n') && next == u'\'') {
            // N'…' is an ordinary literal here: the database is UTF-8 throughout.
            ++i;
            end = quotedEnd(text, i, u'\'');
            kind = Kind::String;
        } else if (c == u'"') {
            end = quotedEnd(text, i, u'"');
            kind = Kind::QuotedName;
        } else if (c == u'[') {
            end = quotedEnd(text, i, u']');
            // For example, [a]]b] becomes "a]b": the brackets go, a doubled ] becomes one and any
            // " is doubled. An unclosed name runs to the end.
            QString name = text.mid(i + 1, end - i - 1);
            if (name.endsWith(u']'))
                name.chop(1);
            name.replace(QStringLiteral("]]"), QStringLiteral("]")).replace(QStringLiteral("\""), QStringLiteral("\"\""));
            tokens.append({Kind::QuotedName, QLatin1Char('"') + name + QLatin1Char('"')});
            i = end;
            continue;
        } else if (c.isDigit()) {
            // Digits and dots are read together, so 1.5 is one Number; a sign stays a separate
            // Symbol.
            while (end < n && (text.at(end).isDigit() || text.at(end) == u'.'))
                ++end;
            kind = Kind::Number;
        } else if (isWordStart(c)) {
            while (end < n && isWordPart(text.at(end)))
                ++end;
            kind = Kind::Word;
        }
        tokens.append({kind, text.mid(i, end - i)});
        i = end;
    }
    return tokens;
}

bool isCode(const Token &t)
{
    return t.kind != Kind::Space && t.kind != Kind::Comment;
}

bool isWord(const Tokens &tokens, qsizetype i, QStringView word)
{
    // Out-of-range indices, such as the -1 or size() that nextCode and previousCode return, simply
    // fail the test.
    return i >= 0 && i < tokens.size() && tokens.at(i).kind == Kind::Word && tokens.at(i).text.compare(word, Qt::CaseInsensitive) == 0;
}

bool isSymbol(const Tokens &tokens, qsizetype i, QChar symbol)
{
    return i >= 0 && i < tokens.size() && tokens.at(i).kind == Kind::Symbol && tokens.at(i).text == symbol;
}

// The next (previous) token that is neither blank nor comment; size() (-1) when there is none.
qsizetype nextCode(const Tokens &tokens, qsizetype i)
{
    // The index moves before the first test, so the token at i itself is never returned.
    do
        ++i;
    while (i < tokens.size() && !isCode(tokens.at(i)));
    return i;
}

qsizetype previousCode(const Tokens &tokens, qsizetype i)
{
    do
        --i;
    while (i >= 0 && !isCode(tokens.at(i)));
    return i;
}

// The ")" that closes the "(" at `open`; size() when it is missing.
qsizetype closingParenthesis(const Tokens &tokens, qsizetype open)
{
    // Depth counts from the opening token, so the matching ")" brings it back to 0. Parentheses
    // inside strings or comments are not Symbols and do not count.
    int depth = 0;
    for (qsizetype i = open; i < tokens.size(); ++i) {
        if (isSymbol(tokens, i, u'('))
            ++depth;
        else if (isSymbol(tokens, i, u')') && --depth == 0)
            return i;
    }
    return tokens.size();
}

struct Range {
    qsizetype begin, end; // [begin, end)
};

// The arguments of the call whose "(" is at `open`, each without its outer blanks.
QList<Range> callArguments(const Tokens &tokens, qsizetype open, qsizetype close)
{
    QList<Range> arguments;
    qsizetype begin = open + 1;
    int depth = 0;
    // Close is included so that the last argument ends there. Commas inside nested parentheses are
    // passed over while depth is above 0. An empty call f() still yields one empty range.
    for (qsizetype i = open + 1; i <= close; ++i) {
        if (isSymbol(tokens, i, u'('))
            ++depth;
        else if (isSymbol(tokens, i, u')') && depth > 0)
            --depth;
        else if (depth == 0 && (i == close || isSymbol(tokens, i, u','))) {
            qsizetype b = begin, e = i;
            while (b < e && !isCode(tokens.at(b)))
                ++b;
            while (e > b && !isCode(tokens.at(e - 1)))
                --e;
            arguments.append({b, e});
            begin = i + 1;
        }
    }
    return arguments;
}

Tokens slice(const Tokens &tokens, Range r)
{
    return tokens.mid(r.begin, r.end - r.begin);
}

Token word(const QString &text)
{
    return {Kind::Word, text};
}

Token symbol(const QString &text)
{
    return {Kind::Symbol, text};
}

Token blank()
{
    return {Kind::Space, QStringLiteral(" ")};
}

void insertTokens(Tokens &tokens, qsizetype at, const Tokens &more)
{
    for (qsizetype k = 0; k < more.size(); ++k)
        tokens.insert(at + k, more.at(k));
}

// to_char's pattern for a style number of convert(); empty for a style it does not know.
QString dateStylePattern(const QString &style)
{
    // Keys are the style's text exactly as written, so a style like 0120 or an expression finds
    // nothing.
    static const QHash<QString, QString> patterns = {
        {QStringLiteral("120"), QStringLiteral("YYYY-MM-DD HH24:MI:SS")},
        {QStringLiteral("20"), QStringLiteral("YYYY-MM-DD HH24:MI:SS")},
        {QStringLiteral("121"), QStringLiteral("YYYY-MM-DD HH24:MI:SS.MS")},
        {QStringLiteral("21"), QStringLiteral("YYYY-MM-DD HH24:MI:SS.MS")},
        {QStringLiteral("23"), QStringLiteral("YYYY-MM-DD")},
        {QStringLiteral("111"), QStringLiteral("YYYY/MM/DD")},
        {QStringLiteral("112"), QStringLiteral("YYYYMMDD")},
        {QStringLiteral("108"), QStringLiteral("HH24:MI:SS")},
        {QStringLiteral("8"), QStringLiteral("HH24:MI:SS")},
    };
    return patterns.value(style);
}

// convert(type, x) → cast(x as type); convert(varchar, x, 120) → to_char(x, 'YYYY-MM-DD HH24:MI:SS'),
// cut to n characters for varchar(n); round(x, n) → round(cast(x as numeric), n), which
// PostgreSQL has for numeric only. Returns the calls' replacement, or nothing to leave it.
std::optional<Tokens> rewriteCall(const Tokens &tokens, qsizetype name, qsizetype open, qsizetype close)
{
    const QList<Range> args = callArguments(tokens, open, close);
    // Everything from the end of the first argument through close is copied, so round(price * 2,
    // 1) becomes round(cast(price * 2 as numeric), 1).
    if (isWord(tokens, name, u"round") && args.size() == 2) {
        return Tokens{word(QStringLiteral("round")), symbol(QStringLiteral("(")), word(QStringLiteral("cast")), symbol(QStringLiteral("("))}
               + slice(tokens, args[0])
               + Tokens{blank(), word(QStringLiteral("as")), blank(), word(QStringLiteral("numeric")), symbol(QStringLiteral(")"))}
               + tokens.mid(args[0].end, close - args[0].end + 1);
    }
    // Only convert with two or three arguments is rewritten; any other call returns nothing and
    // stays as written.
    if (!isWord(tokens, name, u"convert") || args.size() < 2 || args.size() > 3)
        return std::nullopt;
    const Tokens type = slice(tokens, args[0]);
    const Tokens cast = {word(QStringLiteral("cast")), symbol(QStringLiteral("("))};
    const Tokens asType = Tokens{blank(), word(QStringLiteral("as")), blank()} + type + Tokens{symbol(QStringLiteral(")"))};
    if (args.size() == 2)
        return cast + slice(tokens, args[1]) + asType;
    const Tokens style = slice(tokens, args[2]);
    // The style must be a single token with a known key, otherwise the whole convert stays
    // unchanged.
    const QString pattern = style.size() == 1 ? dateStylePattern(style[0].text) : QString();
    if (pattern.isEmpty())
        return std::nullopt;
    const Tokens toChar = Tokens{word(QStringLiteral("to_char")), symbol(QStringLiteral("("))} + slice(tokens, args[1])
                          + Tokens{symbol(QStringLiteral(",")), blank(), {Kind::String, QLatin1Char('\'') + pattern + QLatin1Char('\'')},
                                   symbol(QStringLiteral(")"))};
    // A type with its own parentheses wraps to_char in a cast. For example, convert(varchar(10),
    // d, 120) gives cast(to_char(d, 'YYYY-MM-DD HH24:MI:SS') as varchar(10)).
    const bool sized = std::any_of(type.begin(), type.end(), [](const Token &t) { return t.text == u"("; });
    return sized ? cast + toChar + asType : toChar;
}

void rewriteCalls(Tokens &tokens)
{
    // After a replacement the loop resumes at its second token, so calls inside the rewritten
    // arguments are still visited.
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const qsizetype open = nextCode(tokens, i);
        if (tokens.at(i).kind != Kind::Word || !isSymbol(tokens, open, u'('))
            continue;
        const qsizetype close = closingParenthesis(tokens, open);
        // A call whose parenthesis never closes is left alone.
        if (close >= tokens.size())
            continue;
        if (const std::optional<Tokens> call = rewriteCall(tokens, i, open, close)) {
            tokens.remove(i, close - i + 1);
            insertTokens(tokens, i, *call);
        }
    }
}

// Function names and types of SQL Server, and its "dbo." prefix.
void rewriteWords(Tokens &tokens)
{
    static const QHash<QString, QString> types = {
        {QStringLiteral("nvarchar"), QStringLiteral("varchar")},
        {QStringLiteral("nchar"), QStringLiteral("char")},
        {QStringLiteral("ntext"), QStringLiteral("text")},
    };
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        if (tokens.at(i).kind != Kind::Word)
            continue;
        const qsizetype next = nextCode(tokens, i);
        const QString lower = tokens.at(i).text.toLower();
        if (lower == u"getdate" && isSymbol(tokens, next, u'(') && isSymbol(tokens, nextCode(tokens, next), u')')) {
            // This removes everything from after the name through the ")", so blanks or comments
            // inside getdate( ) go too.
            tokens.remove(i + 1, nextCode(tokens, next) - i);
            tokens[i].text = QStringLiteral("CURRENT_TIMESTAMP");
            // A number added to a date counts days.
            const qsizetype sign = nextCode(tokens, i);
            const qsizetype days = nextCode(tokens, sign);
            // Only a literal number right after the sign is rewritten. For example, getdate() + 3
            // becomes CURRENT_TIMESTAMP + interval '3 day'.
            if ((isSymbol(tokens, sign, u'+') || isSymbol(tokens, sign, u'-')) && days < tokens.size()
                && tokens.at(days).kind == Kind::Number) {
                const Token amount = {Kind::String, QStringLiteral("'%1 day'").arg(tokens.at(days).text)};
                tokens[days] = amount;
                insertTokens(tokens, days, {word(QStringLiteral("interval")), blank()});
            }
        } else if (lower == u"isnull" && isSymbol(tokens, next, u'(')) {
            tokens[i].text = QStringLiteral("coalesce");
        } else if (lower == u"len" && isSymbol(tokens, next, u'(')) {
            tokens[i].text = QStringLiteral("char_length");
        } else if (lower == u"datetime" && isWord(tokens, previousCode(tokens, i), u"as")) {
            tokens[i].text = QStringLiteral("timestamp");
        } else if (types.contains(lower)) {
            tokens[i].text = types.value(lower);
        } else if (lower == u"dbo" && isSymbol(tokens, next, u'.') && next == i + 1) {
            tokens.remove(i, 2);
            --i;
        }
    }
}

// "+" beside a string literal joins text.
void rewriteConcatenation(Tokens &tokens)
{
    const auto isString = [&](qsizetype i) { return i >= 0 && i < tokens.size() && tokens.at(i).kind == Kind::String; };
    // A "+" becomes "||" when the nearest code token on either side is a string literal, as in
    // 'No. ' + code. Between two columns it stays an addition.
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        if (isSymbol(tokens, i, u'+') && (isString(previousCode(tokens, i)) || isString(nextCode(tokens, i))))
            tokens[i].text = QStringLiteral("||");
    }
}

bool isSetOperator(const Tokens &tokens, qsizetype i)
{
    return isWord(tokens, i, u"union") || isWord(tokens, i, u"except") || isWord(tokens, i, u"intersect");
}

// "select [distinct] top n …" → "select [distinct] … limit n", the limit at the end of
// that select (before the ")" that closes it, a ";" or a set operator). A select that
// is one side of a union is put in parentheses, so that the limit stays its own.
void rewriteTop(Tokens &tokens)
{
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        if (!isWord(tokens, i, u"select"))
            continue;
        qsizetype top = nextCode(tokens, i);
        if (isWord(tokens, top, u"distinct") || isWord(tokens, top, u"all"))
            top = nextCode(tokens, top);
        if (!isWord(tokens, top, u"top"))
            continue;
        qsizetype count = nextCode(tokens, top);
        qsizetype last = count;
        // top (5) is accepted as well as top 5; in that case last ends on the ")".
        if (isSymbol(tokens, count, u'(')) {
            count = nextCode(tokens, count);
            last = nextCode(tokens, count);
            if (!isSymbol(tokens, last, u')'))
                continue;
        }
        // "top n percent" and "with ties" have no such simple form: left for the database to refuse.
        const qsizetype after = nextCode(tokens, last);
        if (count >= tokens.size() || tokens.at(count).kind != Kind::Number || isWord(tokens, after, u"percent")
            || isWord(tokens, after, u"with"))
            continue;
        const QString n = tokens.at(count).text;
        // One blank after the count is removed with it, so "select top 5 a" becomes "select a".
        if (last + 1 < tokens.size() && tokens.at(last + 1).kind == Kind::Space)
            ++last;
        tokens.remove(top, last - top + 1);

        qsizetype end = i + 1;
        // The select ends at the ")" that closes an outer parenthesis, or at a ";" or set operator
        // at depth 0. When none is found, end is size() and the limit goes at the very end.
        for (int depth = 0; end < tokens.size(); ++end) {
            if (isSymbol(tokens, end, u'('))
                ++depth;
            else if (isSymbol(tokens, end, u')') && depth-- == 0)
                break;
            else if (depth == 0 && (isSymbol(tokens, end, u';') || isSetOperator(tokens, end)))
                break;
        }
        qsizetype before = previousCode(tokens, i);
        if (isWord(tokens, before, u"all") || isWord(tokens, before, u"distinct"))
            before = previousCode(tokens, before);
        // A select next to union, except or intersect on either side is wrapped. For example,
        // select top 1 a from t union select b from u becomes (select a from t limit 1) union
        // select b from u.
        const bool enclose = isSetOperator(tokens, end) || isSetOperator(tokens, before);
        // The limit goes right after the last code token, so trailing blanks and comments stay
        // behind it.
        const qsizetype at = previousCode(tokens, end) + 1;
        Tokens limit = {blank(), word(QStringLiteral("limit")), blank(), {Kind::Number, n}};
        if (enclose)
            limit << symbol(QStringLiteral(")"));
        insertTokens(tokens, at, limit);
        if (enclose)
            tokens.insert(i, symbol(QStringLiteral("(")));
    }
}

// In web mode a table that stands between blanks (or ends the text) becomes its
// enterprise's table function, as on SQL Server.
void rewriteWebTables(Tokens &tokens, const QStringList &webFunctions, int enterprise)
{
    QHash<QString, QString> functions;
    for (const QString &function : webFunctions)
        functions.insert(function.mid(3).toLower(), function);
    const QString arguments = QStringLiteral("(%1)").arg(enterprise);
    for (qsizetype i = 1; i < tokens.size(); ++i) {
        // A word needs a Space token before it and a Space token or the end after it, so
        // "t.orders" and "orders," are left alone. The first token is never replaced.
        if (tokens.at(i).kind != Kind::Word || tokens.at(i - 1).kind != Kind::Space
            || (i + 1 < tokens.size() && tokens.at(i + 1).kind != Kind::Space))
            continue;
        // With fn_orders listed and enterprise 7, "select * from orders" becomes "select * from
        // fn_orders(7)".
        if (const auto f = functions.constFind(tokens.at(i).text.toLower()); f != functions.cend())
            tokens[i].text = *f + arguments;
    }
}

} // namespace

QString toPostgreSql(const QString &text, const QStringList &webFunctions, int enterprise)
{
    Tokens tokens = tokenize(text);
    if (!webFunctions.isEmpty()) // first, while "dbo." still keeps a table from its function
        rewriteWebTables(tokens, webFunctions, enterprise);
    rewriteCalls(tokens);
    rewriteWords(tokens);
    rewriteConcatenation(tokens);
    rewriteTop(tokens);
    QString out;
    out.reserve(text.size() + 16);
    for (const Token &t : std::as_const(tokens))
        out += t.text;
    return out;
}


} // namespace kt::data
