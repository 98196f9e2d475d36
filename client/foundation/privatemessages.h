#pragma once

// Private messages to other clients through the message server. The client's
// message endpoint installs its send operation here while it lives; the
// layers below the shell (the save pipeline) and the scripts reach it
// through this entry.

#include <QString>
#include <functional>

namespace kt::foundation {

// sender: the employee number (the endpoint adds the enterprise and server
// tags); recipients: "(n,m)"; targetType: the document type the recipients'
// windows listen to, negative for everyone. Returns 1 when sent, -1 otherwise.
using PrivateMessageSender = std::function<int(const QString &sender, const QString &recipients, const QString &targetType, const QString &message)>;

void setPrivateMessageSender(PrivateMessageSender sender); // an empty one removes it

// -1 when no endpoint is installed.
int sendPrivateMessage(const QString &sender, const QString &recipients, const QString &targetType, const QString &message);

} // namespace kt::foundation
