#include "server/workerconnections.h"
#include "platform/db/connectionpool.h"

#include <QThread>

namespace kt::server {

void closeConnectionsWhenThisThreadFinishes()
{
    thread_local bool arranged = false;
    if (arranged)
        return;
    arranged = true;
    // QThread::finished is emitted by the finishing thread itself, before
    // anyone waiting for the thread is woken.
    QObject::connect(QThread::currentThread(), &QThread::finished, [] { db::ConnectionPool::closeIdle(); });
}

} // namespace kt::server
