/*
 * Runs the desktop client: sets up the application, message presenter, terminate handler and
 * Session defaults, picks the single-company or multi-enterprise sign-in dialog from
 * connection.ini, and opens the main window only after a sign-in that returned 1 without a
 * terminate request. runMainWindow keeps the main window and data module alive for the event loop,
 * publishes the data module through KTDM only while it exists, and afterwards drops the Session's
 * connections and closes idle pool connections.
 */
#include "client/shell/startup.h"
#include "client/foundation/messages.h"
#include "client/foundation/session.h"
#include "client/shell/appearance.h"
#include "client/shell/clientpaths.h"
#include "client/shell/guardedapplication.h"
#include "client/sessiondata/ktdm.h"
#include "client/shell/loginform.h"
#include "client/shell/loginform_web.h"
#include "client/shell/mainlist.h"
#include "client/shell/mainwindow.h"
#include "client/shell/qtmessages.h"
#include "client/shell/stoprequest.h"
#include "client/sessiondata/startuperror.h"
#include "platform/db/connectionpool.h"
#include "platform/ini/inifile.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTimer>
#include <cstdio>

namespace kt::shell {

using foundation::Session;

namespace {

void quitSoon()
{
    // The zero-delay timer defers the exit with status 1 until control returns to the event loop,
    // not inside the caller.
    QTimer::singleShot(0, qApp, [] { QApplication::exit(1); });
}

// Reads whether connection.ini asks for the multi-enterprise sign-in.
bool readWebMode(bool *ok)
{
    *ok = true;
    const QString path = besideExe(QStringLiteral("connection.ini"));
    // Without connection.ini the single-company sign-in is used; that is not an error.
    if (!QFile::exists(path))
        return false;
    try {
        // Only Web=1 in section Connection1 selects the multi-enterprise mode; a missing key reads
        // as 0.
        return ini::IniFile(path).readInteger(QStringLiteral("Connection1"), QStringLiteral("Web"), 0) == 1;
    } catch (const ini::IniError &) {
        *ok = false;
        return false;
    }
}

} // namespace

int runClient(int argc, char **argv)
{
    GuardedApplication app(argc, argv);
    ClientStopper stopper;
    installFontSubstitutes();
    QFont base(QStringLiteral("Noto Sans CJK SC"));
    base.setPointSize(9);
    QApplication::setFont(base);

    QtMessagePresenter presenter;
    foundation::setMessagePresenter(&presenter);
    foundation::setTerminateHandler(quitSoon);

    foundation::initSessionDefaults();
    Session.work_dir = QDir::currentPath();
    bool ok = true;
    Session.xb_web = readWebMode(&ok);
    // An unreadable connection.ini stops start-up with status 1 before any dialog opens.
    if (!ok) {
        foundation::ShowMsg(QStringLiteral("无法读取环境变量"), QStringLiteral("启动异常"));
        return 1;
    }

    int signedIn = 0;
    if (Session.xb_web) {
        TFrmLogIn_Web login;
        login.exec();
        signedIn = login.iLogIn;
    } else {
        TFrmLogIn login;
        login.setWindowTitle(Session.app_title);
        login.exec();
        signedIn = login.iLogIn;
    }
    // A cancelled or failed sign-in, or one that ended for an update (0), exits with status 0.
    if (signedIn != 1 || foundation::terminateRequested())
        return 0;
    return runMainWindow();
}

int runMainWindow()
{
    // The stopper is null when no ClientStopper exists.
    if (ClientStopper *stopper = ClientStopper::instance())
        stopper->takeBackSignals();
    QApplication::setApplicationDisplayName(Session.app_title);
    int status = 1;
    {
        TMainFrmOne main;
        main.show();
        main.repaint();
        sessiondata::TKTDM dm;
        // KTDM points at dm only inside this block and is reset before dm is destroyed at the
        // closing brace.
        sessiondata::KTDM = &dm;
        try {
            main.initMain(dm);
            main.repaint();
            auto *menu = new TMain_List(&main);
            menu->initData();
            // A terminate requested during initialisation skips the event loop with status 0.
            status = foundation::terminateRequested() ? 0 : QApplication::exec();
        } catch (const sessiondata::StartupError &) {
            // A start-up error keeps status 1.
            foundation::ShowMsg(sessiondata::StartupError::text(), Session.app_title, foundation::MB_ICONERROR);
        }
        sessiondata::KTDM = nullptr;
    }
    // The windows are gone; so are the connections behind them.
    Session.da = {};
    Session.data_center_da.reset();
    db::ConnectionPool::closeIdle();
    return status;
}

} // namespace kt::shell
