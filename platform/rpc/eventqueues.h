#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <mutex>

namespace kt::rpc {

// The events waiting for each connection of a server: filled from any
// thread, emptied on the server's thread, which writes them to the socket.
// A queue's backlog is what it holds plus what its socket has not sent yet;
// an event that would take the backlog past the limit is refused and the
// queue marked overflowed, so that a receiver that does not read costs the
// sender nothing and the server no more than the limit.
class EventQueues {
public:
    enum class Push {
        Queued,     // behind events that are already on their way to the socket
        Wake,       // the first of a batch: the server's thread must take the queue
        Overflowed, // refused; the first refusal, so the connection is to be closed
        Refused,    // no such client, or it overflowed before
    };
    using Frame = QList<QByteArray>;

    explicit EventQueues(qint64 limit) : m_limit(limit) {}

    void open(const QString &clientId);
    void close(const QString &clientId);
    Push push(const QString &clientId, const Frame &frame);
    // Empties the client's queue; the frames are to be written in this order.
    QList<Frame> take(const QString &clientId);
    // What the client's socket still has to send.
    void setUnsent(const QString &clientId, qint64 bytes);

private:
    struct Queue {
        QList<Frame> frames;
        qint64 queuedBytes = 0;
        qint64 unsentBytes = 0;
        bool woken = false;
        bool overflowed = false;
    };

    const qint64 m_limit;
    std::mutex m_mutex;
    QHash<QString, Queue> m_queues;
};

} // namespace kt::rpc
