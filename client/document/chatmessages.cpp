#include "client/document/chatmessages.h"

#include "client/data/tda.h"
#include "client/document/ktorder.h"
#include "client/foundation/laterfeatures.h"
#include "client/foundation/messages.h"
#include "client/foundation/session.h"
#include "client/shell/mainwindow.h"

namespace kt::document {

using foundation::Session;

namespace {

QString taggedSender(const QString &sender)
{
    QString tags;
    if (Session.xb_web)
        tags += QStringLiteral("(%1)").arg(Session.enterprise_number);
    if (const data::TDA *da = Session.da[0].get(); da && !da->sServerName.isEmpty())
        tags += QLatin1Char('[') + da->sServerName + QLatin1Char(']');
    return tags + sender;
}

} // namespace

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
        return TalkPrivate(taggedSender(sender), recipients, targetType, message);
    default:
        return 0; // the direct SQL Server back-end has no message server
    }
}

int TalkPrivate(const QString &, const QString &, const QString &, const QString &)
{
    // The message server's client comes with a later version.
    return foundation::FeatureNotYetAvailable(QStringLiteral("即时消息"));
}

} // namespace kt::document
