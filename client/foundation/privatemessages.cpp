/*
 * Holds one process-wide send operation in a function-local static and forwards every
 * sendPrivateMessage call to it, whichever layer makes it.
 */
#include "client/foundation/privatemessages.h"

namespace kt::foundation {

namespace {
PrivateMessageSender &installedSender()
{
    static PrivateMessageSender sender;
    return sender;
}
} // namespace

void setPrivateMessageSender(PrivateMessageSender sender)
{
    installedSender() = std::move(sender);
}

int sendPrivateMessage(const QString &sender, const QString &recipients, const QString &targetType, const QString &message)
{
    const PrivateMessageSender &send = installedSender();
    // An empty std::function tests false, so with no sender installed the call answers -1 instead
    // of throwing.
    return send ? send(sender, recipients, targetType, message) : -1;
}

} // namespace kt::foundation
