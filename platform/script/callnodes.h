#pragma once

#include "platform/script/hostroutine.h"
#include "platform/script/nodes.h"

#include <QVarLengthArray>
#include <memory>
#include <new>

// Calls: of routines declared in the script, of routines the host registered,
// and of the built-in standard routines.
namespace kt::script {

enum class ParamMode : quint8 { Value, Var, Const };

struct ParamCode {
    QString name;
    Type type;
    ParamMode mode = ParamMode::Value;
    int slot = 0;                 // in its storage, or in refs for var parameters
    Expr *defaultValue = nullptr; // a ConstNode of the parameter's type
};

struct RoutineCode {
    QString name;        // upper case
    QString spelling;
    SourcePos pos;
    std::vector<ParamCode> params;
    Type result;         // Void for a procedure
    int resultSlot = -1;
    int level = 1;       // 1 at the script's top level, one more for each routine it is nested in
    FrameLayout layout;
    Stmt *body = nullptr;
};

// Fixed inline room for the usual few slots of a call, the heap beyond it.
// Only the slots a routine uses are constructed (zero / empty).
template <class T, int N>
class SlotBuffer {
public:
    explicit SlotBuffer(int n) : m_count(size_t(n))
    {
        m_data = n <= N ? reinterpret_cast<T *>(m_inline) : static_cast<T *>(::operator new(sizeof(T) * m_count));
        std::uninitialized_value_construct_n(m_data, m_count);
    }
    ~SlotBuffer()
    {
        std::destroy_n(m_data, m_count);
        if (m_data != reinterpret_cast<T *>(m_inline))
            ::operator delete(m_data);
    }
    SlotBuffer(const SlotBuffer &) = delete;
    SlotBuffer &operator=(const SlotBuffer &) = delete;
    T *data() { return m_data; }

private:
    alignas(T) unsigned char m_inline[sizeof(T) * N];
    size_t m_count;
    T *m_data;
};

struct Argument {
    Expr *e;
    Kind kind;           // how to evaluate: by the parameter's type
    Sub sub;
    bool byRef;
    int slot;
};

struct UserCall final : Expr {
    RoutineCode *routine = nullptr;
    std::vector<Argument> args;
    // For a nested routine: the static links from the caller's frame to the
    // frame of the routine the callee is written in (0: the caller is that
    // routine). -1 for a routine of the top level, which needs no link.
    int linkHops = -1;

    template <class Read>
    auto invoke(Context &ctx, Read &&read)
    {
        const FrameLayout &layout = routine->layout;
        SlotBuffer<Scalar, 8> nums(layout.nums);
        SlotBuffer<QString, 4> strs(layout.strs);
        SlotBuffer<Variant, 2> vars(layout.vars);
        SlotBuffer<void *, 4> refs(layout.refs);
        std::unique_ptr<ArrayValue[]> arrs;
        if (layout.arrs > 0) {
            arrs.reset(new ArrayValue[size_t(layout.arrs)]);
            for (int k = 0; k < layout.arrs; ++k)
                arrs[size_t(k)].init(layout.arrayTypes[size_t(k)]);
        }
        Frame frame{nums.data(), strs.data(), vars.data(), arrs.get(), refs.data()};
        if (linkHops >= 0)
            frame.outer = &OuterScope{linkHops}.frame(ctx);
        // Arguments are evaluated in the caller's frame.
        for (const Argument &a : args)
            bind(ctx, frame, a);

        ctx.tick();
        if (ctx.depth >= ctx.maxDepth)
            throw AbortError(QStringLiteral("Stack overflow: calls nested too deeply"), pos);
        struct Restore {
            Context &ctx;
            Frame *saved;
            ~Restore()
            {
                ctx.local = saved;
                --ctx.depth;
            }
        } restore{ctx, ctx.local};
        ++ctx.depth;
        ctx.local = &frame;
        routine->body->exec(ctx);
        return read(frame);
    }

