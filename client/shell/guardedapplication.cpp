/*
 * Catches exceptions thrown while an event is delivered, writes them to the error journal with the
 * receiver's description and shows the user a message box. The program then keeps running.
 */
#include "client/shell/guardedapplication.h"

#include "client/data/errorjournal.h"
#include "client/foundation/messages.h"

namespace kt::shell {

GuardedApplication::GuardedApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
}

namespace {

// The receiver as the journal names it: its class and, when it has one, its name.
QString describe(const QObject *receiver)
{
    if (!receiver)
        return {};
    // A QPushButton named btn_login is described as "QPushButton btn_login"; without a name only
    // "QPushButton" is given.
    const QString type = QString::fromLatin1(receiver->metaObject()->className());
    return receiver->objectName().isEmpty() ? type : type + QLatin1Char(' ') + receiver->objectName();
}

} // namespace

bool GuardedApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        reportUnexpected(describe(receiver), &e);
    } catch (...) {
        reportUnexpected(describe(receiver), nullptr);
    }
    // An event whose handler threw counts as not handled.
    return false;
}

void reportUnexpected(const QString &where, const std::exception *e) noexcept
{
    // The function is noexcept, so any failure while journalling or showing the box is swallowed
    // here instead of ending the program.
    try {
        const QString detail = e ? QString::fromUtf8(e->what()) : QStringLiteral("unknown exception");
        data::XSaveErrorMessage(0, 0, QStringLiteral("unexpected ") + where + QStringLiteral("  ") + detail);
        // The journal gets the raw what() text, while the user sees the text userErrorText derives
        // from the exception.
        foundation::ShowMsg(QStringLiteral("程序运行中发生意外错误，已记录到错误日志：\n") + (e ? data::userErrorText(*e) : detail),
                            QStringLiteral("错误"), foundation::MB_ICONERROR);
    } catch (...) {
    }
}

} // namespace kt::shell
