/*
 * Compiles a filter condition's text once into a tree of nodes, then evaluates that tree against
 * each row's stored values. A Lexer turns the text into tokens, and a recursive-descent Parser
 * builds nodes with this precedence: or, and, not, comparison, sum, product, unary minus. A field
 * compared with a literal becomes a FieldLiteralNode, whose literal is converted once at parse
 * time. Evaluation uses three-valued logic: a Truth of nullopt means unknown, and null operands
 * mostly give unknown. accepts() takes a row only when the root is definitely true.
 */
#include "platform/dataset/filterexpression.h"
#include "platform/dataset/dataseterror.h"
#include "platform/dataset/values.h"
#include "platform/dataset/valuecodec.h"

#include <QRegularExpression>
#include <optional>

namespace kt::dataset {

namespace {

// A value met while evaluating: either a field's stored value (typed) or a
// literal / computed value in its public form.
//
// Copying the row's values and the literals for every row took 60% of a
// filter: a value that outlives the evaluation is referred to instead.
struct Value {
    Value() = default;
    // Owns a value that exists only during this evaluation: the result of arithmetic, of a text
    // function or of a condition used as a value.
    Value(QVariant computed, std::optional<FieldType> type) : own(std::move(computed)), fieldType(type) {}
    // Points at a value without copying it. The referent must outlive the Value, which holds for a
    // row's values and a LiteralNode's literal during one accepts() call.
    static Value of(const QVariant &held, std::optional<FieldType> type)
    {
        Value r;
        r.held = &held;
        r.fieldType = type;
        return r;
    }
    const QVariant &v() const { return held ? *held : own; }
    // Null is an invalid QVariant, so a null field and a null literal look alike here.
    bool isNull() const { return !v().isValid(); }

