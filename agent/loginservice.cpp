/*
 * Login checks the employee against the main database, then registers the caller for chat events
 * and stores its nick in a new session. Logout reverses this, but only for the caller's own client
 * id.
 */
#include "agent/loginservice.h"
#include "agent/talkaddress.h"
#include "platform/rpc/rpcerror.h"

namespace kt::agent {

QString LoginService::Login(const QString &employee_number, const QString &host_name, const QString &ip_address)
{
    const std::optional<qint32> employee = parseInteger(employee_number);
    // A number that does not parse is refused without querying the database.
    if (!employee || !m_state.database.hasUser(*employee))
        throw rpc::RemoteException(QStringLiteral("ELoginRefused"), QStringLiteral("职员 %1 不是系统用户").arg(employee_number));
    m_state.events.addReceiver(m_call.clientId, QLatin1String(contracts::kChatEventsSink));
    m_state.sessions.create(m_call.clientId);
    m_state.sessions.setValue(m_call.clientId, kNickValue, employee_number);
    return m_call.clientId;
}

void LoginService::Logout(const QString &id, const QString &employee_number)
{
    const std::optional<QVariantHash> session = m_state.sessions.find(m_call.clientId);
    // Without a session, Logout does nothing and sends no event.
    if (!session)
        return;
    rpc::EventWriter writer = m_state.events.writer(m_call);
    writer.setExcludeSender(false);
    // Announced before the receiver is removed, so the caller also hears its own logout.
    contracts::ChatEventsWriter(writer).UserLogout(session->value(kNickValue).toString());
    m_state.events.removeReceiver(m_call.clientId, QLatin1String(contracts::kChatEventsSink));
    m_state.sessions.destroy(m_call.clientId);
}

} // namespace kt::agent
