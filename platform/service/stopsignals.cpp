/*
 * Turns signals into a Qt signal through a socket pair: the handler writes the signal number as
 * one byte, and a QSocketNotifier on the read end calls readSignal in the event loop, which emits
 * stopRequested. The pair and the received count are file-wide globals, so only one instance can
 * own them at a time.
 */
#include "platform/service/stopsignals.h"

#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace kt::service {

namespace {

int g_pipe[2] = {-1, -1};
volatile sig_atomic_t g_received = 0;
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// Only async-signal-safe work here: write the signal number to the pipe. A
// second signal ends the program at once, whatever its event loop is doing.
void onSignal(int signalNumber)
{
    // The post-increment lets the first signal through and makes any later one exit with 128 plus
    // its number, even if the event loop never reads the pipe.
    if (g_received++ > 0)
        ::_exit(128 + signalNumber);
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
}

} // namespace

StopSignals::StopSignals(QObject *parent) : QObject(parent)
{
    // When the pair cannot be made, neither the notifier nor the handlers are installed, and
    // signals keep their previous behaviour.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_pipe) != 0)
        return;
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &StopSignals::readSignal);
    // Reset so that a new instance, made after an earlier one was destroyed, again lets the first
    // signal through.
    g_received = 0;
    takeBack();
}

void StopSignals::takeBack()
{
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signalNumber : kSignals)
        sigaction(signalNumber, &action, nullptr);
}

StopSignals::~StopSignals()
{
    for (const int signalNumber : kSignals)
        std::signal(signalNumber, SIG_DFL);
    delete m_notifier;
    for (int &fd : g_pipe) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

void StopSignals::readSignal()
{
    unsigned char byte = 0;
    if (::read(g_pipe[0], &byte, 1) == 1)
        emit stopRequested(byte);
}

} // namespace kt::service
