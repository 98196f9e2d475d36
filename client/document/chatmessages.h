#pragma once

// Telling other clients through the message server (XFunction
// "sendmessage"). The single workstation has no message server; in remote
// mode the main window's connection to it carries the message.

#include <QString>

namespace kt::document {

class TKTOrder;

// The sender, recipients, target type and text of a script's message. The
// sender is tagged with the enterprise (multi-enterprise mode) and the
// logical server the client works on. -1 when it cannot be sent (the user
// has been told why); nothing is sent with the direct SQL Server back-end.
int sendScriptMessage(TKTOrder &window, const QString &sender, const QString &recipients, const QString &targetType,
                      const QString &message);

// The chat service's TalkPrivate over the main window's connection: 1 when sent, -1 otherwise.
int TalkPrivate(const QString &send_number, const QString &receipt_numbers, const QString &receipt_order_type, const QString &message);

} // namespace kt::document
