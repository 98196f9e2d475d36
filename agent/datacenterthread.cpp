/*
 * The sync and its timer are built inside the thread's started handler, so both live on the worker
 * thread and their ticks run there. The finished handler deletes them on that thread before wait
 * returns.
 */
#include "agent/datacenterthread.h"

#include <QTimer>

namespace kt::agent {

DataCenterThread::DataCenterThread(AgentDatabase &database, int intervalSeconds, int connectTimeoutMs)
{
    // The timer and the sync (with its channel) are made, used and deleted on the thread.
    QObject::connect(
        &m_thread, &QThread::started, &m_thread,
        [&database, intervalSeconds, connectTimeoutMs, this] {
            auto *sync = new DataCenterSync(database, connectTimeoutMs);
            auto *timer = new QTimer;
            QObject::connect(timer, &QTimer::timeout, timer, [sync] { sync->tick(); });
            QObject::connect(
                &m_thread, &QThread::finished, &m_thread,
                [sync, timer] {
                    delete timer;
                    delete sync;
                },
                Qt::DirectConnection);
            // The timer repeats. A tick that runs long delays the next one, since both share the
            // worker's event loop.
            timer->start(intervalSeconds * 1000);
        },
        Qt::DirectConnection);
    m_thread.start();
}

DataCenterThread::~DataCenterThread()
{
    // quit ends the event loop once the current tick returns; wait then blocks until the cleanup
    // in finished has run.
    m_thread.quit();
    m_thread.wait();
}

} // namespace kt::agent
