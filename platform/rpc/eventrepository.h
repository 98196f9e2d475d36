#pragma once

#include "platform/rpc/message.h"
#include "platform/rpc/service.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <functional>
#include <mutex>

namespace kt::rpc {

class EventWriter;

// Which connections receive which event sinks, and the sending of events to
// them. A server owns one (Server::events()); its services register their
// callers as receivers and send through an EventWriter. A connection that is
// gone is dropped before the server reports it disconnected. Every member may
// be called from any thread.
class EventRepository {
public:
    // Hands one encoded event frame to a client's connection without waiting
    // for it to be sent; false when the client is not connected (any more).
    using Deliver = std::function<bool(const QString &clientId, const QList<QByteArray> &frame)>;

    EventRepository(Deliver deliver, qint64 maxMessageSize);

    void addReceiver(const QString &clientId, const QString &sink);
    void removeReceiver(const QString &clientId, const QString &sink);
    // Forgets the client for every sink.
    void removeClient(const QString &clientId);
    bool isReceiver(const QString &clientId, const QString &sink) const;
    QStringList receivers(const QString &sink) const;

    // A writer that sends on behalf of the call's client.
    EventWriter writer(const CallContext &context);

private:
    friend class EventWriter;
    // Sends to the receivers of the sink among `only` (all of them when `only`
    // is null), leaving out `except`; returns how many it reached.
    int send(const Message &event, const QStringList *only, const QString &except);

    Deliver m_deliver;
    qint64 m_maxMessageSize;
    mutable std::mutex m_mutex; // held while sending, so that every receiver sees the same order
    QHash<QString, QSet<QString>> m_receivers; // sink -> client ids
};

// Sends events for one call. By default the calling client does not get its
// own events (setExcludeSender(false) includes it). An event goes only to
// connections registered for its sink, whether it is sent to all of them or
// to a list of clients. Sending never waits for a receiver: the event is
// queued for its connection, and a connection whose queue overflows is
// closed. Throws ProtocolError when the event is larger than the server's
// message limit.
class EventWriter {
public:
    EventWriter(EventRepository &repository, QString senderId) : m_repository(repository), m_senderId(std::move(senderId)) {}

    void setExcludeSender(bool exclude) { m_excludeSender = exclude; }
    bool excludeSender() const { return m_excludeSender; }

    // Returns how many connections the event was handed to.
    int send(const QString &sink, const QString &event, const ValueList &parameters);
    int sendTo(const QStringList &clientIds, const QString &sink, const QString &event, const ValueList &parameters);

private:
    QString except() const { return m_excludeSender ? m_senderId : QString(); }

    EventRepository &m_repository;
    QString m_senderId;
    bool m_excludeSender = true;
};

} // namespace kt::rpc
