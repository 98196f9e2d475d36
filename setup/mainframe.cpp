/*
 * Builds the setup window and drives it: refresh reads server.ini into the fields, probes the
 * configured database through the engine's check and, only when the database is attached, shows
 * both services' states. Install, save, restart and remove read the fields back into settings that
 * start from the last file read, so values without a field keep their file values. Install writes
 * server.ini only once the database opens or could be attached, then installs or restarts the
 * services; every button but save ends with a refresh, and save refreshes only after a successful
 * write.
 */
#include "setup/mainframe.h"
#include "setup/databasecheck.h"
#include "setup/serviceactions.h"
#include "platform/ini/inifile.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSysInfo>
#include <QToolButton>

namespace kt::setup {

namespace {

// The commands wait for systemd and the database server; the window shows
// that it is busy meanwhile (but not while a message box waits).
struct BusyCursor {
    // Override cursors stack, so each one set here is undone by exactly this destructor, also when
    // the work throws; copying is removed so that no copy restores it a second time.
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;

    // Keeps the wait cursor up for the work and hands back its result, e.g. the DatabaseProbe of a
    // probe or the failure list of a service action.
    template <typename F>
    static auto during(F &&work)
    {
        BusyCursor busy;
        return work();
    }
};

// Created without a parent; the window takes it over once it is added to the grid under the
// window's layout.
QLineEdit *readOnlyLine()
{
    auto *edit = new QLineEdit;
    edit->setReadOnly(true);
    return edit;
}

// The sign-in an engine's administrator usually has.
QString defaultUser(const std::optional<server::DatabaseProvider> &provider)
{
    if (provider == server::DatabaseProvider::Firebird)
        return QStringLiteral("SYSDBA");
    if (provider == server::DatabaseProvider::PostgreSql)
        return QStringLiteral("postgres");
    return QStringLiteral("sa");
}

} // namespace

// The runner is dereferenced here and used by every service command, so it must be set and outlive
// the window; the first refresh already reads server.ini and probes the database.
TMainFrame::TMainFrame(const SetupEnvironment &environment, QWidget *parent)
    : QWidget(parent), m_environment(environment), m_services(*environment.runner, environment.folder, environment.systemd)
{
    setObjectName(QStringLiteral("TMainFrame"));
    setWindowTitle(QStringLiteral("应用服务安装工具"));
    buildControls();
    refresh();
}

void TMainFrame::buildControls()
{
    auto line = [this](const char *name) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        return edit;
    };
    edt_server = line("edt_server");
    cxCheckBox1 = new QCheckBox(QStringLiteral("Windows身份验证模式登陆数据库"), this);
    cxCheckBox1->setObjectName(QStringLiteral("cxCheckBox1"));
    // Starts checked, which is why user and password start disabled below; showFileSettings then
    // sets the real state.
    cxCheckBox1->setChecked(true);
    edt_user = line("edt_user");
    edt_passwd = line("edt_passwd");
    edt_passwd->setEchoMode(QLineEdit::Password);
    edt_user->setEnabled(false);
    edt_passwd->setEnabled(false);
    Edit_DB = line("Edit_DB");
    Edit_DB_button = new QToolButton(this);
    Edit_DB_button->setText(QStringLiteral("…"));
    Edit_DB_button->setObjectName(QStringLiteral("Edit_DB_button"));
    Edit_sql = readOnlyLine();
    Edit_sql->setObjectName(QStringLiteral("Edit_sql"));
    Edit_Server = readOnlyLine();
    Edit_Server->setObjectName(QStringLiteral("Edit_Server"));
    Edit_Message_server = readOnlyLine();
    Edit_Message_server->setObjectName(QStringLiteral("Edit_Message_server"));
    edit_port1 = line("edit_port1");
    edit_port2 = line("edit_port2");
    auto button = [this](const QString &text, const char *name) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    cxButton1 = button(QStringLiteral("安装服务"), "cxButton1");
    cxButton4 = button(QStringLiteral("卸载服务"), "cxButton4");
    cxButton2 = button(QStringLiteral("保存配置"), "cxButton2");
    cxButton3 = button(QStringLiteral("重启服务"), "cxButton3");

    auto *dataFile = new QHBoxLayout;
    dataFile->setSpacing(2);
    dataFile->addWidget(Edit_DB);
    dataFile->addWidget(Edit_DB_button);