    static void bind(Context &ctx, Frame &frame, const Argument &a)
    {
        if (a.byRef) {
            void *target = nullptr;
            switch (a.kind) {
            case Kind::String: target = a.e->refStr(ctx); break;
            case Kind::Variant: target = a.e->refVar(ctx); break;
            case Kind::Array: target = a.e->refArr(ctx); break;
            default: target = a.e->refNum(ctx); break;
            }
            frame.ref[a.slot] = target;
            return;
        }
        switch (a.kind) {
        case Kind::Integer: frame.num[a.slot].i = narrowInt(a.e->evalInt(ctx), a.sub); break;
        case Kind::Char: frame.num[a.slot].i = a.e->evalInt(ctx); break;
        case Kind::Boolean: frame.num[a.slot].i = a.e->evalBool(ctx); break;
        case Kind::Float: frame.num[a.slot].d = narrowFloat(a.e->evalFloat(ctx), a.sub); break;
        case Kind::String: frame.str[a.slot] = a.e->evalStr(ctx); break;
        case Kind::Variant: frame.var[a.slot] = a.e->evalVar(ctx); break;
        case Kind::Array: a.e->evalArr(ctx, frame.arr[a.slot]); break;
        case Kind::Void: break;
        }
    }

    qint64 evalInt(Context &ctx) override { return invoke(ctx, [this](Frame &f) { return f.num[routine->resultSlot].i; }); }
    double evalFloat(Context &ctx) override { return invoke(ctx, [this](Frame &f) { return f.num[routine->resultSlot].d; }); }
    bool evalBool(Context &ctx) override { return invoke(ctx, [this](Frame &f) { return f.num[routine->resultSlot].i != 0; }); }
    QString evalStr(Context &ctx) override { return invoke(ctx, [this](Frame &f) { return std::move(f.str[routine->resultSlot]); }); }
    Variant evalVar(Context &ctx) override { return invoke(ctx, [this](Frame &f) { return std::move(f.var[routine->resultSlot]); }); }
    void evalArr(Context &ctx, ArrayValue &out) override
    {
        invoke(ctx, [&](Frame &f) { out = std::move(f.arr[routine->resultSlot]); return 0; });
    }
    void evalDiscard(Context &ctx) override { invoke(ctx, [](Frame &) { return 0; }); }
};

// A call whose answer comes as a Variant, converted to the call's type.
struct VariantAnswer : Expr {
    virtual Variant call(Context &ctx) = 0;
    qint64 evalInt(Context &ctx) override;
    double evalFloat(Context &ctx) override { return call(ctx).toFloat(); }
    bool evalBool(Context &ctx) override { return call(ctx).toBool(); }
    QString evalStr(Context &ctx) override { return call(ctx).toStr(); }
    Variant evalVar(Context &ctx) override { return call(ctx); }
    void evalDiscard(Context &ctx) override { call(ctx); }
};

// A routine the host registered. Arguments are typed by its declaration
// and handed over as QVariant; the answer is converted to the declared result.
struct HostCall final : VariantAnswer {
    const HostRoutine *routine = nullptr;
    std::vector<Expr *> args;   // one per declared parameter, defaults filled in
    // Constant arguments are converted once; the others are refreshed in
    // place on each call (a nested call of the same node uses its own copy).
    std::vector<QVariant> values;
    std::vector<bool> constant;
    bool busy = false;

    void prepare();
    Variant call(Context &ctx) override;
};

// A standard routine implemented over Variants (the arguments are already
// converted to the parameter types, then wrapped).
using NativeFn = Variant (*)(Context &ctx, std::span<const Variant> args);

struct NativeCall final : VariantAnswer {
    NativeFn fn = nullptr;
    std::vector<Expr *> args;   // Variant-typed
    Variant call(Context &ctx) override
    {
        QVarLengthArray<Variant, 6> values;
        for (Expr *a : args)
            values.push_back(a->evalVar(ctx));
        try {
            return fn(ctx, std::span<const Variant>(values.data(), size_t(values.size())));
        } catch (RuntimeError &e) {
            if (e.pos.line == 0)
                e.pos = pos;
            throw;
        }
    }
};

} // namespace kt::script
