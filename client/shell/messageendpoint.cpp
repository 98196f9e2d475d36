/*
 * Keeps the process-wide endpoint factory, created empty on first use.
 */
#include "client/shell/messageendpoint.h"

namespace kt::shell {

MessageEndpointFactory &messageEndpointFactory()
{
    static MessageEndpointFactory factory;
    return factory;
}

} // namespace kt::shell
