#pragma once

#include <QApplication>

#include <exception>

namespace kt::shell {

// The desktop program's application object. An exception that escapes an
// event handler would end the process; here it stops at the event loop,
// goes to the error journal and is shown, and the program keeps running.
class GuardedApplication : public QApplication {
public:
    GuardedApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

// What the guard does with an exception that reached it: one journal line
// ("unexpected " + where + the message) and a message box for the user.
void reportUnexpected(const QString &where, const std::exception *e) noexcept;

} // namespace kt::shell
