#pragma once

#include <QWidget>
#include <functional>

class QCheckBox;
class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kt::shell {

class RememberedNames;

// The banner across the top of the sign-in dialogs: the application title on a band of colour.
class LoginBanner : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override;
};

// A caption at captionRect and its editor at editorRect, as the sign-in
// dialogs lay out their fields: an editable combo box, or a password line.
QComboBox *captionedCombo(QWidget *dialog, const QString &caption, QRect captionRect, QRect editorRect);
QLineEdit *captionedPassword(QWidget *dialog, const QString &caption, QRect captionRect, QRect editorRect);

// The controls that both sign-in dialogs have, for the behaviour they share.
struct SignInControls {
    QWidget *dialog = nullptr;
    QComboBox *name = nullptr;
    QLineEdit *password = nullptr;
    QPushButton *login = nullptr;
    QPushButton *close = nullptr;
    QLabel *updateNote = nullptr;
    QCheckBox *savePassword = nullptr;
};

// Enter in the name box moves on to the password, Enter in the password box
// signs in, Esc cancels. True when the key was one of those.
bool handleSignInKey(const SignInControls &controls, QKeyEvent *event, const std::function<void()> &signIn,
                     const std::function<void()> &cancel);

// The remembered sign-in names of log.ini beside the program into the name
// box's drop-down (the box itself left empty); nothing when there is none.
void loadRememberedNames(const SignInControls &controls, RememberedNames &remembered);

// The name in the box chose a remembered sign-in: its password, or none.
void fillRememberedPassword(const SignInControls &controls, const RememberedNames &remembered);

// The dialog's font and its place in the middle of the screen.
void setSignInFont(QWidget *dialog);
void centreOnScreen(QWidget *dialog);

// A stored update was found: the buttons go and the boxes are disabled; while
// it downloads, the update note says so.
void showUpdateFound(const SignInControls &controls, bool downloading);

} // namespace kt::shell
