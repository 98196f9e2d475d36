#pragma once

#include "platform/rpc/server.h"

namespace kt::agent {

// Stops the message server: tells every receiver of the chat events that
// the server shuts down, waits up to two seconds for them to leave, then
// stops the server (which emits stopped()).
void announceShutdownAndStop(rpc::Server &server);

} // namespace kt::agent