    auto *grid = new QGridLayout;
    int row = 0;
    // A generic lambda: the data-file row is a layout (field plus browse button), every other row
    // a widget, and row is shared so that each call takes the next line.
    auto add = [&](const QString &label, auto *field) {
        grid->addWidget(new QLabel(label, this), row, 0);
        if constexpr (std::is_same_v<decltype(field), QHBoxLayout *>)
            grid->addLayout(field, row, 1);
        else
            grid->addWidget(field, row, 1);
        ++row;
    };
    add(QStringLiteral("服务器名或IP地址"), edt_server);
    grid->addWidget(cxCheckBox1, row++, 1);
    add(QStringLiteral("数据库用户名"), edt_user);
    add(QStringLiteral("数据库密码"), edt_passwd);
    add(QStringLiteral("数据文件"), dataFile);
    add(QStringLiteral("SQL Server 服务状态"), Edit_sql);
    add(QStringLiteral("ERP应用服务状态"), Edit_Server);
    add(QStringLiteral("ERP消息服务状态"), Edit_Message_server);
    add(QStringLiteral("应用服务端口号"), edit_port1);
    add(QStringLiteral("消息服务端口号"), edit_port2);

    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {cxButton1, cxButton4, cxButton2, cxButton3})
        buttons->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(14);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    connect(cxButton1, &QPushButton::clicked, this, &TMainFrame::install);
    connect(cxButton2, &QPushButton::clicked, this, &TMainFrame::saveSettings);
    connect(cxButton3, &QPushButton::clicked, this, &TMainFrame::restart);
    connect(cxButton4, &QPushButton::clicked, this, &TMainFrame::uninstall);
    connect(cxCheckBox1, &QCheckBox::clicked, this, &TMainFrame::authenticationClicked);
    // Opens in the installation folder; cancelling returns an empty name and leaves the field as
    // it was.
    connect(Edit_DB_button, &QToolButton::clicked, this, [this] {
        const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("数据文件"), m_environment.folder);
        if (!file.isEmpty())
            Edit_DB->setText(QDir::toNativeSeparators(file));
    });

    // A single fixed size, in the middle of the screen.
    resize(qMax(sizeHint().width(), 540), sizeHint().height());
    setFixedSize(size());
    if (const QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());
}

// Gets the box's new checked state from clicked, which only a user's click emits; turning Windows
// sign-in off puts in the engine's usual administrator name, replacing whatever was typed.
void TMainFrame::authenticationClicked(bool windows)
{
    edt_user->setEnabled(!windows);
    edt_passwd->setEnabled(!windows);
    if (windows) {
        edt_user->clear();
        edt_passwd->clear();
    } else {
        edt_user->setText(defaultUser(m_fileSettings.provider));
    }
}

QString TMainFrame::settingsPath() const
{
    return m_services.settingsPath();
}

void TMainFrame::showFileSettings(const SetupSettings &s)
{
    // Only the server engines need a host: for Firebird an empty one means the embedded engine.
    const bool serverEngine = s.provider && *s.provider != server::DatabaseProvider::Firebird;
    // E.g. SQL Server with no host in the file shows this machine's name, which refresh and
    // install then use as the host.
    edt_server->setText(s.host.isEmpty() && serverEngine ? QSysInfo::machineHostName() : s.host);
    // The database name has no field; it is kept here and carried into the settings the window
    // writes, unless install replaces it.
    sDB_name = s.dbName;
    edit_port1->setText(s.serverPort > 0 ? QString::number(s.serverPort) : QString());
    edit_port2->setText(s.agentPort > 0 ? QString::number(s.agentPort) : QString());
    cxCheckBox1->setChecked(s.windowsAuth);
    // setChecked does not emit clicked, so the fields' enabled state is set here directly.
    edt_user->setEnabled(!s.windowsAuth);
    edt_passwd->setEnabled(!s.windowsAuth);
    edt_user->setText(s.windowsAuth ? QString() : s.userName.isEmpty() ? defaultUser(s.provider) : s.userName);
    edt_passwd->setText(s.windowsAuth ? QString() : s.password);
}

void TMainFrame::refresh()
{
    bool exists = false;
    try {
        m_fileSettings = readSetupSettings(settingsPath(), &exists);
    } catch (const ini::IniError &e) {
        QMessageBox::critical(this, windowTitle(), QStringLiteral("无法读取 server.ini：%1").arg(e.message()));
        m_fileSettings = {};
    }
    showFileSettings(m_fileSettings);
    Edit_Server->clear();
    Edit_Message_server->clear();
    // Without a provider there is no engine to ask, so the database box shows no connection and
    // both service boxes stay empty.
    if (!m_fileSettings.provider) {
        Edit_sql->setText(databaseStateText(DatabaseState::NoConnection));
        return;
    }
    SetupSettings current = m_fileSettings;
    // The probe uses the host as shown, which may be the machine's name filled in by
    // showFileSettings.
    current.host = edt_server->text().trimmed();
    const auto check = makeDatabaseCheck(databaseConfig(current, m_environment.folder));
    // For PostgreSQL the data-file field and its button are disabled.
    Edit_DB->setEnabled(check->attachesDataFile());
    Edit_DB_button->setEnabled(check->attachesDataFile());
    if (const QString file = check->defaultDataFile(); !file.isEmpty())
        Edit_DB->setText(QDir::toNativeSeparators(file));
    // The wait cursor covers the probe and the service queries after it, until refresh returns.
    BusyCursor busy;
    const DatabaseProbe probe = check->probe();
    Edit_sql->setText(databaseStateText(probe.state));
    // Service states are only shown for an attached database; otherwise their boxes stay cleared.
    if (probe.state != DatabaseState::Attached)
        return;
    if (!probe.dataFile.isEmpty())
        Edit_DB->setText(QDir::toNativeSeparators(probe.dataFile));
    showServices();
}

