#pragma once

#include <QWidget>
#include <functional>

class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kt::shell {

// The banner across the top of the sign-in dialogs: the application title on a band of colour.
class LoginBanner : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override;
};

// The controls that both sign-in dialogs have, for the behaviour they share.
struct SignInControls {
    QWidget *dialog = nullptr;
    QComboBox *name = nullptr;
    QLineEdit *password = nullptr;
    QPushButton *login = nullptr;
    QPushButton *close = nullptr;
    QLabel *updateNote = nullptr;
};

// Enter in the name box moves on to the password, Enter in the password box
// signs in, Esc cancels. True when the key was one of those.
bool handleSignInKey(const SignInControls &controls, QKeyEvent *event, const std::function<void()> &signIn,
                     const std::function<void()> &cancel);

// A stored update was found: the buttons go and the boxes are disabled; while
// it downloads, the update note says so.
void showUpdateFound(const SignInControls &controls, bool downloading);

} // namespace kt::shell
