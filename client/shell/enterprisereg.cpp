/*
 * Dialog that gathers a new enterprise's details and hands them to registerEnterprise. The
 * constructor builds three group boxes of labelled edits through group and addRow, then FormCreate
 * sets the font and lines up the captions. On Register, btn_loginClick packs the edits into an
 * EnterpriseApplication, checks it, opens the server connections from connection.ini and
 * registers, with a wait window that exists only across the registration call. On success it keeps
 * the enterprise number, sets bDirty and accepts the dialog.
 */
#include "client/shell/enterprisereg.h"
#include "client/data/dahelpers.h"
#include "client/foundation/messages.h"
#include "client/foundation/session.h"
#include "client/shell/clientpaths.h"
#include "client/shell/enterpriseregistration.h"
#include "client/shell/progresswindow.h"

#include <QFormLayout>
#include <algorithm>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kt::shell {

using foundation::Session;
using foundation::ShowMsg;

namespace {

// The caption label is parented to the group box, so FormCreate can find it as a group caption.
QLineEdit *addRow(QFormLayout *form, const QString &caption, QWidget *parent, bool masked = false)
{
    auto *edit = new QLineEdit(parent);
    if (masked)
        edit->setEchoMode(QLineEdit::Password);
    form->addRow(new QLabel(caption, parent), edit);
    return edit;
}

// The box starts without a parent; adding it to the layout places it in the dialog. The new form
// layout is returned through form, so each call replaces the caller's previous one.
QGroupBox *group(const QString &title, QVBoxLayout *into, QFormLayout **form)
{
    auto *box = new QGroupBox(title);
    *form = new QFormLayout(box);
    into->addWidget(box);
    return box;
}

} // namespace

TEnterprise_Reg::TEnterprise_Reg(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("新企业注册"));
    auto *layout = new QVBoxLayout(this);
    auto *heading = new QLabel(QStringLiteral("创建新企业及初始员工"), this);
    QFont headingFont = heading->font();
    headingFont.setBold(true);
    heading->setFont(headingFont);
    layout->addWidget(heading);

    QFormLayout *form = nullptr;
    QGroupBox *enterprise = group(QStringLiteral("企业信息"), layout, &form);
    edt_enterprise_name = addRow(form, QStringLiteral("企业名称"), enterprise);

    QGroupBox *account = group(QStringLiteral("创建人登录帐号"), layout, &form);
    edt_email = addRow(form, QStringLiteral("登录邮箱"), account);
    edt_name = addRow(form, QStringLiteral("姓名"), account);
    edt_passwd1 = addRow(form, QStringLiteral("系统登录密码"), account, true);
    edt_passwd2 = addRow(form, QStringLiteral("重复密码"), account, true);

    QGroupBox *contact = group(QStringLiteral("联系方式"), layout, &form);
    edt_mobile = addRow(form, QStringLiteral("手机"), contact);
    edt_phone = addRow(form, QStringLiteral("固定电话"), contact);

    layout->addWidget(new QLabel(QStringLiteral("使用此账户登录系统后可添加公司其他员工信息"), this));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btn_login = new QPushButton(QStringLiteral("注册"), this);
    btn_login->setDefault(true);
    cxButton2 = new QPushButton(QStringLiteral("取消"), this);
    buttons->addWidget(btn_login);
    buttons->addWidget(cxButton2);
    layout->addLayout(buttons);

    connect(btn_login, &QPushButton::clicked, this, &TEnterprise_Reg::btn_loginClick);
    connect(cxButton2, &QPushButton::clicked, this, &TEnterprise_Reg::cxButton2Click);
    FormCreate();
}

TEnterprise_Reg::~TEnterprise_Reg() = default;

void TEnterprise_Reg::FormCreate()
{
    bDirty = false;
    QFont f = font();
    f.setFamily(Session.font_name);
    f.setPointSize(12);
    setFont(f);
    // The captions of all groups take the widest one's room, so that the edits line up.
    const QList<QLabel *> captions = findChildren<QLabel *>(Qt::FindChildrenRecursively);
    int widest = 0;
    for (QLabel *caption : captions)
        if (qobject_cast<QGroupBox *>(caption->parentWidget()))
            widest = std::max(widest, caption->sizeHint().width());
    for (QLabel *caption : captions)
        if (qobject_cast<QGroupBox *>(caption->parentWidget()))
            caption->setMinimumWidth(widest);
    resize(480, 560);
    setSizeGripEnabled(true);
}

QString TEnterprise_Reg::registeredEmail() const
{
    return edt_email->text().trimmed();
}

void TEnterprise_Reg::cxButton2Click()
{
    reject();
}

void TEnterprise_Reg::btn_loginClick()
{
    EnterpriseApplication application;
    application.enterpriseName = edt_enterprise_name->text();
    application.email = edt_email->text();
    application.name = edt_name->text();
    application.password = edt_passwd1->text();
    application.password2 = edt_passwd2->text();
    application.mobile = edt_mobile->text();
    application.phone = edt_phone->text();
    // Checked here first so that a bad entry is reported before any connection is built.
    if (const QString problem = applicationProblem(application); !problem.isEmpty()) {
        ShowMsg(problem, windowTitle());
        return;
    }
    if (!data::BuildConnections(besideExe(QStringLiteral("connection.ini"))))
        return;
    // The callback runs only once registerEnterprise's checks have passed, so m_wait is created
    // only then; deleting it afterwards does nothing when it stayed null.
    const int enterprise = registerEnterprise(application, windowTitle(), [this] {
        m_wait = new TLoadFrmProgress(QStringLiteral("正在创建账户数据"), this);
        m_wait->show();
        m_wait->setPosition(50);
    });
    delete m_wait;
    m_wait = nullptr;
    if (enterprise < 0)
        return;
    ShowMsg(QStringLiteral("创建账户成功"), windowTitle());
    // Kept for enterpriseNumber(); bDirty tells the caller that a new enterprise exists.
    m_enterprise = enterprise;
    bDirty = true;
    accept();
}

} // namespace kt::shell
