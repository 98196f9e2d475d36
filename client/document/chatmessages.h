#pragma once

// Telling other clients through the message server (XFunction
// "sendmessage"). The single workstation has no message server; in remote
// mode the main window's connection to it carries the message.

#include <QString>

namespace kt::document {

class TKTOrder;

// The sender, recipients, target type and text of a script's message, sent
// through the message endpoint (which tags the sender with the enterprise and
// the logical server). -1 when it cannot be sent (the user has been told why
// when the client is not connected); nothing is sent with the direct SQL
// Server back-end.
int sendScriptMessage(TKTOrder &window, const QString &sender, const QString &recipients, const QString &targetType,
                      const QString &message);

} // namespace kt::document
