#pragma once

#include "client/shell/rememberednames.h"
#include "client/shell/serverlist.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kt::shell {

struct SignInControls;

// The sign-in dialog of a database that serves several enterprises: users
// sign in with their e-mail address, choosing a server rewrites
// connection.ini at once (keeping this mode on), and a new enterprise can be
// registered from here. iLogIn tells the start-up sequence how it ended, as
// with the ordinary dialog.
class TFrmLogIn_Web : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 420;
    static constexpr int kHeight = 330;

    explicit TFrmLogIn_Web(QWidget *parent = nullptr);

    int iLogIn = 0;
    int i_try_times = 0;

    QLabel *lb_server = nullptr;
    QComboBox *edt_server_desc = nullptr;
    QComboBox *edt_name = nullptr;
    QLineEdit *edt_passwd = nullptr;
    QCheckBox *CheckBox_savePasswd = nullptr;
    QPushButton *btn_login = nullptr;
    QPushButton *btn_close = nullptr;
    QPushButton *btn_setup = nullptr;
    QLabel *Label_update = nullptr;

    void btn_loginClick();
    void btn_closeClick();
    void btn_setupClick();
    void loadPasswd();

    const RememberedNames &remembered() const { return m_remembered; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    // Opens the registration dialog modally; true when it created an enterprise (its e-mail then in *email).
    bool runRegistration(QString *email);
    SignInControls controls();
    void FormCreate();
    void buildControls();
    void edt_server_descPropertiesEditValueChanged();

    bool bEditchanged = false;
    bool m_managesServer = false; // connection.ini names an application server
    ServerList server_list;
    RememberedNames m_remembered;
};

} // namespace kt::shell
