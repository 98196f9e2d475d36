/*
 * Provides the pieces the two sign-in dialogs share: the painted title banner, Enter and Esc
 * handling, the look of a dialog once an update is found, the remembered names and passwords from
 * log.ini, and helpers that place captioned editors, set the font and centre the dialog. Every
 * behaviour function takes a SignInControls, so a dialog fills that struct once and passes it to
 * each call. loadRememberedNames fills the RememberedNames object that fillRememberedPassword
 * later reads.
 */
#include "client/shell/loginparts.h"
#include "client/foundation/session.h"

#include "client/shell/clientpaths.h"
#include "client/shell/rememberednames.h"
#include "platform/ini/inifile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QScreen>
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
    // The gradient runs from the top-left corner to the bottom-right one, so the colour changes
    // both across and down the banner.
    QLinearGradient g(0, 0, width(), height());
    g.setColorAt(0, QColor(42, 110, 160));
    g.setColorAt(1, QColor(120, 180, 140));
    p.fillRect(rect(), g);
    p.setPen(Qt::white);
    QFont f = font();
    f.setPointSize(16);
    f.setBold(true);
    p.setFont(f);
    // The 20-pixel left inset keeps the title off the edge; it is centred vertically in the full
    // banner height.
    p.drawText(rect().adjusted(20, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, foundation::Session.app_title);
}

bool handleSignInKey(const SignInControls &c, QKeyEvent *event, const std::function<void()> &signIn, const std::function<void()> &cancel)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // An editable combo box gives focus to its inner line edit, so both are checked;
        // lineEdit() is null when the combo is not editable.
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
    // Returning false lets the caller pass the key on; this includes Enter while neither box has
    // focus.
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
        // repaint() paints the note straight away instead of waiting for the event loop.
        c.dialog->repaint();
    }
}

void loadRememberedNames(const SignInControls &controls, RememberedNames &remembered)
{
    const QString logIni = besideExe(QStringLiteral("log.ini"));
    if (!QFile::exists(logIni))
        return;
    // A log.ini that cannot be parsed is ignored: remembered keeps what it held, and its drop-down
    // is still added to the box.
    try {
        remembered = RememberedNames::read(ini::IniFile(logIni));
    } catch (const ini::IniError &) {
    }
    controls.name->addItems(remembered.dropDown());
    // Adding items to the editable combo makes the first one its text, so the text is cleared
    // afterwards.
    controls.name->setEditText(QString());
}

void fillRememberedPassword(const SignInControls &controls, const RememberedNames &remembered)
{
    const QString name = controls.name->currentText().trimmed();
    if (name.isEmpty())
        return;
    const QString password = remembered.passwordFor(name);
    // A null string means no stored password, while a stored empty password still ticks the save
    // box.
    if (!password.isNull()) {
        controls.password->setText(password);
        controls.savePassword->setChecked(true);
    } else {
        controls.savePassword->setChecked(false);
        controls.password->clear();
    }
}

QComboBox *captionedCombo(QWidget *dialog, const QString &caption, QRect captionRect, QRect editorRect)
{
    (new QLabel(caption, dialog))->setGeometry(captionRect);
    auto *combo = new QComboBox(dialog);
    combo->setEditable(true);
    combo->setGeometry(editorRect);
    return combo;
}

QLineEdit *captionedPassword(QWidget *dialog, const QString &caption, QRect captionRect, QRect editorRect)
{
    (new QLabel(caption, dialog))->setGeometry(captionRect);
    auto *line = new QLineEdit(dialog);
    line->setEchoMode(QLineEdit::Password);
    line->setGeometry(editorRect);
    return line;
}

void setSignInFont(QWidget *dialog)
{
    QFont f = dialog->font();
    f.setFamily(foundation::Session.font_name);
    f.setPointSize(9);
    dialog->setFont(f);
}

void centreOnScreen(QWidget *dialog)
{
    // With no screen, a 1024x768 area at the origin is used instead.
    const QRect screen = dialog->screen() ? dialog->screen()->availableGeometry() : QRect(0, 0, 1024, 768);
    // For example, a 1920x1080 screen at the origin and a 400x300 dialog give a top-left corner of
    // (760, 390).
    dialog->move(screen.center() - QPoint(dialog->width() / 2, dialog->height() / 2));
}

} // namespace kt::shell
