/*
 * Splits report texts into literal and bracketed expression parts and rewrites an expression into
 * script the interpreter can compile. splitText finds each top-level [...] with matchingBracket,
 * which skips quoted text. Rewriter walks an expression once, replacing <dataset.field> references
 * and SUM, COUNT, MIN, MAX and AVG calls with __Field and __Total calls numbered by the
 * ExpressionSink. An aggregate's argument is rewritten by a nested Rewriter marked as inside an
 * aggregate, so a nested aggregate is reported as an error. Text inside single quotes is copied
 * unchanged.
 */
#include "platform/report/expressiontext.h"

#include <QRegularExpression>
#include <array>

namespace kt::report {

namespace {

// Skips a quoted text starting at `at` (its opening quote); returns the index after its closing quote.
qsizetype skipQuoted(QStringView text, qsizetype at)
{
    // The quote at `at` decides which character closes the text; with no closing quote the result
    // is text.size(), so callers stop at the end.
    const QChar quote = text[at];
    qsizetype i = at + 1;
    while (i < text.size() && text[i] != quote)
        ++i;
    return std::min(i + 1, text.size());
}

bool isQuote(QChar c)
{
    return c == QLatin1Char('\'') || c == QLatin1Char('"');
}

// The index of the bracket closing the one at `open`, or -1; quoted texts are skipped.
qsizetype matchingBracket(QStringView text, qsizetype open, QChar opening, QChar closing)
{
    // Only `opening` and `closing` change the depth. The bracket at `open` brings it to 1, and a
    // closing bracket that brings it back to 0 is the match. E.g. in "[a[b]c]" from 0 the result
    // is 6.
    int depth = 0;
    for (qsizetype i = open; i < text.size();) {
        const QChar c = text[i];
        if (isQuote(c)) {
            i = skipQuoted(text, i);
            continue;
        }
        if (c == opening)
            ++depth;
        else if (c == closing && --depth == 0)
            return i;
        ++i;
    }
    return -1;
}

QString pageVariable(const QString &inside)
{
    const QString name = inside.trimmed();
    // Case-insensitively maps "Page#", "TotalPages#" and "Line#", surrounding spaces allowed, to
    // the name without '#'; e.g. " line# " gives "line". Any other text is returned untrimmed.
    for (const char *variable : {"Page#", "TotalPages#", "Line#"})
        if (name.compare(QLatin1String(variable), Qt::CaseInsensitive) == 0)
            return name.chopped(1);
    return inside;
}

bool isIdentStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}
bool isIdentPart(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

struct AggregateName {
    const char *name;
    AggregateKind kind;
};

// Looked up case-insensitively by aggregateKind, so "sum" and "Sum" are both Sum.
constexpr std::array<AggregateName, 5> kAggregates{{
    {"SUM", AggregateKind::Sum},
    {"COUNT", AggregateKind::Count},
    {"MIN", AggregateKind::Min},
    {"MAX", AggregateKind::Max},
    {"AVG", AggregateKind::Avg},
}};

std::optional<AggregateKind> aggregateKind(const QString &name)
{
    for (const AggregateName &a : kAggregates)
        if (name.compare(QLatin1String(a.name), Qt::CaseInsensitive) == 0)
            return a.kind;
    return std::nullopt;
}

// Arguments separated by commas outside brackets and quotes.
QStringList splitArguments(QStringView inside)
{
    QStringList arguments;
    int depth = 0;
    qsizetype start = 0;
    // Round and square brackets share one depth and quoted texts are skipped, so "a, f(b, c),
    // 'x,y'" gives three arguments.
    for (qsizetype i = 0; i < inside.size();) {
        const QChar c = inside[i];
        if (isQuote(c)) {
            i = skipQuoted(inside, i);
            continue;
        }
        if (c == QLatin1Char('(') || c == QLatin1Char('['))
            ++depth;
        else if (c == QLatin1Char(')') || c == QLatin1Char(']'))
            --depth;
        else if (c == QLatin1Char(',') && depth == 0) {
            arguments.append(inside.mid(start, i - start).trimmed().toString());
            start = i + 1;
        }
        ++i;
    }
    const QString last = inside.mid(start).trimmed().toString();
    // An empty input gives no arguments, but an empty piece after a comma is kept: "" gives [],
    // "a," gives ["a", ""].
    if (!last.isEmpty() || !arguments.isEmpty())
        arguments.append(last);
    return arguments;
}

class Rewriter {
public:
    Rewriter(ExpressionSink &sink, bool insideAggregate)
        : m_sink(sink)
        , m_insideAggregate(insideAggregate)
    {}

    // Copies the source character by character into out.script, replacing field references and
    // aggregate calls and noting the datasets read and whether Page or TotalPages appear. It
    // returns nullopt, with the message in *error, on the first aggregate that is written wrongly.
    std::optional<RewrittenExpression> rewrite(const QString &source, QString *error)
    {
        // <dataset."field"> or <dataset.field>
        static const QRegularExpression fieldPattern(QString::fromUtf8(R"re(<\s*([^<>."'\s]+)\s*\.\s*(?:"([^"]*)"|([^<>"'\s]+))\s*>)re"));
        RewrittenExpression out;
        QString &script = out.script;
        const QStringView text(source);
        qsizetype i = 0;
        while (i < text.size()) {
            const QChar c = text[i];
            // Only a single quote starts a copied string here; a double quote is copied like any
            // other character.
            if (c == QLatin1Char('\'')) {
                const qsizetype end = skipQuoted(text, i);
                script += text.mid(i, end - i);
                i = end;
                continue;
            }
            if (c == QLatin1Char('<')) {
                // AnchorAtOffsetMatchOption lets the pattern match only starting exactly at i, so
                // a '<' used as less-than falls through and is copied as is.
                const QRegularExpressionMatch m =
                    fieldPattern.match(source, i, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
                if (m.hasMatch()) {
                    // captured(2) is the quoted field name; when it is absent the bare name in
                    // captured(3) is used.
                    FieldReference field{m.captured(1), m.hasCaptured(2) ? m.captured(2) : m.captured(3)};
                    // E.g. a sink that returns 3 for this field gives "__Field(3)"; each dataset
                    // is listed once, in order of first use.
                    script += QStringLiteral("%1(%2)").arg(QStringView(kFieldFunction)).arg(m_sink.field(field));
                    if (!out.datasets.contains(field.dataset))
                        out.datasets.append(field.dataset);
                    i = m.capturedEnd();
                    continue;
                }
            }
            // An identifier starts only where the previous character cannot belong to one, so in
            // "2SUM(x)" the SUM is not taken as an aggregate.
            if (isIdentStart(c) && (i == 0 || !isIdentPart(text[i - 1]))) {
                qsizetype end = i;
                while (end < text.size() && isIdentPart(text[end]))
                    ++end;
                const QString name = text.mid(i, end - i).toString();
                // Page and TotalPages are matched case-insensitively; reading TotalPages also sets
                // readsPage.
                if (name.compare(QLatin1String("Page"), Qt::CaseInsensitive) == 0)
                    out.readsPage = true;
                if (name.compare(QLatin1String("TotalPages"), Qt::CaseInsensitive) == 0)
                    out.readsPage = out.readsTotalPages = true;
                qsizetype next = end;
                while (next < text.size() && text[next].isSpace())
                    ++next;
                const auto kind = aggregateKind(name);
                // Only a known name followed, after optional spaces, by '(' is treated as an
                // aggregate call; a bare SUM is copied as an identifier.
                if (kind && next < text.size() && text[next] == QLatin1Char('(')) {
                    const qsizetype close = matchingBracket(text, next, QLatin1Char('('), QLatin1Char(')'));
                    if (close < 0)
                        return fail(error, QStringLiteral("%1 的括号不配对").arg(name));
                    const QStringList arguments = splitArguments(text.mid(next + 1, close - next - 1));
                    const auto call = aggregateCall(*kind, name, arguments, error);
                    if (!call)
                        return std::nullopt;
                    // An empty inner optional means the script's own two-value Min or Max. The
                    // name is then copied and scanning resumes just after it, so fields and
                    // aggregates inside its parentheses are still rewritten.
                    if (call->has_value()) {
                        // The whole call up to its ')' is replaced, e.g. SUM(<item."x">) with
                        // aggregate number 0 from the sink becomes "__Total(0)".
                        script += QStringLiteral("%1(%2)").arg(QStringView(kTotalFunction)).arg(m_sink.aggregate(**call));
                        i = close + 1;
                        continue;
                    }
                }
                script += name;
                i = end;
                continue;
            }
            script += c;
            ++i;
        }
        return out;
    }

private:
    static std::nullopt_t fail(QString *error, const QString &message)
    {
        if (error)
            *error = message;
        return std::nullopt;
    }

    // The aggregate, or an empty optional inside when the call is the
    // script's own Min or Max of two values; nullopt on an error.
    std::optional<std::optional<AggregateCall>> aggregateCall(AggregateKind kind, const QString &name, QStringList arguments,
                                                              QString *error)
    {
        AggregateCall call;
        call.kind = kind;
        // Whether the last argument names a data band decides between the script's Min/Max and an
        // aggregate: MIN(a, b) stays the script's own, while MIN(a, band) with a band name is an
        // aggregate over that band.
        const bool lastIsBand = !arguments.isEmpty() && m_sink.isDataBand(arguments.last());
        const bool minMax = kind == AggregateKind::Min || kind == AggregateKind::Max;
        if (minMax && arguments.size() == 2 && !lastIsBand)
            return std::optional<AggregateCall>();
        // Checked after the two-value Min/Max case, so the script's own Min and Max may still
        // appear inside an aggregate's argument.
        if (m_insideAggregate)
            return fail(error, QStringLiteral("聚合函数 %1 不能写在另一个聚合函数里").arg(name));
        if (kind == AggregateKind::Count) {
            // COUNT takes either nothing or one band name; COUNT() leaves both band and argument
            // empty.
            if (arguments.size() > 1 || (arguments.size() == 1 && !lastIsBand))
                return fail(error, QStringLiteral("COUNT 的参数 %1 不是数据带区").arg(arguments.join(QStringLiteral(", "))));
            call.band = arguments.value(0);
            return std::optional<AggregateCall>(call);
        }
        // With two arguments the last must be a band and is moved into band; what is left must be
        // exactly one non-empty expression.
        if (arguments.size() == 2 && lastIsBand)
            call.band = arguments.takeLast();
        else if (arguments.size() == 2)
            return fail(error, QStringLiteral("%1 的第二个参数 %2 不是数据带区").arg(name, arguments.last()));
        if (arguments.size() != 1 || arguments.first().isEmpty())
            return fail(error, QStringLiteral("%1 需要一个表达式作参数").arg(name));
        // The argument is rewritten on its own with insideAggregate set, so its fields are
        // numbered by the same sink and a nested aggregate fails.
        Rewriter inner(m_sink, true);
        const auto argument = inner.rewrite(arguments.first(), error);
        if (!argument)
            return std::nullopt;
        call.argument = argument->script;
        call.source = arguments.first();
        // Only the argument's datasets are carried into the call; its readsPage flags are not
        // used.
        call.datasets = argument->datasets;
        return std::optional<AggregateCall>(call);
    }

    ExpressionSink &m_sink;
    bool m_insideAggregate;
};

} // namespace

