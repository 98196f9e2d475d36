/*
 * Keeps one process-wide set of window openers, created on first use.
 */
#include "client/shell/windowopeners.h"

namespace kt::shell {

WindowOpeners &windowOpeners()
{
    static WindowOpeners openers;
    return openers;
}

} // namespace kt::shell
