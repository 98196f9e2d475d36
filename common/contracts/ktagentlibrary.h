#pragma once

// KTAgentLibrary, the message server's remote contract: the chat service,
// the login service and the chat events the server pushes to its clients.
// Each operation list is declared once below; interfaces, proxies,
// dispatchers, the typed event writer and the client's event registration
// are all derived from those lists (see contractmacros.h).

#include "common/contracts/contractmacros.h"
#include "common/contracts/wiretypes.h"
#include "platform/rpc/eventdispatcher.h"
#include "platform/rpc/eventrepository.h"

#include <QStringList>

namespace kt::contracts {

inline constexpr char kKTAgentLibrary[] = "KTAgentLibrary";
inline constexpr char kKTAgentLibraryId[] = "{E13382F7-4C7F-462E-BB82-6EB90CECE665}";

inline constexpr char kChatServerService[] = "ChatServerService";
inline constexpr char kChatServerServiceId[] = "{DAC97D74-F740-4625-8AD8-C1905177B3FF}";
inline constexpr char kIChatServerServiceInterfaceId[] = "{04D22E59-BBC9-443C-A478-5E327D5A3A28}";

inline constexpr char kLoginService[] = "LoginService";
inline constexpr char kLoginServiceId[] = "{A1036AFA-0298-4F1C-8721-467743662031}";
inline constexpr char kILoginServiceInterfaceId[] = "{90AAF6FA-29DF-4704-B7C5-28EE9CE723F1}";

inline constexpr char kChatEventsSink[] = "ChatEvents";
inline constexpr char kChatEventsSinkId[] = "{BBBC9916-94A0-4438-A3CA-3AE1151B3895}";
inline constexpr char kIChatEventsInterfaceId[] = "{B59B92A3-78FB-4202-BF98-B96F10780711}";

// OP(name, operation identifier, signature, parameter names on the wire)
#define KT_CHATSERVER_OPERATIONS(OP)                                                                                            \
    OP(TalkPrivate, "{5B9BBE74-EA3F-4944-9FF3-1680C6803FD4}",                                                                   \
       void(In<WideString>, In<WideString>, In<WideString>, In<WideString>),                                                    \
       "send_number receipt_numbers receipt_order_type Message")                                                               \
    OP(Talk, "{F906D069-3BF3-49A0-9BF0-255C696BA6CF}", void(In<WideString>), "Message")

#define KT_LOGIN_OPERATIONS(OP)                                                                                                 \
    OP(Login, "{395CDDBD-037B-4723-85B7-234B6BD07041}", WideString(In<WideString>, In<WideString>, In<WideString>),            \
       "employee_number host_name ip_address")                                                                                  \
    OP(Logout, "{BAC5C4A9-4A01-4E5B-B966-F821F0924CFE}", void(In<WideString>, In<WideString>), "id employee_number")

#define KT_CHAT_EVENTS(OP)                                                                                                      \
    OP(Message, "{A46C6EC1-39B0-4400-9A15-5322FB9AE363}", void(In<WideString>, In<WideString>, In<WideString>),               \
       "From Target Message")                                                                                                   \
    OP(UserLogin, "{50A8B540-C04B-4B78-BD89-D3EB85F26AF9}", void(In<WideString>), "Nickname")                                   \
    OP(UserLogout, "{525DACF1-E673-4984-9EAC-3F00C7A88B9C}", void(In<WideString>), "Nickname")                                  \
    OP(ShutdownServer, "{B9A59D3D-9A33-4CB3-9167-CFF96DCA88D6}", void(), "")

class IChatServerService {
public:
    virtual ~IChatServerService() = default;
    KT_CHATSERVER_OPERATIONS(KT_CONTRACT_METHOD)
};

class ILoginService {
public:
    virtual ~ILoginService() = default;
    KT_LOGIN_OPERATIONS(KT_CONTRACT_METHOD)
};

// What a client does with the chat events it receives (called on the
// channel's thread).
class IChatEvents {
public:
    virtual ~IChatEvents() = default;
    KT_CHAT_EVENTS(KT_CONTRACT_METHOD)
};

namespace chatserver {
using Interface = IChatServerService;
inline constexpr const char *kService = kChatServerService;
KT_CONTRACT_OPERATION_TYPES(KT_CHATSERVER_OPERATIONS)
KT_CONTRACT_PROXY(KT_CHATSERVER_OPERATIONS)
KT_CONTRACT_SERVICE_DECLARATIONS
} // namespace chatserver

namespace login {
using Interface = ILoginService;
inline constexpr const char *kService = kLoginService;
KT_CONTRACT_OPERATION_TYPES(KT_LOGIN_OPERATIONS)
KT_CONTRACT_PROXY(KT_LOGIN_OPERATIONS)
KT_CONTRACT_SERVICE_DECLARATIONS
} // namespace login

namespace chatevents {
using Interface = IChatEvents;
inline constexpr const char *kService = kChatEventsSink;
KT_CONTRACT_OPERATION_TYPES(KT_CHAT_EVENTS)

#define KT_CHAT_EVENT_SENDER(name_, identifier, signature, parameters)                                                          \
    template <class... A> int name_(A &&...args)                                                                                \
    {                                                                                                                           \
        return m_writer.send(QLatin1String(kService), QStringLiteral(#name_), rpc::EncodeIns<name_##Op>::run(std::forward<A>(args)...)); \
    }                                                                                                                           \
    template <class... A> int name_##To(const QStringList &clientIds, A &&...args)                                             \
    {                                                                                                                           \
        return m_writer.sendTo(clientIds, QLatin1String(kService), QStringLiteral(#name_),                                     \
                               rpc::EncodeIns<name_##Op>::run(std::forward<A>(args)...));                                      \
    }

// Sends chat events through an event writer: Message(...) to every receiver
// of the sink, MessageTo(clientIds, ...) to those of the listed clients that
// are receivers. Each returns how many connections the event was handed to;
// whether the sender itself is included is the writer's setting.
class Writer {
public:
    explicit Writer(rpc::EventWriter &writer) : m_writer(writer) {}
    KT_CHAT_EVENTS(KT_CHAT_EVENT_SENDER)

private:
    rpc::EventWriter &m_writer;
};
#undef KT_CHAT_EVENT_SENDER

// The event list in declaration order.
const QList<rpc::OperationInfo> &events();
} // namespace chatevents

using ChatServerServiceProxy = chatserver::Proxy;
using LoginServiceProxy = login::Proxy;
using ChatEventsWriter = chatevents::Writer;

using ChatServerServiceFactory = std::function<std::unique_ptr<IChatServerService>(const rpc::CallContext &)>;
using LoginServiceFactory = std::function<std::unique_ptr<ILoginService>(const rpc::CallContext &)>;
std::shared_ptr<rpc::Service> makeChatServerService(ChatServerServiceFactory factory);
std::shared_ptr<rpc::Service> makeLoginService(LoginServiceFactory factory);

// Hands the chat events arriving on the dispatcher's channel to the handler,
// which must outlive the registration. An event whose parameters do not fit
// its declaration is dropped.
void registerChatEvents(rpc::EventDispatcher &dispatcher, IChatEvents &handler);

} // namespace kt::contracts
