/*
 * Builds the e-mail sign-in dialog used when one database serves several enterprises, and records
 * in iLogIn how it ended. FormCreate reads connection.ini only to learn whether it names an
 * application server and which description was stored, and only then offers the server list.
 * Picking a listed description immediately rewrites connection.ini from that entry; there is no
 * connection tab to edit by hand. The setup button opens enterprise registration and puts the new
 * e-mail into the name field. Signing in goes through signIn with web set.
 */
#include "client/shell/loginform_web.h"
#include "client/foundation/messages.h"
#include "client/foundation/session.h"
#include "client/shell/appearance.h"
#include "client/shell/clientpaths.h"
#include "client/shell/enterprisereg.h"
#include "client/shell/loginparts.h"
#include "client/shell/signin.h"
#include "platform/ini/inifile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace kt::shell {

using foundation::Session;
using foundation::ShowMsg;

TFrmLogIn_Web::TFrmLogIn_Web(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(Session.app_title);
    buildControls();
    FormCreate();
}

void TFrmLogIn_Web::buildControls()
{
    auto *banner = new LoginBanner(this);
    banner->setGeometry(0, 0, kWidth, 90);

    lb_server = new QLabel(QStringLiteral("系统版本"), this);
    lb_server->setGeometry(50, 108, 80, 22);
    edt_server_desc = new QComboBox(this);
    edt_server_desc->setEditable(true);
    edt_server_desc->setGeometry(140, 105, 220, 26);

    edt_name = captionedCombo(this, QStringLiteral("注册邮箱"), QRect(50, 143, 80, 22), QRect(140, 140, 220, 26));
    edt_passwd = captionedPassword(this, QStringLiteral("登录密码"), QRect(50, 178, 80, 22), QRect(140, 175, 220, 26));

    CheckBox_savePasswd = new QCheckBox(QStringLiteral("记住密码"), this);
    CheckBox_savePasswd->setGeometry(140, 207, 120, 22);

    Label_update = new QLabel(QStringLiteral("下载更新 ..."), this);
    Label_update->setGeometry(50, 235, 300, 22);
    Label_update->hide();

    btn_login = new QPushButton(QStringLiteral("登录"), this);
    btn_login->setGeometry(140, 262, 105, 30);
    btn_login->setDefault(true);
    btn_close = new QPushButton(QStringLiteral("取消"), this);
    btn_close->setGeometry(255, 262, 105, 30);
    btn_setup = new QPushButton(QStringLiteral("新企业免费注册"), this);
    btn_setup->setFlat(true);
    btn_setup->setGeometry(140, 298, 220, 24);

    connect(btn_login, &QPushButton::clicked, this, &TFrmLogIn_Web::btn_loginClick);
    connect(btn_close, &QPushButton::clicked, this, &TFrmLogIn_Web::btn_closeClick);
    connect(btn_setup, &QPushButton::clicked, this, &TFrmLogIn_Web::btn_setupClick);
    connect(edt_name, &QComboBox::currentTextChanged, this, &TFrmLogIn_Web::loadPasswd);
    connect(edt_server_desc, &QComboBox::currentTextChanged, this, &TFrmLogIn_Web::edt_server_descPropertiesEditValueChanged);
}

void TFrmLogIn_Web::FormCreate()
{
    bEditchanged = false;
    iLogIn = 0;
    i_try_times = 0;
    QFile::remove(besideExe(QStringLiteral("KTUpdate.exe"))); // left over from a self-update

    computeMachineInfo();
    setSignInFont(this);
    // This dialog has one fixed size, with no collapsed or expanded state.
    setFixedSize(kWidth, kHeight);

    // m_managesServer is false unless connection.ini says remote; without the file the server
    // choice stays hidden.
    m_managesServer = false;
    QString storedDesc;
    const QString connectionIni = besideExe(QStringLiteral("connection.ini"));
    if (QFile::exists(connectionIni)) {
        ini::IniFile ini;
        try {
            // An unreadable file leaves the empty IniFile, so the reads below fall back to their
            // defaults.
            ini = ini::IniFile(connectionIni);
        } catch (const ini::IniError &) {
        }
        const QString s = QStringLiteral("Connection1");
        // A missing ConnectType counts as remote; the stored description is kept so it can be
        // reselected after the list is loaded.
        if (ini.readInteger(s, QStringLiteral("ConnectType"), foundation::ConnectType::Remote) == foundation::ConnectType::Remote) {
            m_managesServer = true;
            storedDesc = ini.readString(s, QStringLiteral("ServerDesc"));
            edt_server_desc->setEditText(storedDesc);
        }
    }

    const QString serverList = besideExe(QStringLiteral("serverlist.ini"));
    if (m_managesServer && QFile::exists(serverList)) {
        server_list = readServerList(serverList);
        bool listed = false;
        for (int i = 1; i <= 20; ++i) {
            const QString desc = server_list[size_t(i)].ServerDesc;
            if (desc.isEmpty())
                continue;
            edt_server_desc->addItem(desc);
            // listed records whether the stored description is one of the entries.
            listed = listed || desc == storedDesc;
        }
        // A stored description that is no longer listed is not shown; for example, a stored "Test"
        // missing from serverlist.ini leaves the box empty. bEditchanged is still false, so this
        // does not rewrite connection.ini.
        edt_server_desc->setEditText(listed ? storedDesc : QString());
    } else {
        lb_server->hide();
        edt_server_desc->hide();
    }

    loadRememberedNames(controls(), m_remembered);
    // The password always starts empty, whatever loading the names put there.
    edt_passwd->clear();
    CheckBox_savePasswd->setChecked(false);
    bEditchanged = true;

    centreOnScreen(this);
}

