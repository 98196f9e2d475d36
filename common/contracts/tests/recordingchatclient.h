#pragma once

// A chat client for tests: it signs in to a message server over its own
// channel and records every chat event it is handed as a line of text
// ("Message|from|target|text", "UserLogout|n", "ShutdownServer").

#include "common/contracts/ktagentlibrary.h"
#include "platform/rpc/channel.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QStringList>

namespace kt::contracts::testing {

struct RecordingChatClient : IChatEvents {
    static constexpr int kWaitMs = 20000;

    rpc::Channel channel;
    QString uid;
    QStringList heard;

    explicit RecordingChatClient(quint16 port)
    {
        channel.setEndpoint(QStringLiteral("127.0.0.1"), port);
        channel.options().connectTimeoutMs = 10000;
        channel.options().requestTimeoutMs = 20000;
        channel.options().autoReconnect = false;
        registerChatEvents(channel.events(), *this);
    }

    void Message(const QString &from, const QString &target, const QString &message) override
    {
        heard << QStringLiteral("Message|%1|%2|%3").arg(from, target, message);
    }
    void UserLogin(const QString &nickname) override { heard << QStringLiteral("UserLogin|") + nickname; }
    void UserLogout(const QString &nickname) override { heard << QStringLiteral("UserLogout|") + nickname; }
    void ShutdownServer() override { heard << QStringLiteral("ShutdownServer"); }

    QString login(const QString &employee)
    {
        uid = LoginServiceProxy(channel).Login(employee, QStringLiteral("pc-") + employee, QStringLiteral("127.0.0.1"));
        return uid;
    }
    void logout(const QString &employee) { LoginServiceProxy(channel).Logout(uid, employee); }
    void talk(const QString &send, const QString &receipts, const QString &type, const QString &message)
    {
        ChatServerServiceProxy(channel).TalkPrivate(send, receipts, type, message);
    }
    // Reads events, the process's own event loop going on meanwhile, until
    // `line` has been heard (at most kWaitMs).
    bool waitUntilHeard(const QString &line)
    {
        const QDeadlineTimer deadline(kWaitMs);
        while (!heard.contains(line) && !deadline.hasExpired()) {
            channel.waitForEvents(50);
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return heard.contains(line);
    }
};

} // namespace kt::contracts::testing
