#include "client/shell/stoprequest.h"

#include "client/foundation/messages.h"
#include "client/shell/mainwindow.h"
#include "platform/db/enginesignals.h"

#include <QApplication>
#include <chrono>
#include <thread>
#include <unistd.h>

namespace kt::shell {

namespace {
ClientStopper *g_instance = nullptr;
}

ClientStopper *ClientStopper::instance()
{
    return g_instance;
}

ClientStopper::~ClientStopper()
{
    if (g_instance == this)
        g_instance = nullptr;
}

ClientStopper::ClientStopper(QObject *parent) : QObject(parent)
{
    g_instance = this;
    // The embedded engine would otherwise shut its attachments down under the
    // open windows on the same signals.
    db::leaveStopSignalsToTheProgram();
    connect(&m_signals, &service::StopSignals::stopRequested, this, &ClientStopper::stop);
}

void ClientStopper::stop()
{
    foundation::requestTerminate();
    const int grace = graceMs;
    std::thread([grace] {
        std::this_thread::sleep_for(std::chrono::milliseconds(grace));
        ::_exit(0);
    }).detach();
    if (MainFrmOne)
        MainFrmOne->closeOnRequest();
    // Also ends a dialog's own loop (the sign-in dialog, a message box).
    QApplication::exit(0);
}

} // namespace kt::shell