// Choosing a server takes effect at once: connection.ini names it, in this
// mode, for this sign-in and the next start.
void TFrmLogIn_Web::edt_server_descPropertiesEditValueChanged()
{
    const QString text = edt_server_desc->currentText().trimmed();
    // Ignores the changes FormCreate makes while filling the combo, and empty or blank text.
    if (!bEditchanged || text.isEmpty())
        return;
    for (int i = 1; i <= 20; ++i) {
        const ServerInfo &e = server_list[size_t(i)];
        // Only the first entry with a matching trimmed description is used; the method returns
        // after it.
        if (e.ServerDesc.isEmpty() || e.ServerDesc.trimmed() != text)
            continue;
        bool portOk = false, agentPortOk = false;
        const int port = e.ServerPort.trimmed().toInt(&portOk);
        const int agentPort = e.AgentPort.trimmed().toInt(&agentPortOk);
        // An entry with bad ports is refused with a message, and connection.ini is left as it was.
        if (!portOk || !agentPortOk || port < 1 || port > 65535 || agentPort < 1 || agentPort > 65535) {
            ShowMsg(QStringLiteral("端口号必须是 1 到 65535 之间的整数"), windowTitle());
            return;
        }
        // Only host, ports, server name and description come from the entry; its account name and
        // password are not written.
        ini::IniFile ini; // the whole file is rewritten in one step
        const QString s = QStringLiteral("Connection1");
        ini.writeInteger(s, QStringLiteral("ConnectType"), foundation::ConnectType::Remote);
        ini.writeString(s, QStringLiteral("Host"), e.host.trimmed());
        ini.writeInteger(s, QStringLiteral("ServerPort"), port);
        ini.writeInteger(s, QStringLiteral("AgentPort"), agentPort);
        if (!e.ServerName.trimmed().isEmpty())
            ini.writeString(s, QStringLiteral("ServerName"), e.ServerName.trimmed());
        ini.writeString(s, QStringLiteral("ServerDesc"), text);
        ini.writeString(s, QStringLiteral("Web"), QStringLiteral("1"));
        try {
            ini.saveAs(besideExe(QStringLiteral("connection.ini")));
        } catch (const ini::IniError &error) {
            ShowMsg(QStringLiteral("无法保存连接设置：") + error.message(), windowTitle());
        }
        return;
    }
}

void TFrmLogIn_Web::loadPasswd()
{
    fillRememberedPassword(controls(), m_remembered);
}

void TFrmLogIn_Web::btn_closeClick()
{
    iLogIn = 0;
    reject();
}

bool TFrmLogIn_Web::runRegistration(QString *email)
{
    TEnterprise_Reg registration(this);
    registration.exec();
    // bDirty is read after the modal dialog has closed; the e-mail is copied only when it is set.
    if (registration.bDirty)
        *email = registration.registeredEmail();
    return registration.bDirty;
}

void TFrmLogIn_Web::btn_setupClick()
{
    QString email;
    // After a completed registration the new e-mail is put in the name field, ready to sign in.
    if (runRegistration(&email))
        edt_name->setEditText(email);
}

void TFrmLogIn_Web::keyPressEvent(QKeyEvent *event)
{
    if (!handleSignInKey(controls(), event, [this] { btn_loginClick(); }, [this] { btn_closeClick(); }))
        QDialog::keyPressEvent(event);
}

SignInControls TFrmLogIn_Web::controls()
{
    return {this, edt_name, edt_passwd, btn_login, btn_close, Label_update, CheckBox_savePasswd};
}

void TFrmLogIn_Web::btn_loginClick()
{
    // There is no connection check here; the server, if any, was saved when it was chosen.
    const QString email = edt_name->currentText().trimmed();
    const QString password = edt_passwd->text().trimmed();
    if (email.isEmpty() || password.isEmpty()) {
        ShowMsg(QStringLiteral("请输入登录邮箱和密码"), windowTitle());
        return;
    }
    SignInContext context;
    // web tells signIn that the name is an e-mail address for this mode.
    context.web = true;
    context.connectionIni = besideExe(QStringLiteral("connection.ini"));
    context.remembered = &m_remembered;
    context.logIni = besideExe(QStringLiteral("log.ini"));
    context.rememberPassword = CheckBox_savePasswd->isChecked();
    context.tryCount = &i_try_times;
    // signIn reports a found update through this callback, which shows the update label on the
    // dialog.
    context.onUpdateFound = [this](bool downloading) { showUpdateFound(controls(), downloading); };
    iLogIn = signIn(email, password, context);
    // 1 accepts the dialog and 0 or a terminate request rejects it; any other result leaves it
    // open for another try.
    if (iLogIn == 1)
        accept();
    else if (iLogIn == 0 || foundation::terminateRequested())
        done(QDialog::Rejected); // the updater took over, or the program must end
}

} // namespace kt::shell
