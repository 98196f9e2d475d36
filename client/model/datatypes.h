#pragma once

// data_type_number of fm_order_com and fm_order_var: the kind of value a
// component is bound to, as far as the client tells kinds apart.

namespace kt::model::DataType {

enum : int {
    Integer = 1,  // a whole number
    Logical = 3,  // a logical value (1 / 0)
    Number = 4,   // a number, right-aligned in text columns
};

// Numbers are empty only when null; other values also when blank.
inline bool isNumeric(int type)
{
    return type == Integer || type == Number;
}

} // namespace kt::model::DataType
