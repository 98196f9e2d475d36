#include "client/shell/loginparts.h"
#include "client/foundation/session.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>

namespace kt::shell {

void LoginBanner::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QLinearGradient g(0, 0, width(), height());
    g.setColorAt(0, QColor(42, 110, 160));
    g.setColorAt(1, QColor(120, 180, 140));
    p.fillRect(rect(), g);
    p.setPen(Qt::white);
    QFont f = font();
    f.setPointSize(16);
    f.setBold(true);
    p.setFont(f);
    p.drawText(rect().adjusted(20, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, foundation::Session.app_title);
}

bool handleSignInKey(const SignInControls &c, QKeyEvent *event, const std::function<void()> &signIn, const std::function<void()> &cancel)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (c.name->hasFocus() || (c.name->lineEdit() && c.name->lineEdit()->hasFocus())) {
            c.password->setFocus();
            return true;
        }
        if (c.password->hasFocus()) {
            signIn();
            return true;
        }
    }
    if (event->key() == Qt::Key_Escape) {
        cancel();
        return true;
    }
    return false;
}

void showUpdateFound(const SignInControls &c, bool downloading)
{
    c.login->hide();
    c.close->hide();
    c.name->setEnabled(false);
    c.password->setEnabled(false);
    if (downloading) {
        c.updateNote->setText(QStringLiteral("正在下载更新文件 ... "));
        c.updateNote->show();
        c.dialog->repaint();
    }
}

} // namespace kt::shell
