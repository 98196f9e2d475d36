#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// Reading the expressions of a text: "合计：[SUM(<item."金额">)]" is the
// literal "合计：" and the expression SUM(<item."金额">). An expression is
// turned into plain PascalScript before it is compiled: a field reference
// becomes a call of kFieldFunction with the field's number, an aggregate a
// call of kTotalFunction with the aggregate's number, so that the values come
// from the host as the rows go by and no value is ever written into a script.
namespace kt::report {

inline constexpr char16_t kFieldFunction[] = u"__Field";
inline constexpr char16_t kTotalFunction[] = u"__Total";

struct TextPart {
    QString text; // literal text, or an expression's source
    bool expression = false;
};

// The parts of an object's text. [Page#], [TotalPages#] and [Line#] are the
// expressions Page, TotalPages and Line; a "[" without its "]" is literal.
std::vector<TextPart> splitText(const QString &text);

// A condition written with or without its brackets: "[<a."b">]" and "<a."b">" are the same.
QString unbracketed(const QString &expression);

enum class AggregateKind { Sum, Count, Min, Max, Avg };

struct FieldReference {
    QString dataset;
    QString field;
};

struct AggregateCall {
    AggregateKind kind = AggregateKind::Sum;
    QString argument;     // the rewritten expression summed up; empty for COUNT()
    QString source;       // the argument as written
    QStringList datasets; // the datasets the argument reads
    QString band;         // the data band named as last argument, or empty
};

// The caller numbers the fields and aggregates it is told of.
class ExpressionSink {
public:
    virtual ~ExpressionSink() = default;
    virtual int field(const FieldReference &field) = 0;
    virtual int aggregate(const AggregateCall &call) = 0;
    virtual bool isDataBand(const QString &name) const = 0;
};

struct RewrittenExpression {
    QString script;         // PascalScript
    QStringList datasets;   // datasets whose fields it reads (aggregates left out)
    bool readsPage = false; // uses Page or TotalPages
    bool readsTotalPages = false;
};

// The expression as PascalScript; nullopt with a Chinese message in *error
// when an aggregate is written wrongly.
std::optional<RewrittenExpression> rewriteExpression(const QString &source, ExpressionSink &sink, QString *error);

} // namespace kt::report
