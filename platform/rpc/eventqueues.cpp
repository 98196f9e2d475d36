/*
 * Keeps, under one mutex, a queue of encoded event frames per client id, counting bytes queued and
 * bytes the socket still holds. push fills a queue from any thread, take drains it for writing,
 * and setUnsent reports what the socket has left.
 */
#include "platform/rpc/eventqueues.h"
#include "platform/rpc/message.h"

namespace kt::rpc {

void EventQueues::open(const QString &clientId)
{
    std::lock_guard lock(m_mutex);
    // Inserting an id that already has a queue replaces it, which also clears its overflowed flag.
    m_queues.insert(clientId, {});
}

void EventQueues::close(const QString &clientId)
{
    std::lock_guard lock(m_mutex);
    m_queues.remove(clientId);
}

EventQueues::Push EventQueues::push(const QString &clientId, const Frame &frame)
{
    const qint64 size = partsSize(frame);
    std::lock_guard lock(m_mutex);
    const auto it = m_queues.find(clientId);
    if (it == m_queues.end() || it->overflowed)
        return Push::Refused;
    // For example, with a limit of 1000, 600 bytes unsent and 300 queued, a 200-byte frame makes
    // 1100. The queue is then emptied and marked overflowed, and every later push is Refused until
    // the client is opened again.
    if (it->queuedBytes + it->unsentBytes + size > m_limit) {
        it->overflowed = true;
        it->frames.clear();
        it->queuedBytes = 0;
        return Push::Overflowed;
    }
    it->frames.append(frame);
    it->queuedBytes += size;
    // Only the first push after a take returns Wake, so the server's thread is signalled once per
    // batch.
    if (it->woken)
        return Push::Queued;
    it->woken = true;
    return Push::Wake;
}

QList<EventQueues::Frame> EventQueues::take(const QString &clientId)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_queues.find(clientId);
    if (it == m_queues.end())
        return {};
    it->woken = false;
    // Taken bytes count as unsent until setUnsent replaces the figure with what the socket
    // reports.
    it->unsentBytes += it->queuedBytes; // on their way into the socket
    it->queuedBytes = 0;
    return std::exchange(it->frames, {});
}

void EventQueues::setUnsent(const QString &clientId, qint64 bytes)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_queues.find(clientId);
    if (it != m_queues.end())
        it->unsentBytes = bytes;
}

} // namespace kt::rpc
