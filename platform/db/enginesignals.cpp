#include "platform/db/enginesignals.h"

#include <ibase.h>

namespace kt::db {

namespace {

int refuseShutdownBySignal(const int reason, const int, void *)
{
    return reason == fb_shutrsn_signal ? 1 : 0;
}

} // namespace

void leaveStopSignalsToTheProgram()
{
    ISC_STATUS_ARRAY status = {};
    fb_shutdown_callback(status, refuseShutdownBySignal, fb_shut_confirmation, nullptr);
}

} // namespace kt::db
