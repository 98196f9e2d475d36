#pragma once

#include "agent/agentstate.h"

namespace kt::agent {

// A client is gone: its presence rows are deleted from every database of
// this server, the others are told its nick left (when it had signed in),
// and its session ends. A database that cannot be reached is logged.
void forgetClient(const AgentState &state, const QString &clientId);

// Deletes the presence rows whose uid is not the id of a live session (a
// row without a uid always), logging each uid deleted. Returns how many
// uids were deleted.
int removeStalePresence(const AgentState &state);

} // namespace kt::agent
