#pragma once

#include "platform/script/nodes.h"

// Statement nodes. exec returns how control leaves the statement, so that
// break, continue and exit need no C++ exceptions; script exceptions and
// run-time errors are C++ exceptions (RuntimeError).
namespace kt::script {

// ---- assignment ------------------------------------------------------------

// Target policies: any lvalue, or a slot of the current/global frame.
struct AnyTarget {
    Expr *e;
    Scalar *num(Context &ctx) const { return e->refNum(ctx); }
};
struct LocalTarget {
    int slot;
    Scalar *num(Context &ctx) const { return &ctx.local->num[slot]; }
};
struct GlobalTarget {
    int slot;
    Scalar *num(Context &ctx) const { return &ctx.globals.num[slot]; }
};

// Integer, Char and real stores, narrowed to the target's declared width.
template <class Target, class T>
struct AssignNum final : Stmt {
    Target target;
    Expr *value;
    Sub sub;
    AssignNum(Target t, Expr *v, Sub s) : target(t), value(v), sub(s) {}
    Flow exec(Context &ctx) override
    {
        if constexpr (std::is_same_v<T, double>) {
            const double v = value->evalFloat(ctx);
            target.num(ctx)->d = sub == Sub::Double || sub == Sub::DateTime ? v : narrowFloat(v, sub);
        } else {
            const qint64 v = value->evalInt(ctx);
            target.num(ctx)->i = sub == Sub::Int64 || sub == Sub::None ? v : narrowInt(v, sub);
        }
        return Flow::Normal;
    }
};

// The other assignments differ only in how the value is read and stored.
struct StoreBool {
    static void apply(Context &ctx, Expr *target, Expr *value)
    {
        const bool v = value->evalBool(ctx);
        target->refNum(ctx)->i = v;
    }
};
struct StoreStr {
    static void apply(Context &ctx, Expr *target, Expr *value)
    {
        QString v = value->evalStr(ctx);
        *target->refStr(ctx) = std::move(v);
    }
};
// s := s + x, done in place so that building a text in a loop is linear.
struct AppendStr {
    static void apply(Context &ctx, Expr *target, Expr *value)
    {
        const QString v = value->evalStr(ctx);
        target->refStr(ctx)->append(v);
    }
};
struct StoreVariant {
    static void apply(Context &ctx, Expr *target, Expr *value)
    {
        Variant v = value->evalVar(ctx);
        *target->refVar(ctx) = std::move(v);
    }
};
struct StoreArray {
    static void apply(Context &ctx, Expr *target, Expr *value)
    {
        ArrayValue v;
        value->evalArr(ctx, v);
        *target->refArr(ctx) = std::move(v);
    }
};

template <class Store>
struct Assign final : Stmt {
    Expr *target, *value;
    Assign(Expr *target, Expr *value) : target(target), value(value) {}
    Flow exec(Context &ctx) override
    {
        Store::apply(ctx, target, value);
        return Flow::Normal;
    }
};

// s[i] := c
struct AssignStrChar final : Stmt {
    Expr *base, *index, *value;
    Flow exec(Context &ctx) override
    {
        const qint64 k = index->evalInt(ctx);
        const char16_t c = char16_t(value->evalInt(ctx));
        QString *s = base->refStr(ctx);
        if (k < 1 || k > s->size())
            indexError(k, pos);
        (*s)[k - 1] = QChar(c);
        return Flow::Normal;
    }
};

// ---- simple statements -----------------------------------------------------

struct ExprStmt final : Stmt {
    Expr *e;
    Flow exec(Context &ctx) override
    {
        e->evalDiscard(ctx);
        return Flow::Normal;
    }
};

struct FlowStmt final : Stmt {
    Flow flow;
    Flow exec(Context &) override { return flow; }
};

struct Block final : Stmt {
    std::vector<Stmt *> list;
    Flow exec(Context &ctx) override
    {
        for (Stmt *s : list) {
            try {
                const Flow f = s->exec(ctx);
                if (f != Flow::Normal)
                    return f;
            } catch (RuntimeError &e) {
                // The innermost statement that knows nothing better gives the position.
                if (e.pos.line == 0)
                    e.pos = s->pos;
                throw;
            }
        }
        return Flow::Normal;
    }
};

struct IfStmt final : Stmt {
    Expr *cond;
    Stmt *thenBranch = nullptr, *elseBranch = nullptr;
    Flow exec(Context &ctx) override
    {
        if (cond->evalBool(ctx))
            return thenBranch ? thenBranch->exec(ctx) : Flow::Normal;
        return elseBranch ? elseBranch->exec(ctx) : Flow::Normal;
    }
};

// ---- loops -----------------------------------------------------------------

// One turn of a loop: counts the step and runs the body. False when the
// loop ends here: on break, or on exit, which `flow` then carries out.
inline bool loopTurn(Context &ctx, Stmt *body, Flow &flow)
{
    ctx.tick();
    const Flow f = body->exec(ctx);
    if (f == Flow::Exit)
        flow = Flow::Exit;
    return f != Flow::Break && f != Flow::Exit;
}

struct WhileStmt final : Stmt {
    Expr *cond;
    Stmt *body;
    Flow exec(Context &ctx) override
    {
        Flow flow = Flow::Normal;
        while (cond->evalBool(ctx) && loopTurn(ctx, body, flow)) {
        }
        return flow;
    }
};

struct RepeatStmt final : Stmt {
    Stmt *body;
    Expr *cond;
    Flow exec(Context &ctx) override
    {
        Flow flow = Flow::Normal;
        do {
            if (!loopTurn(ctx, body, flow))
                return flow;
        } while (!cond->evalBool(ctx));
        return flow;
    }
};

// for v := a to/downto b do body. The bounds are evaluated once, as in
// Pascal; the variable keeps the last value it took.
template <class Target>
struct ForStmt final : Stmt {
    Target var;
    Expr *from, *to;
    bool down;
    Stmt *body;
    ForStmt(Target var, Expr *from, Expr *to, bool down, Stmt *body)
        : var(var), from(from), to(to), down(down), body(body) {}
    Flow exec(Context &ctx) override
    {
        qint64 i = from->evalInt(ctx);
        const qint64 last = to->evalInt(ctx);
        Flow flow = Flow::Normal;
        if (down ? i < last : i > last)
            return flow;
        for (;;) {
            var.num(ctx)->i = i;
            if (!loopTurn(ctx, body, flow) || i == last)
                return flow;
            i += down ? -1 : 1;
        }
    }
};

// ---- case ------------------------------------------------------------------

// case on ordinals (qint64) or texts (QString): the first label whose
// low..high range holds the selector picks the branch.
template <class T>
struct CaseStmt final : Stmt {
    struct Label { T low, high; int branch; };
    Expr *selector;
    std::vector<Label> labels;
    std::vector<Stmt *> branches;
    Stmt *otherwise = nullptr;
    Flow exec(Context &ctx) override
    {
        T v;
        if constexpr (std::is_same_v<T, QString>)
            v = selector->evalStr(ctx);
        else
            v = selector->evalInt(ctx);
        for (const Label &l : labels)
            if (!(v < l.low) && !(l.high < v))
                return branches[size_t(l.branch)]->exec(ctx);
        return otherwise ? otherwise->exec(ctx) : Flow::Normal;
    }
};
using CaseOrdinal = CaseStmt<qint64>;
using CaseString = CaseStmt<QString>;

// ---- exceptions ------------------------------------------------------------

struct RaiseStmt final : Stmt {
    Expr *message = nullptr;     // String; null: re-raise the one being handled
    Expr *current = nullptr;     // the handled exception's message (re-raise)
    Flow exec(Context &ctx) override
    {
        if (message)
            throw RuntimeError(message->evalStr(ctx), pos);
        if (current)
            throw RuntimeError(current->evalStr(ctx), pos);
        throw RuntimeError(QStringLiteral("Re-raising an exception only allowed in exception handler"), pos);
    }
};

struct TryExcept final : Stmt {
    Stmt *body;
    Stmt *handler;          // may be null (empty except part)
    Expr *messageSlot;      // String lvalue that receives the message (for E.Message and raise)
    Flow exec(Context &ctx) override
    {
        const int depth = ctx.depth;
        try {
            return body->exec(ctx);
        } catch (AbortError &) {
            throw;
        } catch (RuntimeError &e) {
            ctx.depth = depth;
            *messageSlot->refStr(ctx) = e.message;
        }
        return handler ? handler->exec(ctx) : Flow::Normal;
    }
};

struct TryFinally final : Stmt {
    Stmt *body;
    Stmt *finally;
    Flow exec(Context &ctx) override
    {
        Flow f;
        try {
            f = body->exec(ctx);
        } catch (RuntimeError &) {
            finally->exec(ctx);
            throw;
        }
        const Flow g = finally->exec(ctx);
        return g != Flow::Normal ? g : f;
    }
};

} // namespace kt::script
