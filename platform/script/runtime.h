#pragma once

#include "platform/script/scripterror.h"
#include "platform/script/types.h"
#include "platform/script/variant.h"

#include <QDateTime>
#include <functional>
#include <limits>
#include <vector>

// What a running script works on: frames of typed slots, arrays, and the
// per-run context (limits, host hooks).
namespace kt::script {

// The most elements a script may ask a string or array to have at once;
// beyond it the request is a run-time error, not an allocation failure.
inline constexpr qint64 kMaxLength = 100'000'000;

// Integer, Char and Boolean values use `i`; real values use `d`.
union Scalar {
    qint64 i;
    double d;
};

struct ArrayValue {
    qint64 low = 0;
    Storage storage = Storage::Num;
    std::vector<Scalar> nums;
    std::vector<QString> strs;
    std::vector<Variant> vars;
    std::vector<ArrayValue> arrs;

    qint64 size() const
    {
        switch (storage) {
        case Storage::Num: return qint64(nums.size());
        case Storage::Str: return qint64(strs.size());
        case Storage::Var: return qint64(vars.size());
        case Storage::Arr: return qint64(arrs.size());
        }
        return 0;
    }
    // Sizes the array for its type: a static array gets all its elements
    // (nested static arrays too), a dynamic one `length` elements.
    void init(const Type &type, qint64 length = 0);
    void resize(const ArrayInfo &info, qint64 length);
};

// How many slots of each storage a frame needs, and the array types to
// initialise its array slots with.
struct FrameLayout {
    int nums = 0, strs = 0, vars = 0, arrs = 0, refs = 0;
    std::vector<Type> arrayTypes;

    int add(const Type &type)
    {
        switch (type.storage()) {
        case Storage::Num: return nums++;
        case Storage::Str: return strs++;
        case Storage::Var: return vars++;
        case Storage::Arr: arrayTypes.push_back(type); return arrs++;
        }
        return -1;
    }
};

struct Frame {
    Scalar *num = nullptr;
    QString *str = nullptr;
    Variant *var = nullptr;
    ArrayValue *arr = nullptr;
    void **ref = nullptr;   // var parameters: the address of the caller's slot
    // The static link of a nested routine's frame: the frame of the routine
    // it is written in, whose variables it may use (null at the top level).
    Frame *outer = nullptr;
};

// A frame's storage in one owner, for the globals of a run.
struct FrameStorage {
    std::vector<Scalar> nums;
    std::vector<QString> strs;
    std::vector<Variant> vars;
    std::vector<ArrayValue> arrs;
    std::vector<void *> refs;

    void reset(const FrameLayout &layout);
    Frame frame() { return {nums.data(), strs.data(), vars.data(), arrs.data(), refs.data()}; }
};

// What the host lends a running script.
struct Hooks {
    std::function<void(const QString &)> output;       // Write / WriteLn
    std::function<void(const QString &)> showMessage;  // ShowMessage
    std::function<QDateTime()> clock;                  // Now / Date / Time
};

struct Context {
    Frame globals;
    Frame *local = nullptr;
    qint64 stepsLeft = std::numeric_limits<qint64>::max();
    int depth = 0;
    int maxDepth = 1000;
    const Hooks *hooks = nullptr;

    // Called on every loop turn and every call.
    void tick()
    {
        if (--stepsLeft < 0)
            throw AbortError(QStringLiteral("Script stopped: step limit exceeded"));
    }
    QDateTime now() const
    {
        return hooks && hooks->clock ? hooks->clock() : QDateTime::currentDateTime();
    }
};

} // namespace kt::script
