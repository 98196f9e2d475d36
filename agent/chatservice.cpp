/*
 * Handles a private chat call. It checks that the claimed sender is the caller's own signed-in
 * employee, then parses the type and the optional enterprise. It then sends the event either to
 * every receiver or only to the clients whose presence rows belong to the named employees. Any
 * failed check throws ETalkRefused before anything is sent.
 */
#include "agent/chatservice.h"
#include "agent/talkaddress.h"
#include "platform/rpc/rpcerror.h"

namespace kt::agent {

namespace {

[[noreturn]] void refuse(const QString &why)
{
    throw rpc::RemoteException(QStringLiteral("ETalkRefused"), why);
}

} // namespace

void ChatService::TalkPrivate(const QString &send_number, const QString &receipt_numbers, const QString &receipt_order_type,
                              const QString &Message)
{
    const SendNumber sender = parseSendNumber(send_number);
    // The nick is the employee number stored at login; a caller without a session gets an invalid
    // value and is refused.
    const QVariant nick = m_state.sessions.value(m_call.clientId, kNickValue);
    if (!nick.isValid() || sender.employee != nick.toString())
        refuse(QStringLiteral("发送人 %1 不是本连接登录的职员").arg(sender.employee));
    const std::optional<qint32> type = parseInteger(receipt_order_type);
    if (!type)
        refuse(QStringLiteral("消息类型 %1 不是整数").arg(receipt_order_type));
    std::optional<qint32> enterprise;
    if (sender.enterprise) {
        enterprise = parseInteger(*sender.enterprise);
        if (!enterprise)
            refuse(QStringLiteral("企业号 %1 不是整数").arg(*sender.enterprise));
    }

    rpc::EventWriter writer = m_state.events.writer(m_call);
    writer.setExcludeSender(false);
    contracts::ChatEventsWriter chat(writer);
    // A negative type skips the database entirely: the writer sends to every receiver, the caller
    // included.
    if (*type < 0) {
        chat.Message(sender.employee, receipt_order_type, Message);
        return;
    }
    const std::optional<QList<qint32>> receivers = parseReceiptNumbers(receipt_numbers);
    // Receiver text that does not parse ends the call silently, without a refusal.
    if (!receivers)
        return;
    const QStringList uids = m_state.database.presentUids(databaseOfServer(m_state.config, sender.server), *receivers, enterprise);
    // No event is sent when none of the receivers has a presence row.
    if (!uids.isEmpty())
        chat.MessageTo(uids, sender.employee, receipt_order_type, Message);
}

} // namespace kt::agent
