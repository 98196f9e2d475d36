#pragma once

// The pieces every remote contract is made of, generated from one list of
// its operations (or events). A contract declares the list once as a macro
// taking OP, with one OP(name, identifier, signature, parameter names) per
// operation in interface order, and expands the list with the macros below:
//
//   class IThing { public: virtual ~IThing() = default; LIST(KT_CONTRACT_METHOD) };
//   namespace thing {
//   using Interface = IThing;
//   inline constexpr const char *kService = "Thing";    // the service or event sink name
//   KT_CONTRACT_OPERATION_TYPES(LIST)                   // one type per operation, named name##Op
//   KT_CONTRACT_PROXY(LIST)                             // class Proxy: the client side
//   }
//
// and, in the .cpp file inside the same namespace, KT_CONTRACT_SERVICE(LIST)
// for makeService() (the server side) and operations() (the listing).

#include "platform/rpc/typed.h"

#include <QHash>
#include <QList>
#include <functional>
#include <memory>

// A pure virtual method of the interface.
#define KT_CONTRACT_METHOD(name_, identifier, signature, parameters) virtual rpc::MethodType<signature> name_ = 0;

#define KT_CONTRACT_OPERATION_TYPE(name_, identifier, signature, parameters)                                                    \
    struct name_##Op {                                                                                                          \
        static constexpr const char *kName = #name_;                                                                            \
        static constexpr const char *kIdentifier = identifier;                                                                  \
        static constexpr const char *kParameterNames = parameters;                                                              \
        using Signature = signature;                                                                                            \
        static constexpr auto member = &Interface::name_;                                                                       \
    };                                                                                                                          \
    static_assert(rpc::namesMatchSignature<name_##Op>(), #name_ ": the parameter names do not match the signature");

#define KT_CONTRACT_OPERATION_TYPES(OPERATIONS) OPERATIONS(KT_CONTRACT_OPERATION_TYPE)

#define KT_CONTRACT_PROXY_METHOD(name_, identifier, signature, parameters)                                                      \
    template <class... A> decltype(auto) name_(A &&...args)                                                                     \
    {                                                                                                                           \
        return rpc::RemoteCall<name_##Op>::run(m_channel, QLatin1String(kService), std::forward<A>(args)...);                   \
    }

// The client side: one method per operation with the interface's parameters
// (In values by const reference, Out values by reference), sent over the
// channel. Transport failures and the server's exceptions are raised.
#define KT_CONTRACT_PROXY(OPERATIONS)                                                                                           \
    class Proxy {                                                                                                               \
    public:                                                                                                                     \
        explicit Proxy(rpc::Channel &channel) : m_channel(channel) {}                                                           \
        OPERATIONS(KT_CONTRACT_PROXY_METHOD)                                                                                    \
    private:                                                                                                                    \
        rpc::Channel &m_channel;                                                                                                \
    };

#define KT_CONTRACT_HANDLER(name_, identifier, signature, parameters) {QStringLiteral(#name_), &rpc::Dispatch<Interface, name_##Op>::run},
#define KT_CONTRACT_INFO(name_, identifier, signature, parameters) rpc::describe<name_##Op>(),

// makeService(factory): a service that makes one implementation object per
// call (with the call's context) and dispatches the request to it.
// operations(): the operations in interface order (operation number = index + 1).
#define KT_CONTRACT_SERVICE(OPERATIONS)                                                                                         \
    std::shared_ptr<rpc::Service> makeService(std::function<std::unique_ptr<Interface>(const rpc::CallContext &)> factory)     \
    {                                                                                                                           \
        using Service = rpc::TypedService<Interface>;                                                                           \
        static const QHash<QString, Service::Handler> handlers = {OPERATIONS(KT_CONTRACT_HANDLER)};                            \
        return std::make_shared<Service>(QLatin1String(kService), handlers, std::move(factory));                                \
    }                                                                                                                           \
    const QList<rpc::OperationInfo> &operations()                                                                               \
    {                                                                                                                           \
        static const QList<rpc::OperationInfo> list = {OPERATIONS(KT_CONTRACT_INFO)};                                           \
        return list;                                                                                                            \
    }

// The declarations of what KT_CONTRACT_SERVICE defines, for the header.
#define KT_CONTRACT_SERVICE_DECLARATIONS                                                                                        \
    std::shared_ptr<rpc::Service> makeService(std::function<std::unique_ptr<Interface>(const rpc::CallContext &)> factory);    \
    const QList<rpc::OperationInfo> &operations();
