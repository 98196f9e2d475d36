#pragma once

// What the client's message endpoint tells the document windows: a user
// signed in or out, or a chat message arrived. Windows whose tab is marked
// for it run their type's receive formula.

namespace kt::document {

enum class EndpointMessage {
    SignedInOrOut, // to every window marked "loginout"
    ChatMessage,   // to the window talking with the sender about the message's document type
};

// Returns how many windows were told.
int deliverEndpointMessage(EndpointMessage message, int talkingEmployee, int orderType);

} // namespace kt::document
