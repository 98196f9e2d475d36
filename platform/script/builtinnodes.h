/*
 * Runtime nodes for standard routines that need more than a generic native call. Each node holds
 * pointers to child nodes that are already compiled. It overrides only the eval methods for its
 * result: evalInt, evalFloat or evalStr for values, and evalDiscard for procedures that change a
 * variable through a ref accessor. String positions are 1-based, and out-of-range positions are
 * clipped or ignored rather than raising errors.
 */
#pragma once

#include "platform/dataset/valuecodec.h"
#include "platform/script/formatting.h"
#include "platform/script/nodes.h"

#include <algorithm>

// Nodes of the standard routines that need more than plain values: var
// parameters (Inc, SetLength, Delete, Insert), open arrays (Format,
// VarArrayOf), flags (StringReplace), type-preserving results (Abs, Min,
// Max) and the fast paths of Length, Copy and IntToStr.
namespace kt::script::builtin {

struct StrLength final : Expr {
    Expr *s;
    qint64 evalInt(Context &ctx) override { return s->evalStr(ctx).size(); }
};

struct ArrLength final : Expr {
    Expr *a;
    qint64 evalInt(Context &ctx) override { return a->refArr(ctx)->size(); }
};

struct ArrHigh final : Expr {
    Expr *a;
    qint64 evalInt(Context &ctx) override
    {
        const ArrayValue *v = a->refArr(ctx);
        // The result is low plus count minus one. With low 0 and 3 elements it is 2, and an empty
        // array gives low - 1.
        return v->low + v->size() - 1;
    }
};

struct IntToStrNode final : Expr {
    Expr *v;
    QString evalStr(Context &ctx) override { return QString::number(v->evalInt(ctx)); }
};

struct CopyNode final : Expr {
    Expr *s, *from, *count = nullptr;
    QString evalStr(Context &ctx) override
    {
        const QString text = s->evalStr(ctx);
        qint64 start = from->evalInt(ctx);
        // Without a count the rest of the string is taken. A start below 1 is raised to 1, and a
        // start past the end or a count of zero or less yields an empty string. Copy('Hello', 2,
        // 10) gives mid(1, min(10, 4)) = 'ello'.
        const qint64 n = count ? count->evalInt(ctx) : qint64(text.size());
        if (start < 1)
            start = 1;
        if (start > text.size() || n <= 0)
            return QString();
        return text.mid(start - 1, std::min<qint64>(n, text.size() - start + 1));
    }
};

struct IncNode final : Expr {
    Expr *target, *delta;
    qint64 sign;
    void evalDiscard(Context &ctx) override
    {
        // sign is -1 for Dec, so Dec(x, 3) adds -3.
        const qint64 d = delta->evalInt(ctx) * sign;
        if (target->type.kind == Kind::Variant) {
            Variant *v = target->refVar(ctx);
            *v = Variant::add(*v, Variant(d));
            return;
        }
        Scalar *p = target->refNum(ctx);
        // The sum is done in unsigned arithmetic so it wraps instead of overflowing. narrowInt
        // then gets the target's sub-kind, or Word for a Char target.
        p->i = narrowInt(qint64(quint64(p->i) + quint64(d)), target->type.kind == Kind::Char ? Sub::Word : target->type.sub);
    }
};

struct SetLengthNode final : Expr {
    Expr *target, *length;
    void evalDiscard(Context &ctx) override
    {
        // A negative length becomes 0. Strings grow with spaces, and arrays are resized using the
        // target's array type.
        const qint64 n = std::max<qint64>(0, length->evalInt(ctx));
        if (n > kMaxLength)
            throw RuntimeError(QStringLiteral("Out of memory"), pos);
        if (target->type.kind == Kind::String) {
            target->refStr(ctx)->resize(n, QLatin1Char(' '));
            return;
        }
        target->refArr(ctx)->resize(*target->type.array, n);
    }
};

struct DeleteNode final : Expr {
    Expr *target, *index, *count;
    void evalDiscard(Context &ctx) override
    {
        const qint64 i = index->evalInt(ctx), n = count->evalInt(ctx);
        QString *s = target->refStr(ctx);
        // An index outside 1..size, or a count of zero or less, leaves the string unchanged. The
        // count is clipped at the end, so deleting 10 from 'abcdef' at 5 leaves 'abcd'.
        if (i < 1 || i > s->size() || n <= 0)
            return;
        s->remove(i - 1, std::min<qint64>(n, s->size() - i + 1));
    }
};

struct InsertNode final : Expr {
    Expr *source, *target, *index;
    void evalDiscard(Context &ctx) override
    {
        const QString sub = source->evalStr(ctx);
        qint64 i = index->evalInt(ctx);
        QString *s = target->refStr(ctx);
        // The position is clamped, so 0 inserts at the front and anything past size + 1 appends.
        i = std::clamp<qint64>(i, 1, s->size() + 1);
        s->insert(i - 1, sub);
    }
};

struct FormatNode final : Expr {
    Expr *pattern;
    std::vector<Expr *> items;   // Variant-typed
    QString evalStr(Context &ctx) override
    {
        std::vector<Variant> values;
        values.reserve(items.size());
        for (Expr *e : items)
            values.push_back(e->evalVar(ctx));
        // The items are evaluated before the pattern. An error from formatText gets this node's
        // position, so it points at the Format call.
        try {
            return formatText(pattern->evalStr(ctx), values);
        } catch (RuntimeError &e) {
            e.pos = pos;
            throw;
        }
    }
};

struct VarArrayNode final : Expr {
    std::vector<Expr *> items;
    Variant evalVar(Context &ctx) override
    {
        Variant::List values;
        for (Expr *e : items)
            values.push_back(e->evalVar(ctx));
        return Variant(std::move(values));
    }
};

struct StringReplaceNode final : Expr {
    Expr *s, *from, *to;
    bool all = false, ignoreCase = false;
    QString evalStr(Context &ctx) override
    {
        QString text = s->evalStr(ctx);
        const QString old = from->evalStr(ctx), replacement = to->evalStr(ctx);
        // An empty search text returns the input unchanged.
        if (old.isEmpty())
            return text;
        const Qt::CaseSensitivity cs = ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
        if (all)
            return text.replace(old, replacement, cs);
        // Without the all flag, only the first match from position 0 is replaced.
        const qsizetype at = text.indexOf(old, 0, cs);
        if (at >= 0)
            text.replace(at, old.size(), replacement);
        return text;
    }
};

template <bool Max>
struct MinMaxNode final : Expr {
    Expr *a, *b;
    // Both operands were already coerced to this node's type, integer or floating.
    qint64 evalInt(Context &ctx) override
    {
        const qint64 x = a->evalInt(ctx), y = b->evalInt(ctx);
        return Max ? std::max(x, y) : std::min(x, y);
    }
    double evalFloat(Context &ctx) override
    {
        const double x = a->evalFloat(ctx), y = b->evalFloat(ctx);
        return Max ? std::max(x, y) : std::min(x, y);
    }
};

struct AbsNode final : Expr {
    Expr *a;
    qint64 evalInt(Context &ctx) override
    {
        const qint64 v = a->evalInt(ctx);
        // Negation goes through quint64 so it is defined for every input; the most negative qint64
        // comes back unchanged.
        return v < 0 ? qint64(0 - quint64(v)) : v;
    }
    double evalFloat(Context &ctx) override { return std::fabs(a->evalFloat(ctx)); }
};

struct WriteItem {
    Expr *value;
    Expr *width = nullptr;
    Expr *decimals = nullptr;
};

struct WriteNode final : Expr {
    std::vector<WriteItem> items;
    bool newline = false;

