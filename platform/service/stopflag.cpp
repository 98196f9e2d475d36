/*
 * Installs one handler for SIGTERM, SIGINT and SIGHUP that stores the first signal's number for
 * raised() to report; a second signal exits at once with status 128 plus its number.
 */
#include "platform/service/stopflag.h"

#include <csignal>
#include <initializer_list>
#include <unistd.h>

namespace kt::service::stopflag {

namespace {

volatile sig_atomic_t g_signal = 0;

void onSignal(int signalNumber)
{
    if (g_signal != 0)
        ::_exit(128 + signalNumber);
    g_signal = signalNumber;
}

} // namespace

void install()
{
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP})
        sigaction(signalNumber, &action, nullptr);
}

int raised()
{
    return g_signal;
}

} // namespace kt::service::stopflag
