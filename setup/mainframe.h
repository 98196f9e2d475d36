#pragma once

#include "setup/servicecontrol.h"
#include "setup/setupsettings.h"

#include <QWidget>
#include <optional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace kt::setup {

// What the window works on: the installation folder (server.ini and the two
// service programs) and how it runs commands.
struct SetupEnvironment {
    QString folder;
    CommandRunner *runner = nullptr;
    bool systemd = false;
};

// The service setup window: shows whether the server's database is there
// and the state of both services, writes server.ini, attaches the database,
// and installs, restarts or removes the services.
class TMainFrame : public QWidget {
    Q_OBJECT
public:
    explicit TMainFrame(const SetupEnvironment &environment, QWidget *parent = nullptr);

    void refresh();
    void install();
    void saveSettings();
    void restart();
    void uninstall();

    QLineEdit *edt_server = nullptr;
    QCheckBox *cxCheckBox1 = nullptr;
    QLineEdit *edt_user = nullptr;
    QLineEdit *edt_passwd = nullptr;
    QLineEdit *Edit_DB = nullptr;
    QToolButton *Edit_DB_button = nullptr;
    QLineEdit *Edit_sql = nullptr;
    QLineEdit *Edit_Server = nullptr;
    QLineEdit *Edit_Message_server = nullptr;
    QLineEdit *edit_port1 = nullptr;
    QLineEdit *edit_port2 = nullptr;
    QPushButton *cxButton1 = nullptr; // install
    QPushButton *cxButton4 = nullptr; // uninstall
    QPushButton *cxButton2 = nullptr; // save settings
    QPushButton *cxButton3 = nullptr; // restart

    QString sDB_name;

private:
    void buildControls();
    void authenticationClicked(bool windows);
    void showFileSettings(const SetupSettings &settings);
    void showServices();
    // The window's settings, or nothing (after an error box) when a port is not a port.
    std::optional<SetupSettings> windowSettings();
    bool writeSettings(const SetupSettings &settings);
    void reportFailures(const QStringList &failures);
    QString settingsPath() const;

    SetupEnvironment m_environment;
    ServiceControl m_services;
    SetupSettings m_fileSettings;
};

} // namespace kt::setup