    static QString text(Context &ctx, const WriteItem &item)
    {
        Expr *v = item.value;
        switch (v->type.kind) {
        case Kind::Integer: return QString::number(v->evalInt(ctx));
        // The integer value is taken as one UTF-16 code unit.
        case Kind::Char: return QString(QChar(char16_t(v->evalInt(ctx))));
        case Kind::Boolean: return v->evalBool(ctx) ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        case Kind::String: return v->evalStr(ctx);
        case Kind::Float: {
            const double d = v->evalFloat(ctx);
            if (item.decimals) {
                Variant args[] = {Variant(d)};
                // A pattern such as %.2f is built from the decimals count, with negative counts
                // treated as 0, and the value is formatted through formatText.
                return formatText(QStringLiteral("%.*f").replace(QLatin1String("*"), QString::number(qMax<qint64>(0, item.decimals->evalInt(ctx)))), args);
            }
            return dataset::codec::floatToText(d);
        }
        default: return v->evalVar(ctx).toDisplayString();
        }
    }

    void evalDiscard(Context &ctx) override
    {
        QString line;
        for (const WriteItem &item : items) {
            QString piece = text(ctx, item);
            if (item.width) {
                const qint64 w = item.width->evalInt(ctx);
                // Width only pads on the left and never truncates: 42 at width 5 becomes '   42'.
                if (w > piece.size())
                    piece = piece.rightJustified(w);
            }
            line += piece;
        }
        if (newline)
            line += QLatin1Char('\n');
        // Without an output hook the line is still built, then dropped.
        if (ctx.hooks && ctx.hooks->output)
            ctx.hooks->output(line);
    }
};

} // namespace kt::script::builtin
