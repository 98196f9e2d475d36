/*
 * Keeps each client's named values under one mutex that every method holds for its whole body, and
 * hands out copies rather than references into the hash.
 */
#include "platform/rpc/sessionmanager.h"

namespace kt::rpc {

bool SessionManager::create(const QString &clientId)
{
    std::lock_guard lock(m_mutex);
    if (m_sessions.contains(clientId))
        return false;
    // A new session starts with no values; setValue only fills sessions made here.
    m_sessions.insert(clientId, {});
    return true;
}

bool SessionManager::destroy(const QString &clientId)
{
    std::lock_guard lock(m_mutex);
    return m_sessions.remove(clientId) > 0;
}

bool SessionManager::exists(const QString &clientId) const
{
    std::lock_guard lock(m_mutex);
    return m_sessions.contains(clientId);
}

std::optional<QVariantHash> SessionManager::find(const QString &clientId) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_sessions.constFind(clientId);
    if (it == m_sessions.cend())
        return std::nullopt;
    // Copied out under the lock, so later changes to the session do not show in it.
    return *it;
}

QStringList SessionManager::sessionIds() const
{
    std::lock_guard lock(m_mutex);
    return m_sessions.keys();
}

bool SessionManager::setValue(const QString &clientId, const QString &name, const QVariant &value)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_sessions.find(clientId);
    if (it == m_sessions.end())
        return false;
    it->insert(name, value);
    return true;
}

QVariant SessionManager::value(const QString &clientId, const QString &name) const
{
    std::lock_guard lock(m_mutex);
    // A missing client yields an empty hash, so both absent cases give an invalid QVariant.
    return m_sessions.value(clientId).value(name);
}

} // namespace kt::rpc
