#pragma once

#include <QHash>
#include <QStringList>
#include <QVariant>
#include <mutex>
#include <optional>

namespace kt::rpc {

// The sessions of a server's clients, keyed by client id (CallContext::clientId),
// each a set of named values. Held in memory; a session lasts until it is
// destroyed (typically when the server reports its client disconnected).
// Every member may be called from any thread.
class SessionManager {
public:
    // False when the client already has a session (which is left as it is).
    bool create(const QString &clientId);
    // False when there was no such session.
    bool destroy(const QString &clientId);
    bool exists(const QString &clientId) const;
    // A copy of the session's values, or nothing when there is no session.
    std::optional<QVariantHash> find(const QString &clientId) const;
    QStringList sessionIds() const;

    // False (nothing kept) when the client has no session.
    bool setValue(const QString &clientId, const QString &name, const QVariant &value);
    // An invalid QVariant when the session or the value does not exist.
    QVariant value(const QString &clientId, const QString &name) const;

private:
    mutable std::mutex m_mutex;
    QHash<QString, QVariantHash> m_sessions;
};

} // namespace kt::rpc