    QVariant own;
    const QVariant *held = nullptr; // a row's or a literal's value
    // Set only for a value read straight from a field; it tells comparisons and conversions that
    // the QVariant is in stored form, not public form.
    std::optional<FieldType> fieldType;
};

using Truth = std::optional<bool>;

// Every node gets this by reference. row is indexed by field index with no bounds check, so it
// must hold a value for every field the expression names.
struct Context {
    const std::vector<QVariant> &row;
    const FilterExpression::Options &options;
};

} // namespace

// Each node type overrides value(), truth() or both. The two defaults call each other, so a node
// that overrode neither would recurse without end.
struct FilterExpression::Node {
    virtual ~Node() = default;
    virtual Value value(const Context &c) const
    {
        // A condition used as a value becomes a bool, or null when its truth is unknown.
        const Truth t = truth(c);
        return t ? Value{QVariant(*t), {}} : Value{};
    }
    virtual Truth truth(const Context &c) const
    {
        // Turns a value into a truth. Null is unknown and a bool is itself. Anything else is true
        // when its number is nonzero, read through the field's type, or as Float for an untyped
        // value.
        const Value v = value(c);
        if (v.isNull())
            return std::nullopt;
        if (v.v().typeId() == QMetaType::Bool)
            return v.v().toBool();
        return values::toDouble(v.fieldType.value_or(FieldType::Float), v.v()) != 0;
    }
};

namespace {

using Node = FilterExpression::Node;
using NodePtr = std::unique_ptr<Node>;

// Keeps the parsed literal for the life of the tree, so values can point at it instead of copying
// it.
struct LiteralNode : Node {
    QVariant literal;
    explicit LiteralNode(QVariant v) : literal(std::move(v)) {}
    Value value(const Context &) const override { return Value::of(literal, {}); }
};

// Points at the row's stored value and carries the field's type, so later steps know that value is
// in stored form.
struct FieldNode : Node {
    int index;
    FieldType type;
    FieldNode(int i, FieldType t) : index(i), type(t) {}
    Value value(const Context &c) const override { return Value::of(c.row[size_t(index)], type); }
};

std::optional<double> numeric(const Value &v)
{
    if (v.isNull())
        return std::nullopt;
    if (v.fieldType) {
        if (isNumericType(*v.fieldType) || *v.fieldType == FieldType::Boolean)
            return values::toDouble(*v.fieldType, v.v());
    }
    if (v.v().typeId() != QMetaType::QString)
        return v.v().toDouble();
    double d = 0;
    if (!codec::parseFloat(v.v().toString(), d))
        return std::nullopt;
    return d;
}

// Gives the text form used by concatenation, LIKE, prefix matches and the last-resort comparison.
// A field goes through values::toText for its type, a double through codec::floatToText, and
// anything else through QVariant::toString.
QString textOf(const Value &v)
{
    if (v.fieldType)
        return values::toText(*v.fieldType, v.v());
    if (v.v().typeId() == QMetaType::Double)
        return codec::floatToText(v.v().toDouble());
    return v.v().toString();
}

// True for a text literal and for computed text (upper, concatenation), which is untyped as well;
// a String field has a fieldType, so it never counts.
bool isTextLiteral(const Value &v)
{
    return !v.fieldType && v.v().typeId() == QMetaType::QString;
}

// Three-way comparison of two values; nullopt when either is null or they
// cannot be compared.
std::optional<int> compareValues(const Value &a, const Value &b, const FilterExpression::Options &o)
{
    if (a.isNull() || b.isNull())
        return std::nullopt;
    // Two fields of one type compare in their stored form.
    if (a.fieldType && b.fieldType && *a.fieldType == *b.fieldType)
        return values::compareStored(*a.fieldType, a.v(), b.v(), o.caseInsensitive);
    if (a.fieldType && !b.fieldType) // a literal or a computed value is in its public form already
        return values::compareLoose(*a.fieldType, a.v(), b.v(), o.caseInsensitive);
    // Fields of different types: the right one is turned into its public form, so compareLoose
    // sees one stored value and one public value, as in the literal case.
    if (a.fieldType)
        return values::compareLoose(*a.fieldType, a.v(), values::toPublic(*b.fieldType, b.v()), o.caseInsensitive);
    // An untyped value on the left: compareLoose takes the typed side first, so the sign of the
    // result is flipped back. A nullopt result passes through unchanged.
    if (b.fieldType) {
        const auto r = values::compareLoose(*b.fieldType, b.v(), a.v(), o.caseInsensitive);
        if (!r)
            return r;
        return -*r;
    }
    // Two untyped values compare as numbers unless both are text. 10 against '9' compares 10 with
    // 9 and gives 1 when parseFloat reads '9'. '10' against '9' compares as text and gives -1.
    if (!isTextLiteral(a) || !isTextLiteral(b)) {
        const auto x = numeric(a), y = numeric(b);
        if (x && y)
            return *x < *y ? -1 : (*x > *y ? 1 : 0);
    }
    // Last resort: text order under the case option, clamped to -1, 0 or 1.
    const int c = QString::compare(textOf(a), textOf(b), o.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

bool prefixPattern(const Value &v, const FilterExpression::Options &o)
{
    // A trailing '*' means starts-with. It applies only to a text literal on the right, and only
    // while noPartialCompare is off. The cast is sound because isTextLiteral has already checked
    // that the value is a QString.
    return !o.noPartialCompare && isTextLiteral(v) && static_cast<const QString *>(v.v().constData())->endsWith(QLatin1Char('*'));
}

enum class CompareOp { Eq, Ne, Lt, Gt, Le, Ge };

// General comparison for the pairs that FieldLiteralNode does not take: two fields, computed
// values, Blob fields, and a prefix pattern against a non-text field.
struct CompareNode : Node {
    CompareOp op;
    NodePtr left, right;
    CompareNode(CompareOp o, NodePtr l, NodePtr r) : op(o), left(std::move(l)), right(std::move(r)) {}
    Truth truth(const Context &c) const override
    {
        const Value a = left->value(c), b = right->value(c);
        // Example: Name = 'Sm*' keeps rows whose text form starts with 'Sm', and Name <> 'Sm*'
        // keeps the rest. A null left side skips this branch and comes out unknown below.
        if ((op == CompareOp::Eq || op == CompareOp::Ne) && prefixPattern(b, c.options) && !a.isNull()) {
            const QString prefix = b.v().toString().chopped(1);
            const bool match = textOf(a).startsWith(prefix, c.options.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
            return op == CompareOp::Eq ? match : !match;
        }
        // A null or incomparable pair is unknown for every operator, so neither = nor <> accepts a
        // row whose field is null.
        const auto r = compareValues(a, b, c.options);
        if (!r)
            return std::nullopt;
        switch (op) {
        case CompareOp::Eq: return *r == 0;
        case CompareOp::Ne: return *r != 0;
        case CompareOp::Lt: return *r < 0;
        case CompareOp::Gt: return *r > 0;
        case CompareOp::Le: return *r <= 0;
        case CompareOp::Ge: return *r >= 0;
        }
        return std::nullopt;
    }
};

// A field compared with a literal, the literal turned once into what the
// field's comparison needs. Profiled: converting the literal on every row
// (QVariant::toDouble, QVariant::toString, a Value per side) was most of a
// filter, so this node reads the stored value in place and compares typed.
// It answers exactly as compareValues would for the same pair.
struct FieldLiteralNode : Node {
    // Unknown: the literal is null or does not convert, so every row is unknown. Integer compares
    // 64-bit integers exactly and Real compares doubles. Boolean orders false before true. Text
    // and Prefix compare the QString directly. Stored compares against the literal converted to
    // the field's stored form.
    enum class Kind { Unknown, Integer, Real, Boolean, Text, Prefix, Stored };

    CompareOp op;         // with the field on the left
    int index;
    FieldType type;
    Kind kind = Kind::Unknown;
    qint64 integer = 0;
    double real = 0;
    bool boolean = false;
    QString text;         // Text: the literal's text; Prefix: the prefix
    QVariant stored;      // Stored: the literal in the field's stored form
    Qt::CaseSensitivity cs = Qt::CaseSensitive;

    FieldLiteralNode(CompareOp o, int i, FieldType t) : op(o), index(i), type(t) {}

    static int cmpReal(double a, double b) { return a < b ? -1 : (a > b ? 1 : 0); }

    Truth truth(const Context &c) const override
    {
        // Reads the value in place. The casts below rely on a non-null stored value holding the
        // type that fieldtypes.h gives for the field type.
        const QVariant &v = c.row[size_t(index)];
        if (values::isNull(v))
            return std::nullopt;
        int r = 0;
        switch (kind) {
        case Kind::Unknown:
            return std::nullopt;
        // Integer and LargeInt fields against an integer literal. Staying in qint64 keeps
        // 9007199254740993 apart from 9007199254740992, which are equal as doubles.
        case Kind::Integer: {
            const qint64 s = type == FieldType::Integer ? qint64(*static_cast<const int *>(v.constData()))
                                                        : qint64(*static_cast<const qlonglong *>(v.constData()));
            r = s < integer ? -1 : (s > integer ? 1 : 0);
            break;
        }
        case Kind::Real: {
            double s;
            switch (type) {
            case FieldType::Integer: s = double(*static_cast<const int *>(v.constData())); break;
            case FieldType::LargeInt: s = double(*static_cast<const qlonglong *>(v.constData())); break;
            case FieldType::Float: s = *static_cast<const double *>(v.constData()); break;
            default: s = values::toDouble(type, v); break;
            }
            r = cmpReal(s, real);
            break;
        }
        case Kind::Boolean: {
            const bool s = *static_cast<const bool *>(v.constData());
            // false sorts before true: a true field against a false literal gives 1, and a false
            // field against a true literal gives -1.
            r = s == boolean ? 0 : (s ? 1 : -1);
            break;
        }
        case Kind::Text:
            r = QString::compare(*static_cast<const QString *>(v.constData()), text, cs);
            break;
        // Only = and <> build a Prefix node, so any op other than Eq here is <>.
        case Kind::Prefix: {
            const bool match = static_cast<const QString *>(v.constData())->startsWith(text, cs);
            return op == CompareOp::Eq ? match : !match;
        }
        case Kind::Stored:
            r = values::compareStored(type, v, stored);
            break;
        }
        switch (op) {
        case CompareOp::Eq: return r == 0;
        case CompareOp::Ne: return r != 0;
        case CompareOp::Lt: return r < 0;
        case CompareOp::Gt: return r > 0;
        case CompareOp::Le: return r <= 0;
        case CompareOp::Ge: return r >= 0;
        }
        return std::nullopt;
    }
};

// The number numberOf() finds in a literal (literals are integers, doubles,
// text or booleans).
std::optional<double> literalNumber(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::LongLong: return double(v.toLongLong());
    case QMetaType::Double: return v.toDouble();
    case QMetaType::Bool: return v.toBool() ? 1.0 : 0.0;
    case QMetaType::QString: {
        double d = 0;
        if (codec::parseFloat(v.toString(), d))
            return d;
        return std::nullopt;
    }
    default: return std::nullopt;
    }
}

// Builds the node for "field op literal" (fieldOnLeft) or "literal op field";
// nullptr when the pair keeps the general path.
NodePtr fieldLiteralNode(CompareOp op, const FieldNode &field, const QVariant &literal, bool fieldOnLeft,
                         const FilterExpression::Options &o)
{
    // The parser makes only LongLong, Double, Bool, QString or null literals; any other type keeps
    // the general path.
    const int t = literal.typeId();
    if (literal.isValid() && t != QMetaType::LongLong && t != QMetaType::Double && t != QMetaType::Bool && t != QMetaType::QString)
        return nullptr;
    if (!fieldOnLeft) { // literal op field is field op' literal with the order turned round
        // Example: 5 < Qty becomes Qty > 5; = and <> read the same both ways round.
        switch (op) {
        case CompareOp::Lt: op = CompareOp::Gt; break;
        case CompareOp::Gt: op = CompareOp::Lt; break;
        case CompareOp::Le: op = CompareOp::Ge; break;
        case CompareOp::Ge: op = CompareOp::Le; break;
        default: break;
        }
    }
    auto node = std::make_unique<FieldLiteralNode>(op, field.index, field.type);
    using Kind = FieldLiteralNode::Kind;
    // The case option is fixed into the node here, at parse time.
    node->cs = o.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    // A null literal makes every comparison unknown, as a null side does in compareValues.
    if (!literal.isValid()) {
        node->kind = Kind::Unknown;
        return node;
    }
    // Only a literal on the right can be a prefix pattern, as in prefixPattern; a '*' in a literal
    // on the left is plain text.
    const bool prefix = fieldOnLeft && (op == CompareOp::Eq || op == CompareOp::Ne) && !o.noPartialCompare
                        && t == QMetaType::QString && literal.toString().endsWith(QLatin1Char('*'));
    switch (field.type) {
    case FieldType::Integer:
    case FieldType::LargeInt:
        // A prefix pattern against a non-text field keeps the general path, which matches the
        // field's text form.
        if (prefix)
            return nullptr;
        // An integer literal compares as an integer. Any other literal for an integer field falls
        // through to the Real handling.
        if (t == QMetaType::LongLong) {
            node->kind = Kind::Integer;
            node->integer = literal.toLongLong();
            return node;
        }
        [[fallthrough]];
    case FieldType::Float:
    case FieldType::Currency: {
        if (prefix)
            return nullptr;
        // Example: Price > 'abc' makes the node Unknown when parseFloat rejects 'abc', so no row
        // passes.
        const auto d = literalNumber(literal);
        node->kind = d ? Kind::Real : Kind::Unknown;
        node->real = d.value_or(0);
        return node;
    }
    case FieldType::Boolean:
        if (prefix)
            return nullptr;
        // A text literal converts the way setting a Boolean field would (values::toStorage), and
        // text that throws leaves the node Unknown. A number literal counts as true when it is
        // nonzero.
        if (t == QMetaType::Bool) {
            node->boolean = literal.toBool();
        } else if (t == QMetaType::QString) {
            try {
                node->boolean = values::toStorage(FieldType::Boolean, 0, literal, QString()).toBool();
            } catch (const DataSetError &) {
                node->kind = Kind::Unknown;
                return node;
            }
        } else {
            // Only LongLong or Double literals reach this line, and for those literalNumber always
            // has a value.
            node->boolean = *literalNumber(literal) != 0;
        }
        node->kind = Kind::Boolean;
        return node;
    case FieldType::String:
    case FieldType::Memo:
        if (prefix) {
            node->kind = Kind::Prefix;
            node->text = literal.toString().chopped(1);
            return node;
        }
        node->kind = Kind::Text;
        // The literal is converted with the Memo type and no size, so a number literal compares by
        // its text form.
        node->text = values::toStorage(FieldType::Memo, 0, literal, QString()).toString();
        return node;
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::DateTime:
        if (prefix)
            return nullptr;
        // A literal that does not convert throws DataSetError. The error is caught here and leaves
        // the node Unknown instead of failing the parse.
        try {
            node->stored = values::toStorage(field.type, 0, literal, QString());
        } catch (const DataSetError &) {
        }
        node->kind = node->stored.isValid() ? Kind::Stored : Kind::Unknown;
        return node;
    // Blob fields always use the general path.
    case FieldType::Blob:
        return nullptr;
    }
    return nullptr;
}

// Three-valued logic. AND is false if either side is false, true only when both are true, and
// otherwise unknown. OR is true if either side is true, false only when both are false. The right
// side is skipped only when the left side decides alone, so unknown AND false is false and unknown
// OR true is true.
struct LogicNode : Node {
    bool isAnd;
    NodePtr left, right;
    LogicNode(bool a, NodePtr l, NodePtr r) : isAnd(a), left(std::move(l)), right(std::move(r)) {}
    Truth truth(const Context &c) const override
    {
        const Truth a = left->truth(c);
        if (isAnd) {
            if (a && !*a)
                return false;
            const Truth b = right->truth(c);
            if (b && !*b)
                return false;
            if (a && b)
                return true;
            return std::nullopt;
        }
        if (a && *a)
            return true;
        const Truth b = right->truth(c);
        if (b && *b)
            return true;
        if (a && b)
            return false;
        return std::nullopt;
    }
};

// not of unknown stays unknown, so not (Qty > 5) also rejects rows whose Qty is null.
struct NotNode : Node {
    NodePtr operand;
    explicit NotNode(NodePtr o) : operand(std::move(o)) {}
    Truth truth(const Context &c) const override
    {
        const Truth t = operand->truth(c);
        if (!t)
            return t;
        return !*t;
    }
};

struct IsNullNode : Node {
    NodePtr operand;
    bool negate;
    IsNullNode(NodePtr o, bool n) : operand(std::move(o)), negate(n) {}
    // Never unknown, so this is the one test that can accept rows with a null operand.
    Truth truth(const Context &c) const override { return operand->value(c).isNull() != negate; }
};

// A match returns at once. Without one, any unknown comparison makes the whole test unknown: 2 in
// (1, null) is unknown, so 2 not in (1, null) is unknown too and the row is rejected.
struct InNode : Node {
    NodePtr operand;
    std::vector<NodePtr> list;
    bool negate;
    Truth truth(const Context &c) const override
    {
        const Value a = operand->value(c);
        if (a.isNull())
            return std::nullopt;
        bool unknown = false;
        for (const NodePtr &item : list) {
            const auto r = compareValues(a, item->value(c), c.options);
            if (!r)
                unknown = true;
            else if (*r == 0)
                return !negate;
        }
        if (unknown)
            return std::nullopt;
        return negate;
    }
};

// % matches any run of characters, _ matches exactly one, and every other character matches
// itself, across the whole text. The pattern may come from the row, so the compiled regex is
// cached and rebuilt only when the pattern text or the case option changes.
struct LikeNode : Node {
    NodePtr operand, pattern;
    bool negate;
    LikeNode(NodePtr o, NodePtr p, bool n) : operand(std::move(o)), pattern(std::move(p)), negate(n) {}
    Truth truth(const Context &c) const override
    {
        const Value a = operand->value(c), p = pattern->value(c);
        if (a.isNull() || p.isNull())
            return std::nullopt;
        const QString patternText = textOf(p);
        if (!m_compiled || patternText != m_lastPattern || c.options.caseInsensitive != m_lastCaseInsensitive) {
            m_compiled = true;
            m_lastPattern = patternText;
            m_lastCaseInsensitive = c.options.caseInsensitive;
            m_regex = compile(patternText, c.options.caseInsensitive);
        }
        return m_regex.match(textOf(a)).hasMatch() != negate;
    }

private:
    static QRegularExpression compile(const QString &pattern, bool caseInsensitive)
    {
        QString rx;
        for (QChar ch : pattern) {
            if (ch == QLatin1Char('%'))
                rx += QLatin1String(".*");
            else if (ch == QLatin1Char('_'))
                rx += QLatin1Char('.');
            else
                rx += QRegularExpression::escape(QString(ch));
        }
        // DotMatchesEverything lets % and _ match line breaks in Memo text as well.
        return QRegularExpression(QRegularExpression::anchoredPattern(rx),
                                  caseInsensitive ? QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption
                                                  : QRegularExpression::DotMatchesEverythingOption);
    }

    // mutable because the cache changes inside the const truth().
    mutable bool m_compiled = false;
    mutable QString m_lastPattern;
    mutable bool m_lastCaseInsensitive = false;
    mutable QRegularExpression m_regex;
};

enum class ArithOp { Add, Sub, Mul, Div, Neg };

// Results are always untyped doubles or text: 7 / 2 gives 3.5. Division by zero, a null operand or
// a non-numeric operand gives null.
struct ArithNode : Node {
    ArithOp op;
    NodePtr left, right; // right is empty for negation
    ArithNode(ArithOp o, NodePtr l, NodePtr r) : op(o), left(std::move(l)), right(std::move(r)) {}
    Value value(const Context &c) const override
    {
        const Value a = left->value(c);
        if (op == ArithOp::Neg) {
            const auto x = numeric(a);
            return x ? Value{QVariant(-*x), {}} : Value{};
        }
        const Value b = right->value(c);
        if (a.isNull() || b.isNull())
            return {};
        if (op == ArithOp::Add) {
            // + joins text when either side is text (a String or Memo field, a text literal or
            // computed text), so 'A' + 1 gives 'A1'.
            const bool textual = (a.fieldType ? isTextType(*a.fieldType) : isTextLiteral(a))
                                 || (b.fieldType ? isTextType(*b.fieldType) : isTextLiteral(b));
            if (textual)
                return {QVariant(textOf(a) + textOf(b)), {}};
        }
        const auto x = numeric(a), y = numeric(b);
        if (!x || !y)
            return {};
        switch (op) {
        case ArithOp::Add: return {QVariant(*x + *y), {}};
        case ArithOp::Sub: return {QVariant(*x - *y), {}};
        case ArithOp::Mul: return {QVariant(*x * *y), {}};
        case ArithOp::Div: return *y == 0 ? Value{} : Value{QVariant(*x / *y), {}};
        case ArithOp::Neg: break;
        }
        return {};
    }
};

enum class TextFunc { Upper, Lower, Trim };

struct FuncNode : Node {
    TextFunc func;
    NodePtr arg;
    FuncNode(TextFunc f, NodePtr a) : func(f), arg(std::move(a)) {}
    // Works on the text form of any value, so upper(Qty) turns a number into text; null stays
    // null.
    Value value(const Context &c) const override
    {
        const Value a = arg->value(c);
        if (a.isNull())
            return {};
        const QString s = textOf(a);
        switch (func) {
        case TextFunc::Upper: return {QVariant(s.toUpper()), {}};
        case TextFunc::Lower: return {QVariant(s.toLower()), {}};
        case TextFunc::Trim: return {QVariant(s.trimmed()), {}};
        }
        return {};
    }
};

// ---------------------------------------------------------------- lexer

enum class Tok { End, Ident, Number, Text, LParen, RParen, Comma, Op };

// pos is 1-based: the token's first character, or one past the end of the text. Error messages
// report it.
struct Token {
    Tok kind = Tok::End;
    QString text;
    int pos = 0;
};

// Keeps one token of lookahead. The constructor reads the first token, and take() returns the
// current one and reads the next. m_s is a reference, so the text must outlive the lexer.
class Lexer {
public:
    explicit Lexer(const QString &s) : m_s(s) { advance(); }
    const Token &peek() const { return m_tok; }
    Token take()
    {
        Token t = m_tok;
        advance();
        return t;
    }

private:
    void advance()
    {
        while (m_i < m_s.size() && m_s.at(m_i).isSpace())
            ++m_i;
        m_tok = Token{};
        m_tok.pos = int(m_i) + 1;
        if (m_i >= m_s.size())
            return;
        const QChar c = m_s.at(m_i);
        // Text in single or double quotes. The quote doubled inside stands for itself, so 'it''s'
        // reads as it's.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const QChar quote = c;
            QString text;
            ++m_i;
            for (;;) {
                if (m_i >= m_s.size())
                    fail(m_tok.pos, QStringLiteral("unterminated text"));
                if (m_s.at(m_i) == quote) {
                    if (m_i + 1 < m_s.size() && m_s.at(m_i + 1) == quote) {
                        text += quote;
                        m_i += 2;
                        continue;
                    }
                    ++m_i;
                    break;
                }
                text += m_s.at(m_i++);
            }
            m_tok.kind = Tok::Text;
            m_tok.text = text;
            return;
        }
        // A number starts with a digit, or with a dot followed by a digit. Dots are taken without
        // a check, so 1.2.3 becomes one token that numberLiteral rejects. An exponent is taken
        // only when a digit follows it, so in 2e the e starts an identifier.
        if (c.isDigit() || (c == QLatin1Char('.') && m_i + 1 < m_s.size() && m_s.at(m_i + 1).isDigit())) {
            const qsizetype start = m_i;
            while (m_i < m_s.size() && (m_s.at(m_i).isDigit() || m_s.at(m_i) == QLatin1Char('.')))
                ++m_i;
            if (m_i < m_s.size() && (m_s.at(m_i) == QLatin1Char('e') || m_s.at(m_i) == QLatin1Char('E'))) {
                qsizetype j = m_i + 1;
                if (j < m_s.size() && (m_s.at(j) == QLatin1Char('+') || m_s.at(j) == QLatin1Char('-')))
                    ++j;
                if (j < m_s.size() && m_s.at(j).isDigit()) {
                    m_i = j;
                    while (m_i < m_s.size() && m_s.at(m_i).isDigit())
                        ++m_i;
                }
            }
            m_tok.kind = Tok::Number;
            m_tok.text = m_s.mid(start, m_i - start);
            return;
        }
        // Brackets hold a field name with any characters, spaces included, up to the first ']';
        // there is no escape for ']'.
        if (c == QLatin1Char('[')) {
            const qsizetype end = m_s.indexOf(QLatin1Char(']'), m_i);
            if (end < 0)
                fail(m_tok.pos, QStringLiteral("missing ']'"));
            m_tok.kind = Tok::Ident;
            m_tok.text = m_s.mid(m_i + 1, end - m_i - 1);
            m_i = end + 1;
            return;
        }
        // Identifiers may contain dots, for qualified names such as a.field.
        if (c.isLetter() || c == QLatin1Char('_')) {
            const qsizetype start = m_i;
            while (m_i < m_s.size() && (m_s.at(m_i).isLetterOrNumber() || m_s.at(m_i) == QLatin1Char('_') || m_s.at(m_i) == QLatin1Char('.')))
                ++m_i;
            m_tok.kind = Tok::Ident;
            m_tok.text = m_s.mid(start, m_i - start);
            return;
        }
        switch (c.unicode()) {
        case '(': m_tok.kind = Tok::LParen; ++m_i; return;
        case ')': m_tok.kind = Tok::RParen; ++m_i; return;
        case ',': m_tok.kind = Tok::Comma; ++m_i; return;
        // < can also start <> or <=.
        case '<':
            m_tok.kind = Tok::Op;
            if (m_i + 1 < m_s.size() && (m_s.at(m_i + 1) == QLatin1Char('>') || m_s.at(m_i + 1) == QLatin1Char('='))) {
                m_tok.text = m_s.mid(m_i, 2);
                m_i += 2;
            } else {
                m_tok.text = QStringLiteral("<");
                ++m_i;
            }
            return;
        // != is read as <>, and a lone ! is an error.
        case '>':
        case '!':
            m_tok.kind = Tok::Op;
            if (m_i + 1 < m_s.size() && m_s.at(m_i + 1) == QLatin1Char('=')) {
                m_tok.text = c == QLatin1Char('!') ? QStringLiteral("<>") : QStringLiteral(">=");
                m_i += 2;
                return;
            }
            if (c == QLatin1Char('!'))
                break;
            m_tok.text = QStringLiteral(">");
            ++m_i;
            return;
        case '=': case '+': case '-': case '*': case '/':
            m_tok.kind = Tok::Op;
            m_tok.text = QString(c);
            ++m_i;
            return;
        default:
            break;
        }
        // Any character not handled above ends the parse with its position.
        fail(m_tok.pos, QStringLiteral("unexpected character '%1'").arg(c));
    }

public:
    [[noreturn]] static void fail(int pos, const QString &what)
    {
        throw DataSetError(QStringLiteral("Filter expression error at position %1: %2").arg(pos).arg(what));
    }

private:
    const QString &m_s;
    qsizetype m_i = 0;
    Token m_tok;
};

// ---------------------------------------------------------------- parser

class Parser {
public:
    Parser(const QString &text, const FieldDefs &fields, const FilterExpression::Options &options)
        : m_lex(text), m_fields(fields), m_options(options)
    {
    }

    NodePtr parse()
    {
        NodePtr root = parseOr();
        if (m_lex.peek().kind != Tok::End)
            Lexer::fail(m_lex.peek().pos, QStringLiteral("unexpected '%1'").arg(m_lex.peek().text));
        return root;
    }

private:
    // Nesting (brackets, 'not', unary minus) deeper than this is refused:
    // parsing, evaluating and freeing the tree all recurse over it.
    static constexpr int kMaxDepth = 200;
    // Counts one level of depth while it lives. It is placed in parseOr, so every bracket and
    // function argument counts, in not, and in unary minus over anything but a number.
    struct Deeper {
        Parser &parser;
        Deeper(Parser &p) : parser(p)
        {
            if (++parser.m_depth > kMaxDepth)
                Lexer::fail(parser.m_lex.peek().pos, QStringLiteral("nested more than %1 deep").arg(kMaxDepth));
        }
        ~Deeper() { --parser.m_depth; }
    };

    // Keywords are identifier tokens compared without regard to case, so AND, And and and are the
    // same keyword.
    bool isKeyword(const char *word) const
    {
        return m_lex.peek().kind == Tok::Ident && m_lex.peek().text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
    bool isOp(const char *op) const { return m_lex.peek().kind == Tok::Op && m_lex.peek().text == QLatin1String(op); }
    void expect(Tok kind, const char *what)
    {
        if (m_lex.peek().kind != kind)
            Lexer::fail(m_lex.peek().pos, QStringLiteral("expected %1").arg(QLatin1String(what)));
        m_lex.take();
    }

    // expr := term { 'or' term }
    NodePtr parseOr()
    {
        const Deeper deeper(*this);
        NodePtr left = parseAnd();
        while (isKeyword("or")) {
            m_lex.take();
            left = std::make_unique<LogicNode>(false, std::move(left), parseAnd());
        }
        return left;
    }

    // term := factor { 'and' factor }
    NodePtr parseAnd()
    {
        NodePtr left = parseNot();
        while (isKeyword("and")) {
            m_lex.take();
            left = std::make_unique<LogicNode>(true, std::move(left), parseNot());
        }
        return left;
    }

    // factor := 'not' factor | compare
    NodePtr parseNot()
    {
        if (isKeyword("not")) {
            const Deeper deeper(*this);
            m_lex.take();
            return std::make_unique<NotNode>(parseNot());
        }
        return parseCompare();
    }

    // compare := sum [ op sum | is [not] null | [not] in (...) | [not] like sum ]
    NodePtr parseCompare()
    {
        // Allows at most one comparison per level: in a = b = c, parsing stops after a = b and
        // parse() then fails at the second =.
        NodePtr left = parseSum();
        static const struct { const char *text; CompareOp op; } ops[] = {
            {"=", CompareOp::Eq}, {"<>", CompareOp::Ne}, {"<", CompareOp::Lt},
            {">", CompareOp::Gt}, {"<=", CompareOp::Le}, {">=", CompareOp::Ge},
        };
        // The lexer already delivers <> and <= as single tokens, so the order of this table does
        // not matter.
        for (const auto &o : ops) {
            if (isOp(o.text)) {
                m_lex.take();
                return compareNode(o.op, std::move(left), parseSum());
            }
        }
        if (isKeyword("is")) {
            m_lex.take();
            bool negate = false;
            if (isKeyword("not")) {
                m_lex.take();
                negate = true;
            }
            if (!isKeyword("null"))
                Lexer::fail(m_lex.peek().pos, QStringLiteral("expected null"));
            m_lex.take();
            return std::make_unique<IsNullNode>(std::move(left), negate);
        }
        // This is the infix not of x not in (...) and x not like p; a not before the operand is
        // handled by parseNot.
        bool negate = false;
        if (isKeyword("not")) {
            m_lex.take();
            negate = true;
            if (!isKeyword("in") && !isKeyword("like"))
                Lexer::fail(m_lex.peek().pos, QStringLiteral("expected in or like"));
        }
        if (isKeyword("in")) {
            m_lex.take();
            expect(Tok::LParen, "'('");
            auto node = std::make_unique<InNode>();
            node->operand = std::move(left);
            node->negate = negate;
            // The list needs at least one item; in () fails at ')'.
            node->list.push_back(parseSum());
            while (m_lex.peek().kind == Tok::Comma) {
                m_lex.take();
                node->list.push_back(parseSum());
            }
            expect(Tok::RParen, "')'");
            return node;
        }
        if (isKeyword("like")) {
            m_lex.take();
            return std::make_unique<LikeNode>(std::move(left), parseSum(), negate);
        }
        // A bare sum may stand as a condition. Its truth comes from Node::truth, so Active or Qty
        // alone works as a test.
        return left;
    }

    // sum := product { ('+'|'-') product }
    NodePtr parseSum()
    {
        NodePtr left = parseProduct();
        while (isOp("+") || isOp("-")) {
            const ArithOp op = m_lex.take().text == QLatin1String("+") ? ArithOp::Add : ArithOp::Sub;
            left = std::make_unique<ArithNode>(op, std::move(left), parseProduct());
        }
        return left;
    }

    // product := unary { ('*'|'/') unary }
    NodePtr parseProduct()
    {
        NodePtr left = parseUnary();
        while (isOp("*") || isOp("/")) {
            const ArithOp op = m_lex.take().text == QLatin1String("*") ? ArithOp::Mul : ArithOp::Div;
            left = std::make_unique<ArithNode>(op, std::move(left), parseUnary());
        }
        return left;
    }

    // unary := '-' unary | primary
    NodePtr parseUnary()
    {
        if (isOp("-")) {
            m_lex.take();
            // A minus directly before a number is folded into the literal, so -5 is the integer -5
            // and -9223372036854775808 still fits in a qlonglong.
            if (m_lex.peek().kind == Tok::Number) {
                const Token t = m_lex.take();
                return numberLiteral(QLatin1Char('-') + t.text, t.pos);
            }
            const Deeper deeper(*this);
            // Otherwise the minus negates the operand at evaluation time, through numeric().
            return std::make_unique<ArithNode>(ArithOp::Neg, parseUnary(), nullptr);
        }
        return parsePrimary();
    }

    // Text without '.' or an exponent becomes a qlonglong. If it overflows, as
    // 99999999999999999999 does, it becomes a double instead.
    NodePtr numberLiteral(const QString &text, int pos)
    {
        bool ok = false;
        if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e'), Qt::CaseInsensitive)) {
            const qlonglong i = text.toLongLong(&ok);
            if (ok)
                return std::make_unique<LiteralNode>(QVariant(i));
        }
        const double d = text.toDouble(&ok);
        if (!ok)
            Lexer::fail(pos, QStringLiteral("bad number '%1'").arg(text));
        return std::make_unique<LiteralNode>(QVariant(d));
    }

    // primary := number | text | null | true | false | field | '(' expr ')' | func '(' expr ')'
    NodePtr parsePrimary()
    {
        const Token t = m_lex.peek();
        switch (t.kind) {
        case Tok::Number:
            m_lex.take();
            return numberLiteral(t.text, t.pos);
        case Tok::Text:
            m_lex.take();
            return std::make_unique<LiteralNode>(QVariant(t.text));
        case Tok::LParen: {
            m_lex.take();
            NodePtr inner = parseOr();
            expect(Tok::RParen, "')'");
            return inner;
        }
        case Tok::Ident: {
            m_lex.take();
            const QString lower = t.text.toLower();
            // null, true and false are reserved even in brackets: [null] is the null literal, not
            // a field.
            if (lower == QLatin1String("null"))
                return std::make_unique<LiteralNode>(QVariant());
            if (lower == QLatin1String("true") || lower == QLatin1String("false"))
                return std::make_unique<LiteralNode>(QVariant(lower == QLatin1String("true")));
            // An identifier followed by '(' must be one of the three text functions; any other
            // name there is an error, not a field.
            if (m_lex.peek().kind == Tok::LParen) {
                static const struct { const char *name; TextFunc f; } funcs[] = {
                    {"upper", TextFunc::Upper}, {"lower", TextFunc::Lower}, {"trim", TextFunc::Trim}};
                for (const auto &f : funcs) {
                    if (lower == QLatin1String(f.name)) {
                        m_lex.take();
                        NodePtr arg = parseOr();
                        expect(Tok::RParen, "')'");
                        return std::make_unique<FuncNode>(f.f, std::move(arg));
                    }
                }
                Lexer::fail(t.pos, QStringLiteral("unknown function '%1'").arg(t.text));
            }
            QString name = t.text;
            // "a.field" as written in SQL-like conditions refers to the field itself.
            const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
            // Example: a.Price refers to Price when no field is named a.Price. The error message
            // still shows the name as written.
            if (dot >= 0 && findField(name) < 0)
                name = name.mid(dot + 1);
            const int index = findField(name);
            if (index < 0)
                throw DataSetError(QStringLiteral("Field '%1' not found").arg(t.text));
            return std::make_unique<FieldNode>(index, m_fields.at(index).type);
        }
        default:
            Lexer::fail(t.pos, t.kind == Tok::End ? QStringLiteral("unexpected end") : QStringLiteral("unexpected '%1'").arg(t.text));
        }
    }

    // Compares names without regard to case; the first match wins.
    int findField(const QString &name) const
    {
        for (int i = 0; i < m_fields.size(); ++i)
            if (m_fields.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }

    NodePtr compareNode(CompareOp op, NodePtr left, NodePtr right) const
    {
        // A field against a literal, in either order, tries the typed fast node. That node copies
        // the field's index and type and converts the literal, so the two original nodes are freed
        // when it is used.
        const auto *lf = dynamic_cast<const FieldNode *>(left.get());
        const auto *rf = dynamic_cast<const FieldNode *>(right.get());
        const auto *ll = dynamic_cast<const LiteralNode *>(left.get());
        const auto *rl = dynamic_cast<const LiteralNode *>(right.get());
        NodePtr fast;
        if (lf && rl)
            fast = fieldLiteralNode(op, *lf, rl->literal, true, m_options);
        else if (ll && rf)
            fast = fieldLiteralNode(op, *rf, ll->literal, false, m_options);
        if (fast)
            return fast;
        return std::make_unique<CompareNode>(op, std::move(left), std::move(right));
    }

    Lexer m_lex;
    const FieldDefs &m_fields;
    const FilterExpression::Options &m_options;
    int m_depth = 0;
};

} // namespace

// Throws DataSetError on a syntax error, on nesting deeper than kMaxDepth or on an unknown field.
// The case and partial-compare options are fixed into the fast nodes during this parse.
FilterExpression::FilterExpression(const QString &text, const FieldDefs &fields, Options options)
    : m_options(options)
{
    Parser parser(text, fields, m_options);
    m_root = parser.parse();
}

FilterExpression::~FilterExpression() = default;
FilterExpression::FilterExpression(FilterExpression &&) noexcept = default;
FilterExpression &FilterExpression::operator=(FilterExpression &&) noexcept = default;

// Unknown counts as false, so a row passes only when the condition is definitely true: a null Qty
// passes neither Qty > 0 nor Qty <= 0.
bool FilterExpression::accepts(const std::vector<QVariant> &row) const
{
    const Context c{row, m_options};
    const Truth t = m_root->truth(c);
    return t && *t;
}

} // namespace kt::dataset
