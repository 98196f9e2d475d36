/*
 * Turns script text into a vector of tokens in one left-to-right pass. tokenize builds a Lexer
 * over the text, and run repeatedly skips blanks and comments, stamps a token with its line and
 * 1-based column, then lets scanToken choose identifier, number, string or symbol scanning from
 * the first character. Each scanner advances the shared cursor m_i past what it consumed and fills
 * the token's kind and value; line counting goes through newline wherever a line end can be
 * crossed. Malformed input throws CompileError at the offending position, so a returned vector
 * ends with one End token.
 */
#include "platform/script/lexer.h"

#include <QHash>

namespace kt::script {

namespace {

// Upper-case spellings of the reserved words mapped to their kinds; scanToken looks up the
// upper-cased identifier, so matching ignores case, and tokenKindText searches the same map in
// reverse.
const QHash<QString, Tok> &reservedWords()
{
    // A function-local static is built once, on first use, and C++ makes that initialisation
    // thread-safe.
    static const QHash<QString, Tok> words = {
        {QStringLiteral("AND"), Tok::And}, {QStringLiteral("ARRAY"), Tok::Array},
        {QStringLiteral("BEGIN"), Tok::Begin}, {QStringLiteral("CASE"), Tok::Case},
        {QStringLiteral("CONST"), Tok::Const}, {QStringLiteral("DIV"), Tok::Div},
        {QStringLiteral("DO"), Tok::Do}, {QStringLiteral("DOWNTO"), Tok::Downto},
        {QStringLiteral("ELSE"), Tok::Else}, {QStringLiteral("END"), Tok::EndKw},
        {QStringLiteral("EXCEPT"), Tok::Except}, {QStringLiteral("FINALLY"), Tok::Finally},
        {QStringLiteral("FOR"), Tok::For}, {QStringLiteral("FUNCTION"), Tok::Function},
        {QStringLiteral("GOTO"), Tok::Goto}, {QStringLiteral("IF"), Tok::If},
        {QStringLiteral("IN"), Tok::In}, {QStringLiteral("LABEL"), Tok::Label},
        {QStringLiteral("MOD"), Tok::Mod}, {QStringLiteral("NIL"), Tok::Nil},
        {QStringLiteral("NOT"), Tok::Not}, {QStringLiteral("OF"), Tok::Of},
        {QStringLiteral("OR"), Tok::Or}, {QStringLiteral("OUT"), Tok::Out},
        {QStringLiteral("PROCEDURE"), Tok::Procedure}, {QStringLiteral("PROGRAM"), Tok::Program},
        {QStringLiteral("RAISE"), Tok::Raise}, {QStringLiteral("RECORD"), Tok::Record},
        {QStringLiteral("REPEAT"), Tok::Repeat}, {QStringLiteral("SET"), Tok::Set},
        {QStringLiteral("SHL"), Tok::Shl}, {QStringLiteral("SHR"), Tok::Shr},
        {QStringLiteral("THEN"), Tok::Then}, {QStringLiteral("TO"), Tok::To},
        {QStringLiteral("TRY"), Tok::Try}, {QStringLiteral("TYPE"), Tok::Type},
        {QStringLiteral("UNTIL"), Tok::Until}, {QStringLiteral("USES"), Tok::Uses},
        {QStringLiteral("VAR"), Tok::Var}, {QStringLiteral("WHILE"), Tok::While},
        {QStringLiteral("WITH"), Tok::With}, {QStringLiteral("XOR"), Tok::Xor},
    };
    return words;
}

// Identifiers start with a letter or underscore and may continue with digits, so "_x1" is one
// identifier while "1x" lexes as the number 1 followed by the identifier x.
bool isIdentStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
bool isIdentPart(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

// Holds the cursor state for one tokenize call; m_src is a reference, so the text must outlive the
// Lexer, which tokenize ensures by using a temporary.
class Lexer {
public:
    explicit Lexer(const QString &source) : m_src(source) {}

    std::vector<Token> run()
    {
        std::vector<Token> tokens;
        for (;;) {
            // Blanks and comments go first so that the recorded position is that of the token's
            // first character.
            skipBlanksAndComments();
            Token t;
            t.pos = {m_line, column()};
            // At the end of input the default token (kind End, empty text) closes the list,
            // positioned after the last blank or comment.
            if (m_i >= m_src.size()) {
                tokens.push_back(t);
                return tokens;
            }
            const qsizetype start = m_i;
            scanToken(t);
            // Only identifiers set text themselves; for numbers, strings and symbols the text is
            // the exact source slice, so 'a''b' keeps its quotes and doubled quote while strValue
            // holds a'b.
            if (t.text.isEmpty())
                t.text = m_src.mid(start, m_i - start);
            tokens.push_back(std::move(t));
        }
    }

private:
    // Past the end it answers a null QChar, which is no letter, digit, space or symbol, so
    // lookaheads like at(m_i + 2) and every scanning loop stop there without a range check.
    QChar at(qsizetype i) const { return i < m_src.size() ? m_src.at(i) : QChar(); }
    // 1-based column: the cursor's distance from the start of the current line, plus one.
    int column() const { return int(m_i - m_lineStart) + 1; }

    // Being [[noreturn]] lets callers such as scanSymbol's default branch end without a return.
    [[noreturn]] void fail(SourcePos pos, const QString &message, const QString &near)
    {
        throw CompileError(pos, message, near);
    }

    void newline()
    {
        // CR LF, lone CR and lone LF each end one line.
        if (at(m_i) == QLatin1Char('\r') && at(m_i + 1) == QLatin1Char('\n'))
            ++m_i;
        // Afterwards the cursor sits on the first character of the next line, which becomes the
        // base for column().
        ++m_i;
        ++m_line;
        m_lineStart = m_i;
    }

    // Consumes any mix of whitespace and the three comment forms until a character that can start
    // a token, or the end of text, is reached.
    void skipBlanksAndComments()
    {
        for (;;) {
            const QChar c = at(m_i);
            if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
                newline();
            } else if (c.isSpace()) {
                ++m_i;
            } else if (c == QLatin1Char('/') && at(m_i + 1) == QLatin1Char('/')) {
                // The line comment stops before its line end, so the next pass of the loop counts
                // that line through newline().
                while (m_i < m_src.size() && at(m_i) != QLatin1Char('\n') && at(m_i) != QLatin1Char('\r'))
                    ++m_i;
            } else if (c == QLatin1Char('{')) {
                // Braces close at the first "}" with no nesting: "{ a { b } c }" leaves " c }" to
                // be lexed.
                skipComment(QStringLiteral("}"), 1);
            } else if (c == QLatin1Char('(') && at(m_i + 1) == QLatin1Char('*')) {
                skipComment(QStringLiteral("*)"), 2);
            } else {
                return;
            }
        }
    }

    // Skips from an opener of openLength characters to the first occurrence of close, counting
    // lines on the way; an error is reported at the opener, not at the end of text.
    void skipComment(const QString &close, int openLength)
    {
        const SourcePos pos{m_line, column()};
        m_i += openLength;
        while (m_i < m_src.size()) {
            // Near the end mid returns a shorter slice, which can never equal close.
            if (m_src.mid(m_i, close.size()) == close) {
                m_i += close.size();
                return;
            }
            if (at(m_i) == QLatin1Char('\n') || at(m_i) == QLatin1Char('\r'))
                newline();
            else
                ++m_i;
        }
        // The near text is rebuilt from openLength, since only the two block-comment forms reach
        // here.
        fail(pos, QStringLiteral("Unterminated comment"), openLength == 1 ? QStringLiteral("{") : QStringLiteral("(*"));
    }

    // The first character alone picks the scanner; anything the first three tests don't claim goes
    // to scanSymbol, which rejects unknown characters.
    void scanToken(Token &t)
    {
        const QChar c = at(m_i);
        if (isIdentStart(c)) {
            const qsizetype start = m_i;
            while (isIdentPart(at(m_i)))
                ++m_i;
            t.text = m_src.mid(start, m_i - start);
            // name is the upper-cased spelling used for look-ups, so "Begin", "BEGIN" and "begin"
            // all give Tok::Begin while text keeps the original for messages.
            t.name = t.text.toUpper();
            t.kind = reservedWords().value(t.name, Tok::Ident);
            return;
        }
        // A "$" counts as a number only with a hex digit after it; a lone "$" falls through to
        // scanSymbol and fails as an illegal character.
        if (c.isDigit() || (c == QLatin1Char('$') && isHexDigit(at(m_i + 1)))) {
            scanNumber(t);
            return;
        }
        // "#" starts a string only when a digit or "$" follows, the two forms of a character code.
        if (c == QLatin1Char('\'') || (c == QLatin1Char('#') && (at(m_i + 1).isDigit() || at(m_i + 1) == QLatin1Char('$')))) {
            scanString(t);
            return;
        }
        scanSymbol(t);
    }

    static bool isHexDigit(QChar c)
    {
        // Accepts 0-9 and a-f in either case.
        return c.isDigit() || (c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f'));
    }

    void scanNumber(Token &t)
    {
        const SourcePos pos{m_line, column()};
        const qsizetype start = m_i;
        bool ok = false;
        // The hex digits are converted as an unsigned 64-bit value and then reinterpreted, so
        // "$FFFFFFFFFFFFFFFF" becomes -1; more than sixteen digits fail conversion and raise
        // Invalid number.
        if (at(m_i) == QLatin1Char('$')) {
            ++m_i;
            while (isHexDigit(at(m_i)))
                ++m_i;
            t.kind = Tok::Int;
            t.intValue = qint64(m_src.mid(start + 1, m_i - start - 1).toULongLong(&ok, 16));
        } else {
            while (at(m_i).isDigit())
                ++m_i;
            bool isFloat = false;
            // "1..5" is a range, not the number "1.".
            if (at(m_i) == QLatin1Char('.') && at(m_i + 1).isDigit()) {
                isFloat = true;
                ++m_i;
                while (at(m_i).isDigit())
                    ++m_i;
            }
            // An exponent is taken only when a digit follows the "e", directly or after a sign, so
            // "2e" lexes as Int 2 then the identifier e, while "2e-3" and "2.5E+1" become Float.
            if ((at(m_i) == QLatin1Char('e') || at(m_i) == QLatin1Char('E'))
                && (at(m_i + 1).isDigit() || ((at(m_i + 1) == QLatin1Char('+') || at(m_i + 1) == QLatin1Char('-')) && at(m_i + 2).isDigit()))) {
                isFloat = true;
                // Skips the "e" and the digit or sign that the test above already checked.
                m_i += 2;
                while (at(m_i).isDigit())
                    ++m_i;
            }
            const QString text = m_src.mid(start, m_i - start);
            if (isFloat) {
                t.kind = Tok::Float;
                t.floatValue = text.toDouble(&ok);
            } else {
                t.kind = Tok::Int;
                t.intValue = text.toLongLong(&ok);
                if (!ok) {
                    // Too large for Int64: Delphi reads it as a real constant.
                    t.kind = Tok::Float;
                    t.floatValue = text.toDouble(&ok);
                }
            }
        }
        // One exit for both paths reports the whole scanned slice as the near text.
        if (!ok)
            fail(pos, QStringLiteral("Invalid number"), m_src.mid(start, m_i - start));
    }

    // Reads a chain of adjacent quoted pieces and #codes into one strValue, so 'ab'#9'c' is a
    // single Str token of four code units; a blank between pieces ends the token, and the next
    // piece starts a new one.
    void scanString(Token &t)
    {
        t.kind = Tok::Str;
        for (;;) {
            if (at(m_i) == QLatin1Char('\'')) {
                const SourcePos pos{m_line, column()};
                ++m_i;
                for (;;) {
                    // The end of text or any line end before the closing quote is an error at the
                    // opening quote.
                    if (m_i >= m_src.size() || at(m_i) == QLatin1Char('\n') || at(m_i) == QLatin1Char('\r'))
                        fail(pos, QStringLiteral("Unterminated string"), QStringLiteral("'"));
                    if (at(m_i) == QLatin1Char('\'')) {
                        // A doubled quote inside a piece stands for one quote character and does
                        // not close the piece.
                        if (at(m_i + 1) == QLatin1Char('\'')) {
                            t.strValue += QLatin1Char('\'');
                            m_i += 2;
                            continue;
                        }
                        ++m_i;
                        break;
                    }
                    t.strValue += at(m_i++);
                }
            } else if (at(m_i) == QLatin1Char('#')) {
                const SourcePos pos{m_line, column()};
                // start points just after "#"; in the hex form the digits begin one further, past
                // "$".
                const qsizetype start = ++m_i;
                bool ok = false;
                uint code;
                if (at(m_i) == QLatin1Char('$')) {
                    ++m_i;
                    while (isHexDigit(at(m_i)))
                        ++m_i;
                    code = m_src.mid(start + 1, m_i - start - 1).toUInt(&ok, 16);
                } else {
                    while (at(m_i).isDigit())
                        ++m_i;
                    code = m_src.mid(start, m_i - start).toUInt(&ok, 10);
                }
                // Codes above 0xFFFF don't fit one UTF-16 code unit and are rejected, as is "#$"
                // with no digits, whose empty slice fails conversion.
                if (!ok || code > 0xFFFF)
                    fail(pos, QStringLiteral("Invalid character code"), m_src.mid(start - 1, m_i - start + 1));
                t.strValue += QChar(char16_t(code));
            } else {
                // Neither a quote nor "#" follows, so the literal is complete.
                return;
            }
        }
    }

    // Two-character operators are tried before their one-character prefixes, so "<=" and ":=" are
    // single tokens and "..." lexes as DotDot then Dot.
    void scanSymbol(Token &t)
    {
        const QChar c = at(m_i), n = at(m_i + 1);
        // Both helpers set the kind and advance past the consumed characters; run takes the token
        // text from the slice afterwards.
        auto two = [&](Tok kind) { t.kind = kind; m_i += 2; };
        auto one = [&](Tok kind) { t.kind = kind; m_i += 1; };
        switch (c.unicode()) {
        case '+': return one(Tok::Plus);
        case '-': return one(Tok::Minus);
        case '*': return one(Tok::Star);
        case '/': return one(Tok::Slash);
        case '=': return one(Tok::Eq);
        case '<':
            if (n == QLatin1Char('>')) return two(Tok::NotEq);
            if (n == QLatin1Char('=')) return two(Tok::LessEq);
            return one(Tok::Less);
        case '>':
            if (n == QLatin1Char('=')) return two(Tok::GreaterEq);
            return one(Tok::Greater);
        case ':':
            if (n == QLatin1Char('=')) return two(Tok::Assign);
            return one(Tok::Colon);
        case '(': return one(Tok::LParen);
        case ')': return one(Tok::RParen);
        case '[': return one(Tok::LBracket);
        case ']': return one(Tok::RBracket);
        case ',': return one(Tok::Comma);
        case ';': return one(Tok::Semicolon);
        case '.':
            if (n == QLatin1Char('.')) return two(Tok::DotDot);
            return one(Tok::Dot);
        case '^': return one(Tok::Caret);
        case '@': return one(Tok::At);
        default:
            fail({m_line, column()}, QStringLiteral("Illegal character in input file"), QString(c));
        }
    }

    // Refers to the text passed to tokenize rather than holding its own copy.
    const QString &m_src;
    // Cursor into m_src, as a UTF-16 index.
    qsizetype m_i = 0;
    // Index of the first character of the current line, the base for column().
    qsizetype m_lineStart = 0;
    // 1-based line number, raised only by newline().
    int m_line = 1;
};

} // namespace

// Each call uses a fresh Lexer, so no state carries over from one script to the next.
std::vector<Token> tokenize(const QString &source)
{
    return Lexer(source).run();
}

// The End token's text is empty, so it gets a fixed phrase instead.
QString tokenDisplay(const Token &token)
{
    return token.kind == Tok::End ? QStringLiteral("end of text") : token.text;
}

QString tokenKindText(Tok kind)
{
    switch (kind) {
    case Tok::End: return QStringLiteral("end of text");
    case Tok::Ident: return QStringLiteral("identifier");
    case Tok::Int: case Tok::Float: return QStringLiteral("number");
    case Tok::Str: return QStringLiteral("string");
    case Tok::Plus: return QStringLiteral("'+'");
    case Tok::Minus: return QStringLiteral("'-'");
    case Tok::Star: return QStringLiteral("'*'");
    case Tok::Slash: return QStringLiteral("'/'");
    case Tok::Eq: return QStringLiteral("'='");
    case Tok::NotEq: return QStringLiteral("'<>'");
    case Tok::Less: return QStringLiteral("'<'");
    case Tok::Greater: return QStringLiteral("'>'");
    case Tok::LessEq: return QStringLiteral("'<='");
    case Tok::GreaterEq: return QStringLiteral("'>='");
    case Tok::Assign: return QStringLiteral("':='");
    case Tok::LParen: return QStringLiteral("'('");
    case Tok::RParen: return QStringLiteral("')'");
    case Tok::LBracket: return QStringLiteral("'['");
    case Tok::RBracket: return QStringLiteral("']'");
    case Tok::Comma: return QStringLiteral("','");
    case Tok::Semicolon: return QStringLiteral("';'");
    case Tok::Colon: return QStringLiteral("':'");
    case Tok::Dot: return QStringLiteral("'.'");
    case Tok::DotDot: return QStringLiteral("'..'");
    case Tok::Caret: return QStringLiteral("'^'");
    case Tok::At: return QStringLiteral("'@'");
    default:
        // Reserved words are found by a linear search of the map and shown lower-cased in quotes,
        // e.g. Tok::Downto gives 'downto'; a kind found nowhere gives an empty string.
        for (auto it = reservedWords().begin(); it != reservedWords().end(); ++it)
            if (it.value() == kind)
                return QLatin1Char('\'') + it.key().toLower() + QLatin1Char('\'');
        return QString();
    }
}

} // namespace kt::script
