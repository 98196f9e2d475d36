/*
 * Implements the message-server endpoint. Signing in opens the channel, gets a session id, writes
 * this client's presence row and announces itself with a TalkPrivate to "-1". Signing out undoes
 * these steps. Incoming events are routed by their target: "-1" and user logouts tell the windows
 * that someone signed in or out, "-2" rebuilds the main list's page, and a positive type goes to
 * the chat window for that sender. bDontReConnect marks closes made on purpose, so connectionLost
 * ignores them; a real loss only marks the main window disconnected, which leaves the sign-in to
 * the ReconnectProbe.
 */
#include "client/messaging/messageform.h"

#include "client/data/tda_rem.h"

#include "client/data/dahelpers.h"
#include "client/document/endpointmessages.h"
#include "client/document/openers.h"
#include "client/foundation/privatemessages.h"
#include "client/foundation/session.h"
#include "client/foundation/textutils.h"
#include "client/messaging/reconnectprobe.h"
#include "client/shell/mainlist.h"
#include "client/shell/mainwindow.h"

namespace kt::messaging {

using foundation::QuoteSql;
using foundation::Session;

namespace {

// Turns the text into an SQL string literal, with inner quotes doubled and outer blanks trimmed.
QString quoted(const QString &text)
{
    return QLatin1Char('\'') + QuoteSql(text) + QLatin1Char('\'');
}

QString employeeText()
{
    return QString::number(Session.employee_number);
}

void journal(const QString &step, const std::exception &e)
{
    data::XSaveErrorMessage(0, 0, QStringLiteral("message server %1: %2").arg(step, QString::fromUtf8(e.what())));
}

void refreshStatus()
{
    if (shell::MainFrmOne)
        shell::MainFrmOne->changeMessageStatus();
}

} // namespace

// Example: in web mode, with enterprise 7, server name S1 and employee 12, the tag is "(7)[S1]12";
// with neither tag it is just "12".
QString senderTag(const QString &employeeNumber)
{
    QString tags;
    if (Session.xb_web)
        tags += QStringLiteral("(%1)").arg(Session.enterprise_number);
    if (const data::TDA *da = Session.da[0].get(); da && !da->sServerName.isEmpty())
        tags += QLatin1Char('[') + da->sServerName + QLatin1Char(']');
    return tags + employeeNumber;
}

TMessageForm::TMessageForm()
{
    setObjectName(QStringLiteral("MessageForm"));
    m_channel.options().connectTimeoutMs = ReconnectProbe::kConnectTimeoutMs;
    m_channel.options().requestTimeoutMs = 20000;
    m_channel.options().autoReconnect = false; // a new connection has no session: it signs in again
    // Chat events that arrive on the channel call this object's IChatEvents overrides.
    contracts::registerChatEvents(m_channel.events(), *this);
    m_channel.setConnectionLostHandler([this](const QString &) { connectionLost(); });
    m_reconnect = new ReconnectProbe(this);
    // While the form lives, every sendPrivateMessage of the client goes through sendPrivate; the
    // destructor removes this first.
    foundation::setPrivateMessageSender([this](const QString &sender, const QString &recipients, const QString &type, const QString &text) {
        return sendPrivate(sender, recipients, type, text);
    });
}

TMessageForm::~TMessageForm()
{
    foundation::setPrivateMessageSender({});
    bDontReConnect = true;
    delete m_reconnect; // before the channel: a try under way ends first
    m_reconnect = nullptr;
    m_channel.close();
}

bool TMessageForm::messageLogIn()
{
    // Closing the old channel here must not count as a lost connection, so the flag stays set
    // until the sign-in ends.
    bDontReConnect = true;
    sMessage_Guid.clear();
    m_channel.close();
    try {
        m_channel.setEndpoint(Session.host, quint16(Session.agent_port));
        // The message server of the installation asks for the same access key
        // and serves the same certificate.
        if (const auto *remote = dynamic_cast<const data::TDA_Rem *>(Session.da[0].get()))
            remote->copySecurityTo(m_channel.options());
        m_channel.open();
        sMessage_Guid = m_login.Login(employeeText(), Session.computer_name, Session.local_ip);
    } catch (const rpc::TransportError &) {
        m_channel.close(); // not there: the probe tries again
    } catch (const std::exception &e) {
        m_channel.close();
        journal(QStringLiteral("Login"), e);
    }
    if (!sMessage_Guid.isEmpty()) {
        try {
            recordPresence();
            // A notice with no recipients and target "-1", which receiving endpoints handle in
            // Message as a sign-in or sign-out.
            m_chat.TalkPrivate(senderTag(employeeText()), QString(), QStringLiteral("-1"), QString());
        } catch (const std::exception &e) {
            journal(QStringLiteral("presence"), e);
        }
    }
    bDontReConnect = false;
    return !sMessage_Guid.isEmpty();
}

void TMessageForm::recordPresence()
{
    // The presence row of this employee and id is deleted and written again with host, address and
    // server time, and ss_user's last login is stamped. All three go in one script; in web mode
    // each part also carries the enterprise number.
    const QString employee = employeeText();
    const QString uid = quoted(sMessage_Guid);
    const QString now = quoted(data::GetTime(0).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    const QString enterpriseColumn = Session.xb_web ? QStringLiteral(", enterprise_number") : QString();
    const QString enterpriseValue = Session.xb_web ? QStringLiteral(", ") + QString::number(Session.enterprise_number) : QString();
    const QString enterpriseFilter = Session.xb_web ? QStringLiteral(" and enterprise_number=") + QString::number(Session.enterprise_number) : QString();
    const QString script =
        QStringLiteral("delete from me_active_employee where employee_number=%1 and uid=%2;").arg(employee, uid)
        + QStringLiteral("insert into me_active_employee (employee_number, uid, host_name, ip_address, login_time%1) values (%2, %3, %4, %5, %6%7);")
              .arg(enterpriseColumn, employee, uid, quoted(Session.computer_name), quoted(Session.local_ip), now, enterpriseValue)
        + QStringLiteral("update ss_user set last_login_datetime=%1 where user_name=%2%3").arg(now, quoted(Session.user_name), enterpriseFilter);
    // Any answer other than 1 is only journalled, and the sign-in still stands.
    if (data::RunSql(script) != 1)
        data::XSaveErrorMessage(0, 0, QStringLiteral("message server presence: the presence row was not written"));
}

void TMessageForm::messageLogOut()
{
    // Does nothing when not signed in; since leave clears the id, a second logout does nothing
    // either.
    if (sMessage_Guid.isEmpty())
        return;
    bDontReConnect = true;
    try {
        if (m_channel.isOpen())
            m_login.Logout(sMessage_Guid, employeeText());
    } catch (const std::exception &) {
        // The server is gone already; nothing to sign out of.
    }
    leave();
}

// Removes the presence row, then forgets the id and closes the channel; a failed delete is
// journalled, and the rest still runs.
void TMessageForm::leave()
{
    try {
        data::RunSql(QStringLiteral("delete from me_active_employee where employee_number=%1 and uid=%2").arg(employeeText(), quoted(sMessage_Guid)));
    } catch (const std::exception &e) {
        journal(QStringLiteral("Logout"), e);
    }
    sMessage_Guid.clear();
    m_channel.close();
}

int TMessageForm::sendPrivate(const QString &sender, const QString &recipients, const QString &targetType, const QString &message)
{
    // Without a main window, or while it is marked disconnected, nothing is sent and -1 is
    // returned.
    if (!shell::MainFrmOne || !shell::MainFrmOne->bMessageConnected)
        return -1;
    try {
        m_chat.TalkPrivate(senderTag(sender), recipients, targetType, message);
        return 1;
    } catch (const std::exception &e) {
        journal(QStringLiteral("TalkPrivate"), e);
        return -1;
    }
}

void TMessageForm::Message(const QString &From, const QString &Target, const QString &)
{
    try {
        if (Target == QLatin1String("-1"))
            document::deliverEndpointMessage(document::EndpointMessage::SignedInOrOut, 0, 0);
        else if (Target == QLatin1String("-2")) {
            if (shell::MainFrmOne && shell::MainFrmOne->fm_main_list)
                shell::MainFrmOne->fm_main_list->createMainPage();
        } else
            handleChatMessage(From, Target);
    } catch (const std::exception &e) {
        journal(QStringLiteral("Message"), e);
    }
}

void TMessageForm::handleChatMessage(const QString &from, const QString &target)
{
    // From must be an employee number and Target a positive type, else the event is ignored.
    bool numbers = false, typeNumber = false;
    const int talking = from.trimmed().toInt(&numbers);
    const int type = target.trimmed().toInt(&typeNumber);
    if (!numbers || !typeNumber || type <= 0)
        return;
    // Example: From "12" and Target "5" go to the window for sender 12 and type 5; when the
    // delivery answers 0, a window is opened and the message is delivered again.
    if (document::deliverEndpointMessage(document::EndpointMessage::ChatMessage, talking, type) > 0)
        return;
    // No window talks with the sender about this type yet: one is opened, then told.
    document::OpenMessageWindow(type, talking, false);
    document::deliverEndpointMessage(document::EndpointMessage::ChatMessage, talking, type);
}

void TMessageForm::UserLogin(const QString &) {}

void TMessageForm::UserLogout(const QString &)
{
    try {
        document::deliverEndpointMessage(document::EndpointMessage::SignedInOrOut, 0, 0);
    } catch (const std::exception &e) {
        journal(QStringLiteral("UserLogout"), e);
    }
}

void TMessageForm::ShutdownServer()
{
    // messageLogOut sets bDontReConnect, so the channel close it causes is not taken for a lost
    // connection.
    messageLogOut();
    if (shell::MainFrmOne)
        shell::MainFrmOne->bMessageConnected = false;
    refreshStatus();
    bDontReConnect = false; // the probe looks for the server again
}

void TMessageForm::connectionLost()
{
    // Closes made on purpose set the flag, so only unexpected losses reach here; marking the main
    // window disconnected lets the probe start its tries.
    if (bDontReConnect)
        return;
    if (shell::MainFrmOne)
        shell::MainFrmOne->bMessageConnected = false;
    refreshStatus();
    m_channel.close();
}

void installMessageEndpoint()
{
    // Each main window gets a fresh TMessageForm from this factory, and its constructor installs
    // the send operation.
    shell::messageEndpointFactory() = [] { return std::make_unique<TMessageForm>(); };
}

} // namespace kt::messaging