// Each top-level [...] with non-blank content becomes an expression part, and the text between
// them becomes literal parts. A blank "[ ]" stays literal, and scanning stops at the first '['
// that has no match, so the rest stays literal. E.g. "a[b]c[ ]d" gives literal "a", expression "b"
// and literal "c[ ]d".
std::vector<TextPart> splitText(const QString &text)
{
    std::vector<TextPart> parts;
    const auto addLiteral = [&parts](QStringView literal) {
        if (literal.isEmpty())
            return;
        // Adjacent literals are merged, so two expression parts always have at most one literal
        // part between them.
        if (!parts.empty() && !parts.back().expression)
            parts.back().text += literal;
        else
            parts.push_back({literal.toString(), false});
    };
    const QStringView view(text);
    qsizetype i = 0;
    while (i < view.size()) {
        const qsizetype open = view.indexOf(QLatin1Char('['), i);
        if (open < 0)
            break;
        const qsizetype close = matchingBracket(view, open, QLatin1Char('['), QLatin1Char(']'));
        if (close < 0)
            break;
        const QString inside = view.mid(open + 1, close - open - 1).toString();
        if (inside.trimmed().isEmpty()) {
            addLiteral(view.mid(i, close + 1 - i));
        } else {
            addLiteral(view.mid(i, open - i));
            parts.push_back({pageVariable(inside), true});
        }
        i = close + 1;
    }
    addLiteral(view.mid(i));
    return parts;
}

// The brackets are removed only when the whole trimmed text is one bracketed expression, which
// also maps "[Page#]" to "Page"; "[a] and [b]" is returned as it stands.
QString unbracketed(const QString &expression)
{
    const QString trimmed = expression.trimmed();
    const std::vector<TextPart> parts = splitText(trimmed);
    if (parts.size() == 1 && parts.front().expression)
        return parts.front().text;
    return trimmed;
}

std::optional<RewrittenExpression> rewriteExpression(const QString &source, ExpressionSink &sink, QString *error)
{
    // A top-level rewrite is not inside an aggregate, so aggregates are allowed at its first
    // level.
    return Rewriter(sink, false).rewrite(source, error);
}

} // namespace kt::report
