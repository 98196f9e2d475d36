/*
 * Sizes run-time arrays and a frame's slots from their compiled types. init fixes an array's low
 * bound and storage kind, and resize then grows or shrinks the one vector that storage selects.
 * reset refills every slot vector of a frame and initialises each array slot from the layout's
 * array types, in slot order.
 */
#include "platform/script/runtime.h"

namespace kt::script {

void ArrayValue::init(const Type &type, qint64 length)
{
    const ArrayInfo &info = *type.array;
    low = info.dynamic ? 0 : info.low;
    storage = info.element.storage();
    // A static array declared 1..5 gets 5 elements; a dynamic one starts at index 0 with the
    // requested length.
    resize(info, info.dynamic ? length : info.high - info.low + 1);
}

void ArrayValue::resize(const ArrayInfo &info, qint64 length)
{
    if (length < 0)
        length = 0;
    switch (storage) {
    case Storage::Num: nums.resize(size_t(length), Scalar{0}); break;
    case Storage::Str: strs.resize(size_t(length)); break;
    case Storage::Var: vars.resize(size_t(length)); break;
    case Storage::Arr: {
        const size_t old = arrs.size();
        arrs.resize(size_t(length));
        // Only the elements added here are initialised, so growing keeps existing inner arrays,
        // and a static inner array gets its full size.
        for (size_t k = old; k < arrs.size(); ++k)
            arrs[k].init(info.element);
        break;
    }
    }
}

void FrameStorage::reset(const FrameLayout &layout)
{
    nums.assign(size_t(layout.nums), Scalar{0});
    strs.assign(size_t(layout.strs), QString());
    vars.assign(size_t(layout.vars), Variant());
    arrs.assign(size_t(layout.arrs), ArrayValue());
    for (int k = 0; k < layout.arrs; ++k)
        arrs[size_t(k)].init(layout.arrayTypes[size_t(k)]);
    refs.assign(size_t(layout.refs), nullptr);
}

} // namespace kt::script
