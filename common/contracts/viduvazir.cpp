/*
 * Expands the VIDuvazir service from its operation list and exposes its factory and operation
 * table as plain functions.
 */
#include "common/contracts/viduvazir.h"

namespace kt::contracts {

namespace viduvazir {
KT_CONTRACT_SERVICE(KT_VIDUVAZIR_OPERATIONS)
} // namespace viduvazir

std::shared_ptr<rpc::Service> makeVIDuvazirService(VIDuvazirFactory factory)
{
    return viduvazir::makeService(std::move(factory));
}

const QList<rpc::OperationInfo> &viduvazirOperations()
{
    return viduvazir::operations();
}

} // namespace kt::contracts
