#pragma once

// The main window's endpoint of the message server (remote mode only). It
// lives in the library above the document windows, so the main window makes
// it through the factory the program installs
// (kt::messaging::installMessageEndpoint); tests may install their own.

#include <functional>
#include <memory>

namespace kt::shell {

class MessageEndpoint {
public:
    virtual ~MessageEndpoint() = default;
    // Signs in to the message server; true when it gave this client an id.
    virtual bool messageLogIn() = 0;
    // Signs out when signed in; never fails.
    virtual void messageLogOut() = 0;
};

using MessageEndpointFactory = std::function<std::unique_ptr<MessageEndpoint>()>;

// The factory of the process (empty: the client has no message endpoint).
MessageEndpointFactory &messageEndpointFactory();

} // namespace kt::shell
