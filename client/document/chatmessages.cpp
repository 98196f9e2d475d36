/*
 * Sends a script's private message according to the session's connection type. A Firebird
 * connection, or a Remote one whose main frame is missing or not connected to the message server,
 * shows a message and returns -1; a connected Remote returns sendPrivateMessage's result; any
 * other type returns 0 without sending.
 */
#include "client/document/chatmessages.h"

#include "client/document/ktorder.h"
#include "client/foundation/messages.h"
#include "client/foundation/privatemessages.h"
#include "client/foundation/session.h"
#include "client/shell/mainwindow.h"

namespace kt::document {

using foundation::Session;

int sendScriptMessage(TKTOrder &window, const QString &sender, const QString &recipients, const QString &targetType,
                      const QString &message)
{
    switch (Session.connect_type) {
    case foundation::ConnectType::Firebird:
        foundation::ShowMsg(QStringLiteral("单机版软件不支持即时消息模式"), window.windowCaption());
        return -1;
    case foundation::ConnectType::Remote:
        if (!shell::MainFrmOne || !shell::MainFrmOne->bMessageConnected) {
            foundation::ShowMsg(QStringLiteral("未连接到消息服务器，无法通知对方接收消息。"), window.windowCaption());
            return -1;
        }
        return foundation::sendPrivateMessage(sender, recipients, targetType, message);
    default:
        return 0; // the direct SQL Server back-end has no message server
    }
}

} // namespace kt::document
