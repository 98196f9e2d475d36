#pragma once

#include "agent/agentdatabase.h"
#include "platform/rpc/eventrepository.h"
#include "platform/rpc/sessionmanager.h"
#include "server/serverconfig.h"

namespace kt::agent {

// What the message server's calls and clean-ups share: the settings, the
// database, the clients' sessions (value "nick": the employee number signed
// in) and the event receivers.
struct AgentState {
    const server::ServerConfig &config;
    AgentDatabase &database;
    rpc::SessionManager &sessions;
    rpc::EventRepository &events;
};

// The session value naming the employee a client signed in as.
inline const QString kNickValue = QStringLiteral("nick");

} // namespace kt::agent
