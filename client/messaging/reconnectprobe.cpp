/*
 * A repeating timer drives the probe. On each tick, when no try is under way and the main window
 * is disconnected, a worker thread tries the message server's port. The result comes back on the
 * UI thread, where the main window is asked to create its message form again.
 */
#include "client/messaging/reconnectprobe.h"

#include "client/foundation/session.h"
#include "client/shell/mainwindow.h"

#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <memory>

namespace kt::messaging {

using foundation::Session;

ReconnectProbe::ReconnectProbe(QObject *parent)
    : QObject(parent)
    , m_timer(new QTimer(this))
{
    m_timer->setInterval(intervalMs);
    connect(m_timer, &QTimer::timeout, this, &ReconnectProbe::tick);
    m_timer->start();
}

ReconnectProbe::~ReconnectProbe()
{
    m_timer->stop();
    if (m_worker) {
        m_worker->wait();
        delete m_worker;
    }
}

bool ReconnectProbe::answers(const QString &host, quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(host, port);
    const bool connected = socket.waitForConnected(kConnectTimeoutMs);
    socket.abort();
    return connected;
}

void ReconnectProbe::tick()
{
    // m_worker doubles as the busy flag, so ticks that come during a slow try are skipped.
    if (m_worker || !shell::MainFrmOne || shell::MainFrmOne->bMessageConnected)
        return;
    auto answered = std::make_shared<std::atomic_bool>(false);
    // Host and port are copied on the UI thread, so the worker never reads Session.
    const QString host = Session.host;
    const auto port = quint16(Session.agent_port);
    m_worker = QThread::create([answered, host, port] { *answered = answers(host, port); });
    connect(m_worker, &QThread::finished, this, [this, answered] { tried(*answered); });
    m_worker->start();
}

void ReconnectProbe::tried(bool answered)
{
    m_worker->wait();
    delete m_worker;
    m_worker = nullptr;
    // Checked again, because the main window may have reconnected while the try was running.
    if (answered && shell::MainFrmOne && !shell::MainFrmOne->bMessageConnected)
        shell::MainFrmOne->createMessageForm();
}

} // namespace kt::messaging
