#pragma once

// The client's endpoint of the message server (KTServerAgent): it signs in
// with the employee number, keeps the presence row of this client in
// me_active_employee, sends private messages and hands the chat events to the
// document windows that listen to them. A QObject that is never shown; it
// belongs to the UI thread, where its channel delivers the events.

#include "client/shell/messageendpoint.h"
#include "common/contracts/ktagentlibrary.h"
#include "platform/rpc/channel.h"

#include <QObject>

namespace kt::messaging {

class ReconnectProbe;

class TMessageForm : public QObject, public shell::MessageEndpoint, public contracts::IChatEvents {
    Q_OBJECT
public:
    TMessageForm();
    ~TMessageForm() override;

    QString caption() const { return QStringLiteral("系统控制台"); }
    QString sMessage_Guid; // this client's id at the message server; empty when not signed in
    bool bDontReConnect = false;

    // shell::MessageEndpoint
    bool messageLogIn() override;
    void messageLogOut() override;

    // TalkPrivate with the sender tagged, when the main window is connected:
    // 1 when sent, -1 otherwise (a failure goes to the error journal).
    int sendPrivate(const QString &sender, const QString &recipients, const QString &targetType, const QString &message);

    // contracts::IChatEvents
    void Message(const QString &From, const QString &Target, const QString &text) override;
    void UserLogin(const QString &Nickname) override;
    void UserLogout(const QString &Nickname) override;
    void ShutdownServer() override;

private:
    void connectionLost();
    void recordPresence();
    void leave();
    void handleChatMessage(const QString &from, const QString &target);

    rpc::Channel m_channel;
    contracts::LoginServiceProxy m_login{m_channel};
    contracts::ChatServerServiceProxy m_chat{m_channel};
    ReconnectProbe *m_reconnect = nullptr;
};

// The sender as the message server expects it: "(enterprise)" in web mode,
// then "[server name]" when the main database has one, then the number.
QString senderTag(const QString &employeeNumber);

// Makes TMessageForm the main window's endpoint and its send operation the client's.
void installMessageEndpoint();

} // namespace kt::messaging
