/*
 * Defines the server side of the chat and login services and the listing of chat events from their
 * operation lists. It also wires incoming chat events to a client's handler.
 */
#include "common/contracts/ktagentlibrary.h"

namespace kt::contracts {

namespace chatserver {
KT_CONTRACT_SERVICE(KT_CHATSERVER_OPERATIONS)
} // namespace chatserver

namespace login {
KT_CONTRACT_SERVICE(KT_LOGIN_OPERATIONS)
} // namespace login

namespace chatevents {
// Events have no service to build, only this listing in declaration order.
const QList<rpc::OperationInfo> &events()
{
    static const QList<rpc::OperationInfo> list = {KT_CHAT_EVENTS(KT_CONTRACT_INFO)};
    return list;
}
} // namespace chatevents

std::shared_ptr<rpc::Service> makeChatServerService(ChatServerServiceFactory factory)
{
    return chatserver::makeService(std::move(factory));
}

std::shared_ptr<rpc::Service> makeLoginService(LoginServiceFactory factory)
{
    return login::makeService(std::move(factory));
}

void registerChatEvents(rpc::EventDispatcher &dispatcher, IChatEvents &handler)
{
    using chatevents::Interface;
// Adds one dispatcher entry per event, keyed by sink and event name. The lambda decodes the values
// and calls the matching handler method, and a ProtocolError from decoding is swallowed, so the
// event is dropped.
#define KT_CHAT_EVENT_HANDLER(name_, identifier, signature, parameters)                                                         \
    dispatcher.on(QLatin1String(kChatEventsSink), QStringLiteral(#name_), [&handler](const QString &, const rpc::ValueList &values) { \
        try {                                                                                                                   \
            rpc::Dispatch<Interface, chatevents::name_##Op>::run(handler, values);                                              \
        } catch (const rpc::ProtocolError &) {                                                                                  \
        }                                                                                                                       \
    });
    KT_CHAT_EVENTS(KT_CHAT_EVENT_HANDLER)
#undef KT_CHAT_EVENT_HANDLER
}

} // namespace kt::contracts
