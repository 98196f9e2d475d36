#pragma once

// i_flag of the data functions of the formula library: which document's
// dataset a function reads or writes.

namespace kt::model::ScriptFlag {

enum : int {
    This = 0,    // this document's working copy
    Parent = 1,  // the parent window's document
    Child = 2,   // the child window's document
    Stored = 3,  // this document's stored copy (what a save compares with)
};

inline bool isRelative(int flag)
{
    return flag == Parent || flag == Child;
}

} // namespace kt::model::ScriptFlag
