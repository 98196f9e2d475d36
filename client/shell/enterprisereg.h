#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace kt::shell {

class TLoadFrmProgress;

// Registers a new enterprise with its first employee and login (see
// registerEnterprise); after a success the new user can sign in at once with
// the e-mail and password entered.
class TEnterprise_Reg : public QDialog {
    Q_OBJECT
public:
    explicit TEnterprise_Reg(QWidget *parent = nullptr);
    ~TEnterprise_Reg() override;

    bool bDirty = false; // an enterprise was created
    int enterpriseNumber() const { return m_enterprise; }
    QString registeredEmail() const;

    QLineEdit *edt_enterprise_name = nullptr;
    QLineEdit *edt_email = nullptr;
    QLineEdit *edt_name = nullptr;
    QLineEdit *edt_passwd1 = nullptr;
    QLineEdit *edt_passwd2 = nullptr;
    QLineEdit *edt_mobile = nullptr;
    QLineEdit *edt_phone = nullptr;
    QPushButton *btn_login = nullptr;
    QPushButton *cxButton2 = nullptr;

    void btn_loginClick();
    void cxButton2Click();

private:
    void FormCreate();

    int m_enterprise = 0;
    TLoadFrmProgress *m_wait = nullptr;
};

} // namespace kt::shell
