/*
 * Finds the handler for a server event by its sink and event name, falling back to the sink's
 * catch-all handler registered under an empty event name.
 */
#include "platform/rpc/eventdispatcher.h"

namespace kt::rpc {

void EventDispatcher::on(const QString &sink, const QString &event, Handler handler)
{
    m_handlers.insert({sink, event}, std::move(handler));
}

void EventDispatcher::remove(const QString &sink, const QString &event)
{
    m_handlers.remove({sink, event});
}

bool EventDispatcher::dispatch(const Message &event) const
{
    // An exact handler wins over the catch-all: with handlers for (Files, Changed) and (Files,
    // empty), a Changed event goes to the first and a Removed event to the second.
    auto it = m_handlers.constFind({event.service, event.name});
    if (it == m_handlers.cend())
        it = m_handlers.constFind({event.service, QString()});
    if (it == m_handlers.cend())
        return false;
    // A copy: the handler may replace or remove itself.
    const Handler handler = *it;
    handler(event.name, event.values);
    return true;
}

} // namespace kt::rpc
