/*
 * Keeps, under one mutex, a map from each sink name to the set of client ids that receive it. An
 * event is encoded once and the same frame is handed to the Deliver callback for each chosen
 * receiver. The EventWriter methods build the event message and pass the private send the sender
 * to leave out.
 */
#include "platform/rpc/eventrepository.h"
#include "platform/rpc/frame.h"

namespace kt::rpc {

EventRepository::EventRepository(Deliver deliver, qint64 maxMessageSize)
    : m_deliver(std::move(deliver)), m_maxMessageSize(maxMessageSize)
{
}

void EventRepository::addReceiver(const QString &clientId, const QString &sink)
{
    std::lock_guard lock(m_mutex);
    // operator[] creates the sink's set on first use; registering the same client twice leaves a
    // single entry.
    m_receivers[sink].insert(clientId);
}

void EventRepository::removeReceiver(const QString &clientId, const QString &sink)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_receivers.find(sink);
    if (it == m_receivers.end())
        return;
    it->remove(clientId);
    // A sink with no receivers left is erased, so the map holds only sinks that someone receives.
    if (it->isEmpty())
        m_receivers.erase(it);
}

void EventRepository::removeClient(const QString &clientId)
{
    std::lock_guard lock(m_mutex);
    for (auto it = m_receivers.begin(); it != m_receivers.end();) {
        it->remove(clientId);
        // erase returns the following iterator, so the loop advances with next only when the entry
        // stays.
        it = it->isEmpty() ? m_receivers.erase(it) : std::next(it);
    }
}

bool EventRepository::isReceiver(const QString &clientId, const QString &sink) const
{
    std::lock_guard lock(m_mutex);
    // value() yields an empty set for an unknown sink, so this is false without inserting
    // anything.
    return m_receivers.value(sink).contains(clientId);
}

QStringList EventRepository::receivers(const QString &sink) const
{
    std::lock_guard lock(m_mutex);
    return m_receivers.value(sink).values();
}

EventWriter EventRepository::writer(const CallContext &context)
{
    return EventWriter(*this, context.clientId);
}

int EventRepository::send(const Message &event, const QStringList *only, const QString &except)
{
    // The frame is encoded before locking, so a message over the limit throws ProtocolError before
    // any receiver is reached and without holding the mutex.
    const QList<QByteArray> frame = frameParts(event, m_maxMessageSize);
    std::lock_guard lock(m_mutex);
    const QSet<QString> registered = m_receivers.value(event.service);
    QSet<QString> targets;
    // Ids in only that are not registered for the sink are ignored: only = [a, c] with receivers
    // {a, b} targets a alone.
    if (only) {
        for (const QString &id : *only) {
            if (registered.contains(id))
                targets.insert(id);
        }
    } else {
        targets = registered;
    }
    int reached = 0;
    // Delivery runs with the mutex held; a Deliver that called back into this repository would
    // block on it. Only deliveries that return true are counted.
    for (const QString &id : std::as_const(targets)) {
        if (id != except && m_deliver(id, frame))
            ++reached;
    }
    return reached;
}

int EventWriter::send(const QString &sink, const QString &event, const ValueList &parameters)
{
    return m_repository.send(eventMessage(sink, event, parameters), nullptr, except());
}

int EventWriter::sendTo(const QStringList &clientIds, const QString &sink, const QString &event, const ValueList &parameters)
{
    return m_repository.send(eventMessage(sink, event, parameters), &clientIds, except());
}

} // namespace kt::rpc
