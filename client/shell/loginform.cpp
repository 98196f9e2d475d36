/*
 * Builds the ordinary sign-in dialog and carries it to a result in iLogIn. The constructor lays
 * the controls out at fixed positions, then FormCreate fills them from connection.ini,
 * serverlist.ini and the remembered names. A remote connection lets the user edit the connection
 * tabs, while a direct one hides the setup button. The sOld_* fields hold the connection values as
 * last loaded or saved, so btn_loginClick rewrites connection.ini only when the fields differ.
 * Choosing a server description copies that list entry into the fields. Signing in itself is
 * handed to signIn, with a SignInContext that points back into this dialog's state.
 */
#include "client/shell/loginform.h"
#include "client/foundation/messages.h"
#include "client/foundation/session.h"
#include "client/shell/appearance.h"
#include "client/shell/clientpaths.h"
#include "client/shell/loginparts.h"
#include "client/shell/signin.h"
#include "common/cipher/passwordcipher.h"
#include "platform/ini/inifile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>

namespace kt::shell {

using foundation::Session;
using foundation::ShowMsg;

namespace {

// Shared by the banner, the tab control and the fixed dialog width.
constexpr int kWidth = 420;

// Puts a caption at x 16 and its edit at x 150 on one row of a tab page; the label sits 3 pixels
// lower to line up with the taller edit.
QLineEdit *labelledEdit(QWidget *page, const QString &caption, int y)
{
    auto *label = new QLabel(caption, page);
    label->setGeometry(16, y + 3, 130, 22);
    auto *edit = new QLineEdit(page);
    edit->setGeometry(150, y, 220, 24);
    return edit;
}

} // namespace

TFrmLogIn::TFrmLogIn(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(Session.app_title);
    buildControls();
    FormCreate();
}

void TFrmLogIn::buildControls()
{
    auto *banner = new LoginBanner(this);
    banner->setGeometry(0, 0, kWidth, 90);

    lb_server = new QLabel(QStringLiteral("服务器"), this);
    lb_server->setGeometry(60, 108, 70, 22);
    edt_server_desc = new QComboBox(this);
    edt_server_desc->setEditable(true);
    edt_server_desc->setGeometry(140, 105, 200, 26);

    edt_name = captionedCombo(this, QStringLiteral("用户名"), QRect(60, 143, 70, 22), QRect(140, 140, 200, 26));
    edt_passwd = captionedPassword(this, QStringLiteral("密码"), QRect(60, 178, 70, 22), QRect(140, 175, 200, 26));

    CheckBox_savePasswd = new QCheckBox(QStringLiteral("记住密码"), this);
    CheckBox_savePasswd->setGeometry(140, 205, 120, 22);
    CheckBox_savePasswd->hide(); // set by the remembered passwords only

    Label_update = new QLabel(QStringLiteral("下载更新 ..."), this);
    Label_update->setGeometry(60, 235, 300, 22);
    Label_update->hide();

    btn_login = new QPushButton(QStringLiteral("确定"), this);
    btn_login->setGeometry(90, 262, 75, 28);
    btn_login->setDefault(true);
    btn_close = new QPushButton(QStringLiteral("取消"), this);
    btn_close->setGeometry(175, 262, 75, 28);
    btn_setup = new QPushButton(QStringLiteral("设置"), this);
    btn_setup->setGeometry(260, 262, 75, 28);

    // The tabs start at y 320, below the collapsed height of 315, so they show only when the
    // dialog is expanded to 515.
    page_control = new QTabWidget(this);
    page_control->setGeometry(8, 320, kWidth - 16, 188);
    // The page is created without a parent; addTab reparents it to the tab widget, which then owns
    // it.
    auto *connection = new QWidget;
    edt2_server = labelledEdit(connection, QStringLiteral("服务器名或IP地址"), 10);
    edt2_port = labelledEdit(connection, QStringLiteral("应用服务端口号"), 45);
    edt2_port_message = labelledEdit(connection, QStringLiteral("消息服务端口号"), 80);
    edt2_server_name = labelledEdit(connection, QStringLiteral("服务代码"), 115);
    page_control->addTab(connection, QStringLiteral("  连接设置  "));
    auto *remote = new QWidget;
    edt2_remote_name = labelledEdit(remote, QStringLiteral("帐号"), 10);
    edt2_remote_password = labelledEdit(remote, QStringLiteral("密码"), 45);
    edt2_remote_password->setEchoMode(QLineEdit::Password);
    page_control->addTab(remote, QStringLiteral("  远程连接设置  "));

    connect(btn_login, &QPushButton::clicked, this, &TFrmLogIn::btn_loginClick);
    connect(btn_close, &QPushButton::clicked, this, &TFrmLogIn::btn_closeClick);
    connect(btn_setup, &QPushButton::clicked, this, &TFrmLogIn::btn_setupClick);
    // Changing the name refills the password from the remembered names; changing the server
    // description copies the matching list entry into the fields.
    connect(edt_name, &QComboBox::currentTextChanged, this, &TFrmLogIn::loadPasswd);
    connect(edt_server_desc, &QComboBox::currentTextChanged, this, &TFrmLogIn::edt_server_descPropertiesEditValueChanged);
}

void TFrmLogIn::setCollapsed(bool collapsed)
{
    setFixedSize(kWidth, collapsed ? kCollapsedHeight : kExpandedHeight);
}

void TFrmLogIn::FormCreate()
{
    // bEditchanged stays false while the form is filled, so the server combo's change signals
    // during loading leave the fields alone; it is set true at the end.
    bEditchanged = false;
    iLogIn = 0;
    i_try_times = 0;
    QFile::remove(besideExe(QStringLiteral("KTUpdate.exe"))); // left over from a self-update

    computeMachineInfo();
    setSignInFont(this);

    bNeed_Save_Ini = false;
    const QString connectionIni = besideExe(QStringLiteral("connection.ini"));
    if (QFile::exists(connectionIni)) {
        ini::IniFile ini;
        // An unreadable file leaves the empty IniFile, so the reads below fall back to their
        // defaults.
        try {
            ini = ini::IniFile(connectionIni);
        } catch (const ini::IniError &) {
        }
        const QString s = QStringLiteral("Connection1");
        // A missing ConnectType counts as remote.
        if (ini.readInteger(s, QStringLiteral("ConnectType"), foundation::ConnectType::Remote) == foundation::ConnectType::Remote) {
            edt2_server->setText(ini.readString(s, QStringLiteral("Host"), QStringLiteral("localhost")));
            edt2_port->setText(ini.readString(s, QStringLiteral("ServerPort"), QStringLiteral("1228")));
            edt2_port_message->setText(ini.readString(s, QStringLiteral("AgentPort"), QStringLiteral("1229")));
            edt2_server_name->setText(ini.readString(s, QStringLiteral("ServerName")));
            edt2_remote_name->setText(ini.readString(s, QStringLiteral("RemoteName")));
            // The password is stored encrypted by saveIni; decryptOrEmpty turns it back into plain
            // text for the field.
            edt2_remote_password->setText(decryptOrEmpty(ini.readString(s, QStringLiteral("RemotePasswd"))));
            const QString desc = ini.readString(s, QStringLiteral("ServerDesc"));
            if (!desc.isEmpty())
                edt_server_desc->setEditText(desc);
            setCollapsed(true);
            // Only a remote connection is saved by this dialog; the loaded values become the
            // baseline that connectionFieldsChanged compares against.
            bNeed_Save_Ini = true;
            rememberConnectionFields();
        } else {
            // A direct database connection is not changed from this dialog.
            setCollapsed(true);
            btn_setup->hide();
        }
    } else {
        // With no connection.ini the dialog opens expanded, with ports 1228 and 1229 filled in, so
        // the user can enter a server.
        setCollapsed(false);
        edt2_port->setText(QStringLiteral("1228"));
        edt2_port_message->setText(QStringLiteral("1229"));
        bNeed_Save_Ini = true;
        rememberConnectionFields();
    }

    const QString serverList = besideExe(QStringLiteral("serverlist.ini"));
    // The server list is offered only when this dialog manages the connection; otherwise its label
    // and combo are hidden.
    if (bNeed_Save_Ini && QFile::exists(serverList)) {
        server_list = readServerList(serverList);
        // Entries are numbered 1 to 20; those without a description are skipped.
        for (int i = 1; i <= 20; ++i) {
            if (server_list[size_t(i)].ServerDesc.isEmpty())
                continue;
            // Adding the first item to an empty combo makes it current and changes the text, so
            // the text is saved and put back after each item.
            const QString text = edt_server_desc->currentText();
            edt_server_desc->addItem(server_list[size_t(i)].ServerDesc);
            edt_server_desc->setEditText(text);
        }
    } else {
        lb_server->hide();
        edt_server_desc->hide();
    }

    loadRememberedNames(controls(), m_remembered);
    // Whatever loading the names put in the password field is cleared and the checkbox unticked,
    // so the dialog always opens with an empty password.
    edt_passwd->clear();
    CheckBox_savePasswd->setChecked(false);
    bEditchanged = true;

    centreOnScreen(this);
}

void TFrmLogIn::rememberConnectionFields()
{
    // Values are trimmed, so edits that only add spaces do not count as changes.
    sOld_Server = edt2_server->text().trimmed();
    sOld_port = edt2_port->text().trimmed();
    sOld_port_message = edt2_port_message->text().trimmed();
    sOld_sever_name = edt2_server_name->text().trimmed();
    sOld_remote_name = edt2_remote_name->text().trimmed();
    sOld_remote_password = edt2_remote_password->text().trimmed();
}

bool TFrmLogIn::connectionFieldsChanged() const
{
    return edt2_server->text().trimmed() != sOld_Server || edt2_port->text().trimmed() != sOld_port
           || edt2_port_message->text().trimmed() != sOld_port_message || edt2_server_name->text().trimmed() != sOld_sever_name
           || edt2_remote_name->text().trimmed() != sOld_remote_name
           || edt2_remote_password->text().trimmed() != sOld_remote_password;
}

void TFrmLogIn::edt_server_descPropertiesEditValueChanged()
{
    const QString text = edt_server_desc->currentText().trimmed();
    // Changes made while FormCreate fills the combo, and empty or blank text, are ignored.
    if (!bEditchanged || text.isEmpty())
        return;
    // Every entry whose trimmed description matches is applied in turn, so with duplicates the
    // last one wins.
    for (int i = 1; i <= 20; ++i) {
        const ServerInfo &e = server_list[size_t(i)];
        if (e.ServerDesc.isEmpty() || e.ServerDesc.trimmed() != text)
            continue;
        edt2_server->setText(e.host);
        edt2_port->setText(e.ServerPort);
        edt2_port_message->setText(e.AgentPort);
        edt2_server_name->setText(e.ServerName);
        edt2_remote_name->setText(e.RemoteName);
        edt2_remote_password->setText(e.RemotePasswd);
    }
}

void TFrmLogIn::btn_setupClick()
{
    // From the collapsed height the dialog expands; from any other height it collapses.
    setCollapsed(height() != kCollapsedHeight);
}

void TFrmLogIn::loadPasswd()
{
    fillRememberedPassword(controls(), m_remembered);
}

void TFrmLogIn::btn_closeClick()
{
    iLogIn = 0;
    reject();
}

void TFrmLogIn::keyPressEvent(QKeyEvent *event)
{
    if (!handleSignInKey(controls(), event, [this] { btn_loginClick(); }, [this] { btn_closeClick(); }))
        QDialog::keyPressEvent(event);
}

bool TFrmLogIn::saveIni()
{
    bool portOk = false, messagePortOk = false;
    const int port = edt2_port->text().trimmed().toInt(&portOk);
    const int messagePort = edt2_port_message->text().trimmed().toInt(&messagePortOk);
    // "80" passes, while "0", "70000" or "abc" fail with a message and nothing is written.
    if (!portOk || !messagePortOk || port < 1 || port > 65535 || messagePort < 1 || messagePort > 65535) {
        ShowMsg(QStringLiteral("端口号必须是 1 到 65535 之间的整数"), windowTitle());
        return false;
    }
    // The dialog owns section Connection1 only; the whole file is rewritten in one step.
    ini::IniFile ini;
    const QString s = QStringLiteral("Connection1");
    // The file is built from an empty IniFile, so only the keys written here end up in it.
    ini.writeInteger(s, QStringLiteral("ConnectType"), 2);
    ini.writeString(s, QStringLiteral("Host"), edt2_server->text().trimmed());
    ini.writeInteger(s, QStringLiteral("ServerPort"), port);
    ini.writeInteger(s, QStringLiteral("AgentPort"), messagePort);
    // Optional values are written only when non-empty, so an empty one leaves its key out of the
    // file.
    if (!edt2_server_name->text().trimmed().isEmpty())
        ini.writeString(s, QStringLiteral("ServerName"), edt2_server_name->text().trimmed());
    if (!edt2_remote_name->text().trimmed().isEmpty())
        ini.writeString(s, QStringLiteral("RemoteName"), edt2_remote_name->text().trimmed());
    if (!edt2_remote_password->text().trimmed().isEmpty())
        ini.writeString(s, QStringLiteral("RemotePasswd"), cipher::Encrypt(edt2_remote_password->text().trimmed(), cipher::storedPasswordKey()));
    if (!edt_server_desc->currentText().trimmed().isEmpty())
        ini.writeString(s, QStringLiteral("ServerDesc"), edt_server_desc->currentText());
    try {
        ini.saveAs(besideExe(QStringLiteral("connection.ini")));
    } catch (const ini::IniError &e) {
        ShowMsg(QStringLiteral("无法保存连接设置：") + e.message(), windowTitle());
        return false;
    }
    // After a successful save the baseline is updated, so the next sign-in does not rewrite the
    // file.
    rememberConnectionFields();
    return true;
}

SignInControls TFrmLogIn::controls()
{
    // Bundles the widgets the shared sign-in helpers need; it is built fresh on each call.
    return {this, edt_name, edt_passwd, btn_login, btn_close, Label_update, CheckBox_savePasswd};
}

void TFrmLogIn::btn_loginClick()
{
    const QString name = edt_name->currentText().trimmed();
    const QString password = edt_passwd->text().trimmed();
    if (name.isEmpty() || password.isEmpty()) {
        ShowMsg(QStringLiteral("请输入用户名和密码"), windowTitle());
        return;
    }
    // Connection fields are checked and saved only when this dialog manages them; a direct
    // connection goes straight to sign-in.
    if (bNeed_Save_Ini) {
        if (edt2_server->text().trimmed().isEmpty() || edt2_port->text().trimmed().isEmpty()
            || edt2_port_message->text().trimmed().isEmpty()) {
            ShowMsg(QStringLiteral("请确定服务器和端口号"), windowTitle());
            return;
        }
        // A failed save stops the sign-in and leaves the dialog open.
        if (connectionFieldsChanged() && !saveIni())
            return;
    }
    SignInContext context;
    context.connectionIni = besideExe(QStringLiteral("connection.ini"));
    context.remembered = &m_remembered;
    context.logIni = besideExe(QStringLiteral("log.ini"));
    context.rememberPassword = CheckBox_savePasswd->isChecked();
    // tryCount points into this dialog, so signIn's attempt count survives between clicks.
    context.tryCount = &i_try_times;
    // signIn reports a found update through this callback, which shows the update label on the
    // dialog.
    context.onUpdateFound = [this](bool downloading) { showUpdateFound(controls(), downloading); };
    iLogIn = signIn(name, password, context);
    // 1 accepts the dialog and 0 or a terminate request rejects it; any other result leaves it
    // open for another try.
    if (iLogIn == 1) {
        accept();
    } else if (iLogIn == 0 || foundation::terminateRequested()) {
        // The updater took over, or the program must end: the dialog closes.
        done(QDialog::Rejected);
    }
}

} // namespace kt::shell
