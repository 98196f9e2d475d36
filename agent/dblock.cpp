/*
 * A function-local static gives one mutex, shared by every DbLock in the process.
 */
#include "agent/dblock.h"

namespace kt::agent {

std::mutex &DbLock::mutex()
{
    static std::mutex lock;
    return lock;
}

} // namespace kt::agent
