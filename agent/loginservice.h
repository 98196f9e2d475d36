#pragma once

#include "agent/agentstate.h"
#include "common/contracts/ktagentlibrary.h"

namespace kt::agent {

// Signing in to and out of the message server. One object serves one call.
class LoginService : public contracts::ILoginService {
public:
    LoginService(const AgentState &state, rpc::CallContext call) : m_state(state), m_call(std::move(call)) {}

    // Refused for an employee without a user; otherwise the caller receives
    // the chat events and gets a session whose nick is the employee number.
    // Returns the caller's client id.
    QString Login(const QString &employee_number, const QString &host_name, const QString &ip_address) override;
    // Tells every receiver (the caller too) that the caller's nick left, then
    // ends the caller's session and its events. Only the caller's own
    // session is ended, whatever id it names.
    void Logout(const QString &id, const QString &employee_number) override;

private:
    const AgentState &m_state;
    rpc::CallContext m_call;
};

} // namespace kt::agent
