#pragma once

#include "agent/agentstate.h"
#include "common/contracts/ktagentlibrary.h"

namespace kt::agent {

// The chat of the message server. One object serves one call.
class ChatService : public contracts::IChatServerService {
public:
    ChatService(const AgentState &state, rpc::CallContext call) : m_state(state), m_call(std::move(call)) {}

    // Sends Message(From = the sender's employee number, Target =
    // receipt_order_type, Message). send_number ("(E)[S]N", see
    // talkaddress.h) must name the caller's own nick; receipt_order_type must
    // be a whole number. A negative type goes to every receiver (the caller
    // too); otherwise to the clients whose presence rows in server S's
    // database (of enterprise E when tagged) belong to the employees of
    // receipt_numbers ("(12,15)"), and to nobody when it is not of that form.
    void TalkPrivate(const QString &send_number, const QString &receipt_numbers, const QString &receipt_order_type,
                     const QString &Message) override;
    // Accepted and ignored: the clients talk privately.
    void Talk(const QString &Message) override {}

private:
    const AgentState &m_state;
    rpc::CallContext m_call;
};

} // namespace kt::agent
