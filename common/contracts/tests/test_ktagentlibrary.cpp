/*
 * Checks the chat and login contracts in two ways. First, their operation and event tables must
 * list the expected names, identifiers, result types and parameters in declaration order. Second,
 * a handler registered with an EventDispatcher must receive well-formed chat events decoded, while
 * events with the wrong argument count or type must not reach it. shape turns each table entry
 * into one comparable string, and event builds the messages fed to the dispatcher.
 */
#include "common/contracts/ktagentlibrary.h"

#include <gtest/gtest.h>

using namespace kt::contracts;

namespace {

QString shape(const kt::rpc::OperationInfo &op)
{
    // An empty result type prints as "-", as it does for the procedures and events that return
    // nothing.
    QStringList parts{op.name, op.identifier, op.resultType.isEmpty() ? QStringLiteral("-") : op.resultType};
    for (const auto &p : op.parameters)
        parts << (p.isIn ? QStringLiteral("in ") : QStringLiteral("out ")) + p.type + QLatin1Char(' ') + p.name;
    return parts.join(QStringLiteral(", "));
}

QStringList shapes(const QList<kt::rpc::OperationInfo> &ops)
{
    QStringList list;
    for (const auto &op : ops)
        list << shape(op);
    return list;
}

} // namespace

// Each list is compared in order, so reordering the declarations fails the test.
TEST(KTAgentLibraryContract, OperationsAndEventsInDeclarationOrderWithTheirIdentifiers)
{
    const struct {
        const char *what;
        QList<kt::rpc::OperationInfo> ops;
        QStringList expected;
    } cases[] = {
        {"ChatServerService",
         chatserver::operations(),
         {QStringLiteral("TalkPrivate, {5B9BBE74-EA3F-4944-9FF3-1680C6803FD4}, -, in WideString send_number, in WideString "
                         "receipt_numbers, in WideString receipt_order_type, in WideString Message"),
          QStringLiteral("Talk, {F906D069-3BF3-49A0-9BF0-255C696BA6CF}, -, in WideString Message")}},
        {"LoginService",
         login::operations(),
         {QStringLiteral("Login, {395CDDBD-037B-4723-85B7-234B6BD07041}, WideString, in WideString employee_number, in WideString "
                         "host_name, in WideString ip_address"),
          QStringLiteral("Logout, {BAC5C4A9-4A01-4E5B-B966-F821F0924CFE}, -, in WideString id, in WideString employee_number")}},
        {"ChatEvents",
         chatevents::events(),
         {QStringLiteral("Message, {A46C6EC1-39B0-4400-9A15-5322FB9AE363}, -, in WideString From, in WideString Target, in "
                         "WideString Message"),
          QStringLiteral("UserLogin, {50A8B540-C04B-4B78-BD89-D3EB85F26AF9}, -, in WideString Nickname"),
          QStringLiteral("UserLogout, {525DACF1-E673-4984-9EAC-3F00C7A88B9C}, -, in WideString Nickname"),
          QStringLiteral("ShutdownServer, {B9A59D3D-9A33-4CB3-9167-CFF96DCA88D6}, -")}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(shapes(c.ops), c.expected) << c.what;
}

namespace {

// Records events in the same line format as RecordingChatClient, but with no channel.
struct RecordingChatEvents : IChatEvents {
    QStringList seen;
    void Message(const QString &from, const QString &target, const QString &message) override
    {
        seen << QStringLiteral("Message|%1|%2|%3").arg(from, target, message);
    }
    void UserLogin(const QString &nickname) override { seen << QStringLiteral("UserLogin|") + nickname; }
    void UserLogout(const QString &nickname) override { seen << QStringLiteral("UserLogout|") + nickname; }
    void ShutdownServer() override { seen << QStringLiteral("ShutdownServer"); }
};

// Builds an Event-kind message addressed to the chat events sink, the service name the registered
// handler is found under.
kt::rpc::Message event(const QString &name, const kt::rpc::ValueList &values)
{
    kt::rpc::Message m;
    m.kind = kt::rpc::MessageKind::Event;
    m.service = QLatin1String(kChatEventsSink);
    m.name = name;
    m.values = values;
    return m;
}

} // namespace

// The last two cases are misshapen: Message with one value instead of three, and UserLogin with an
// integer where a string is expected; both must leave seen empty. A null Value for UserLogout is
// accepted and decodes to an empty nickname.
TEST(KTAgentLibraryContract, RegisteredHandlerGetsEachEventDecodedAndDropsMisshapenOnes)
{
    RecordingChatEvents handler;
    kt::rpc::EventDispatcher dispatcher;
    registerChatEvents(dispatcher, handler);
    const struct {
        kt::rpc::Message event;
        QStringList expected;
    } cases[] = {
        {event(QStringLiteral("Message"), {QStringLiteral("25"), QStringLiteral("1040"), QStringLiteral("你好")}),
         {QStringLiteral("Message|25|1040|你好")}},
        {event(QStringLiteral("UserLogin"), {QStringLiteral("7")}), {QStringLiteral("UserLogin|7")}},
        {event(QStringLiteral("UserLogout"), {kt::rpc::Value()}), {QStringLiteral("UserLogout|")}},
        {event(QStringLiteral("ShutdownServer"), {}), {QStringLiteral("ShutdownServer")}},
        {event(QStringLiteral("Message"), {QStringLiteral("25")}), {}},
        {event(QStringLiteral("UserLogin"), {qint32(7)}), {}},
    };
    for (const auto &c : cases) {
        // Cleared for each case, so each expectation covers only that one dispatch.
        handler.seen.clear();
        dispatcher.dispatch(c.event);
        EXPECT_EQ(handler.seen, c.expected) << c.event.name.toStdString();
    }
}
