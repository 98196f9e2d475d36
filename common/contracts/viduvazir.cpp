#include "common/contracts/viduvazir.h"

namespace kt::contracts {

std::shared_ptr<rpc::Service> makeVIDuvazirService(VIDuvazirFactory factory)
{
    using Service = rpc::TypedService<IVIDuvazir>;
    static const QHash<QString, Service::Handler> handlers = {
#define KT_VIDUVAZIR_HANDLER(name_, identifier, signature, parameters)                                                          \
    {QStringLiteral(#name_), &rpc::Dispatch<IVIDuvazir, viduvazir::name_>::run},
        KT_VIDUVAZIR_OPERATIONS(KT_VIDUVAZIR_HANDLER)
#undef KT_VIDUVAZIR_HANDLER
    };
    return std::make_shared<Service>(QLatin1String(kVIDuvazirService), handlers, std::move(factory));
}

const QList<rpc::OperationInfo> &viduvazirOperations()
{
    static const QList<rpc::OperationInfo> operations = {
#define KT_VIDUVAZIR_INFO(name_, identifier, signature, parameters) rpc::describe<viduvazir::name_>(),
        KT_VIDUVAZIR_OPERATIONS(KT_VIDUVAZIR_INFO)
#undef KT_VIDUVAZIR_INFO
    };
    return operations;
}

} // namespace kt::contracts
