#include "client/shell/mainlist.h"
#include "client/foundation/session.h"
#include "client/shell/mainwindow.h"

#include <QDateTime>
#include <QGridLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace kt::shell {

using foundation::Session;

TMain_List::TMain_List(TMainFrmOne *mainWindow)
    : TTemplateMDIForm(mainWindow, QStringLiteral("系统主菜单"))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 18, 24, 18);
    lb_company = new QLabel(this);
    QFont big = font();
    big.setPointSize(font().pointSize() + 8);
    big.setBold(true);
    lb_company->setFont(big);
    lb_user = new QLabel(this);
    lb_clock = new QLabel(this);
    lb_message = new QLabel(this);
    lb_message->setStyleSheet(QStringLiteral("color: #1f5f9f; text-decoration: underline;"));
    layout->addWidget(lb_company);
    layout->addWidget(lb_user);
    layout->addWidget(lb_clock);
    layout->addStretch(1);
    layout->addWidget(lb_message, 0, Qt::AlignRight);

    auto *clock = new QTimer(this);
    connect(clock, &QTimer::timeout, this, [this] {
        lb_clock->setText(QDateTime::currentDateTime().toString(QStringLiteral("yyyy年M月d日 HH:mm:ss")));
    });
    clock->start(1000);
    lb_clock->setText(QDateTime::currentDateTime().toString(QStringLiteral("yyyy年M月d日 HH:mm:ss")));
}

void TMain_List::initData()
{
    const bool singleWorkstation = Session.connect_type == 3;
    lb_company->setText(Session.company_name + (singleWorkstation ? QStringLiteral(" [单机版]") : QString()));
    lb_user->setText(QStringLiteral("当前用户：%1（%2）").arg(Session.employee_name, Session.user_name));
    mainWindow()->fm_main_list = this;
    mainWindow()->changeMessageStatus();
}

void TMain_List::setMessageStatus(const QString &text)
{
    lb_message->setText(text);
}

bool TMain_List::FormCloseQuery()
{
    // Closing the menu page closes the main window (which asks first).
    mainWindow()->close();
    return false;
}

} // namespace kt::shell
