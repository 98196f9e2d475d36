#pragma once

#include <QWidget>

namespace kt::shell {

// The banner across the top of the sign-in dialogs: the application title on a band of colour.
class LoginBanner : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override;
};

} // namespace kt::shell
