#pragma once

#include "platform/rpc/message.h"

#include <QHash>
#include <QString>
#include <functional>
#include <utility>

namespace kt::rpc {

// A client's handlers of server events, chosen by sink and event name.
class EventDispatcher {
public:
    using Handler = std::function<void(const QString &event, const ValueList &parameters)>;

    // Replaces the handler of that event; an empty event name stands for
    // every event of the sink that has no handler of its own.
    void on(const QString &sink, const QString &event, Handler handler);
    void remove(const QString &sink, const QString &event);
    // Calls the event's handler; false when it has none (the event is dropped).
    bool dispatch(const Message &event) const;

private:
    QHash<std::pair<QString, QString>, Handler> m_handlers;
};

} // namespace kt::rpc