void TMainFrame::showServices()
{
    if (!m_services.systemd()) {
        Edit_Server->setText(noSystemdText());
        Edit_Message_server->setText(noSystemdText());
        return;
    }
    Edit_Server->setText(serviceStateText(m_services.state(applicationServer())));
    Edit_Message_server->setText(serviceStateText(m_services.state(messageServer())));
}

std::optional<SetupSettings> TMainFrame::windowSettings()
{
    SetupSettings s = m_fileSettings;
    // port points into s, so a valid value lands straight in the settings; the first field that
    // fails, e.g. "70000", shows the error, gets the focus and ends the whole read.
    for (auto [edit, name, port] : {std::tuple{edit_port1, "应用服务端口号", &s.serverPort}, std::tuple{edit_port2, "消息服务端口号", &s.agentPort}}) {
        const std::optional<int> value = parsePort(edit->text());
        if (!value) {
            QMessageBox::critical(this, windowTitle(), QStringLiteral("%1“%2”不是 1 到 65535 之间的整数").arg(QString::fromUtf8(name), edit->text()));
            edit->setFocus();
            return std::nullopt;
        }
        *port = *value;
    }
    s.host = edt_server->text().trimmed();
    s.dbName = sDB_name;
    s.windowsAuth = cxCheckBox1->isChecked();
    // With Windows sign-in no user or password is kept, whatever the disabled fields hold;
    // otherwise both are trimmed.
    s.userName = s.windowsAuth ? QString() : edt_user->text().trimmed();
    s.password = s.windowsAuth ? QString() : edt_passwd->text().trimmed();
    return s;
}

bool TMainFrame::writeSettings(const SetupSettings &settings)
{
    try {
        writeSetupSettings(settingsPath(), settings);
        return true;
    } catch (const ini::IniError &e) {
        QMessageBox::critical(this, windowTitle(), QStringLiteral("无法保存 server.ini：%1").arg(e.message()));
        return false;
    }
}

void TMainFrame::install()
{
    std::optional<SetupSettings> settings = windowSettings();
    if (!settings)
        return;
    if (!settings->provider) {
        Edit_sql->setText(databaseStateText(DatabaseState::NoConnection));
        return;
    }
    const auto check = makeDatabaseCheck(databaseConfig(*settings, m_environment.folder));
    // The probe uses the window's settings, not server.ini, so a new host or sign-in is checked
    // before anything is written.
    DatabaseProbe probe = BusyCursor::during([&] { return check->probe(); });
    if (probe.state == DatabaseState::NotAttached) {
        const QString typed = Edit_DB->text().trimmed();
        // A relative name counts from the installation folder, e.g. "kterp.fdb" becomes
        // FOLDER/kterp.fdb; an absolute one stays as it is, and an empty one stays empty.
        const QString file = typed.isEmpty() ? typed : QDir(m_environment.folder).absoluteFilePath(QDir::fromNativeSeparators(typed));
        // Only engines that attach a file need one that exists; PostgreSQL goes on with whatever
        // was typed, and its check ignores it.
        if (check->attachesDataFile() && (file.isEmpty() || !QFileInfo(file).isFile())) {
            QMessageBox::warning(this, windowTitle(), QStringLiteral("请确定数据库文件位置"));
            return;
        }
        probe = BusyCursor::during([&] { return check->attach(file); });
    }
    // Any state but Attached, whether from the probe or the attach, ends here with the state shown
    // and nothing written.
    if (probe.state != DatabaseState::Attached) {
        Edit_sql->setText(databaseStateText(probe.state));
        return;
    }
    // The name the check reports, e.g. the data file as Firebird names it, is what server.ini
    // gets.
    settings->dbName = probe.dbName;
    if (!writeSettings(*settings))
        return;
    // Services are installed or restarted only after server.ini is written, so each program finds
    // the settings just saved.
    reportFailures(BusyCursor::during([this] { return installOrRestartServices(m_services); }));
    refresh();
}

void TMainFrame::saveSettings()
{
    // Saving checks no database; the window is refreshed only after a successful write, so a
    // failed save keeps the fields as typed.
    if (const std::optional<SetupSettings> settings = windowSettings(); settings && writeSettings(*settings))
        refresh();
}

void TMainFrame::restart()
{
    reportFailures(BusyCursor::during([this] { return restartServices(m_services); }));
    refresh();
}

void TMainFrame::uninstall()
{
    reportFailures(BusyCursor::during([this] { return uninstallServices(m_services); }));
    refresh();
}

void TMainFrame::reportFailures(const QStringList &failures)
{
    // One box lists every failure, separated by blank lines; nothing is shown when all commands
    // succeeded.
    if (!failures.isEmpty())
        QMessageBox::warning(this, windowTitle(), QStringLiteral("以下操作没有成功：\n\n") + failures.join(QStringLiteral("\n\n")));
}

} // namespace kt::setup
