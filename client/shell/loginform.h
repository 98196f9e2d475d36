#pragma once

#include "client/shell/rememberednames.h"
#include "client/shell/serverlist.h"

#include <QDialog>
#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace kt::shell {

struct SignInControls;

// The sign-in dialog of the ordinary (single-company) mode: server choice
// and connection settings, remembered names, the password check and the
// self-update check. iLogIn tells the start-up sequence how it ended.
class TFrmLogIn : public QDialog {
    Q_OBJECT
public:
    static constexpr int kCollapsedHeight = 315;
    static constexpr int kExpandedHeight = 515;

    explicit TFrmLogIn(QWidget *parent = nullptr);

    int iLogIn = 0;
    int i_try_times = 0;
    bool bNeed_Save_Ini = false;

    // The controls, named as the dialog's users (and tests) know them.
    QLabel *lb_server = nullptr;
    QComboBox *edt_server_desc = nullptr;
    QComboBox *edt_name = nullptr;
    QLineEdit *edt_passwd = nullptr;
    QCheckBox *CheckBox_savePasswd = nullptr;
    QPushButton *btn_login = nullptr;
    QPushButton *btn_close = nullptr;
    QPushButton *btn_setup = nullptr;
    QLabel *Label_update = nullptr;
    QTabWidget *page_control = nullptr;
    QLineEdit *edt2_server = nullptr;
    QLineEdit *edt2_port = nullptr;
    QLineEdit *edt2_port_message = nullptr;
    QLineEdit *edt2_server_name = nullptr;
    QLineEdit *edt2_remote_name = nullptr;
    QLineEdit *edt2_remote_password = nullptr;

    void btn_loginClick();
    void btn_closeClick();
    void btn_setupClick();
    void loadPasswd();
    bool saveIni();

    const RememberedNames &remembered() const { return m_remembered; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    SignInControls controls();
    void FormCreate();
    void buildControls();
    void edt_server_descPropertiesEditValueChanged();
    void rememberConnectionFields();
    bool connectionFieldsChanged() const;
    void setCollapsed(bool collapsed);

    bool bEditchanged = false;
    ServerList server_list; // entries 1..20
    QString sOld_Server, sOld_port, sOld_port_message, sOld_sever_name, sOld_remote_name, sOld_remote_password;
    RememberedNames m_remembered;
};

} // namespace kt::shell
