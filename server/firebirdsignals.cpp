/*
 * Registers a shutdown callback that cancels any shutdown the Firebird client library starts
 * because of a signal, letting other reasons proceed.
 */
#include "server/firebirdsignals.h"

#include <ibase.h>

namespace kt::server {

namespace {

int refuseShutdownBySignal(const int reason, const int, void *)
{
    return reason == fb_shutrsn_signal ? 1 : 0;
}

} // namespace

void leaveStopSignalsToTheServer()
{
    ISC_STATUS_ARRAY status = {};
    fb_shutdown_callback(status, refuseShutdownBySignal, fb_shut_confirmation, nullptr);
}

} // namespace kt::server
