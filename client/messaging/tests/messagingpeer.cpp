// A second signed-in client for the messaging tests, in a process of its own:
// the desktop client's main window without the sign-in dialog. It signs in
// with the connection.ini, user and password it is given and reports on
// standard output what a person would see of its tabs:
//   ready                                 signed in to the message server
//   tab|<caption>|<hint>|<flashing 0/1>|<rows of its first table>
//   message|<caption>|<text>              a message box it answered with OK
// A flashing tab is looked at (made current, then the menu page again) the way
// a person clicks a blinking tab, so the next flash can be seen.

#include "client/document/ktorder.h"
#include "client/document/openers.h"
#include "client/foundation/messages.h"
#include "client/foundation/session.h"
#include "client/messaging/messageform.h"
#include "client/sessiondata/ktdm.h"
#include "client/shell/clientpaths.h"
#include "client/shell/guardedapplication.h"
#include "client/shell/mainlist.h"
#include "client/shell/mainwindow.h"
#include "client/shell/signin.h"

#include <QDir>
#include <QFileInfo>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

using namespace kt;

namespace {

void say(const QString &line)
{
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

struct PrintingPresenter : foundation::MessagePresenter {
    int showMessage(const QString &text, const QString &caption, int) override
    {
        say(QStringLiteral("message|") + caption + QLatin1Char('|') + text);
        return foundation::IDOK;
    }
};

QString tabState(shell::TMainFrmOne &main, int index)
{
    auto *window = qobject_cast<document::TKTOrder *>(main.hostedWindow(main.pageTag(index)));
    dataset::TClientDataSet *rows = window ? window->model().tableAt(1) : nullptr;
    return QStringLiteral("tab|%1|%2|%3|%4")
        .arg(main.mainPage()->tabText(index), main.pageHint(index))
        .arg(main.pageFlashing(index) ? 1 : 0)
        .arg(rows && rows->active() ? rows->recordCount() : -1);
}

} // namespace

int main(int argc, char **argv)
{
    shell::GuardedApplication app(argc, argv);
    if (argc != 4) {
        say(QStringLiteral("usage: messaging_peer CONNECTION_INI USER PASSWORD"));
        return 2;
    }
    PrintingPresenter presenter;
    foundation::setMessagePresenter(&presenter);
    document::installWindowOpeners();
    messaging::installMessageEndpoint();

    QTemporaryDir work;
    foundation::initSessionDefaults();
    foundation::Session.work_dir = work.path();
    const QString ini = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    shell::setExeDir(QFileInfo(ini).absolutePath());
    shell::SignInContext context;
    context.connectionIni = ini;
    if (shell::signIn(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), context) != 1)
        return 1;

    shell::TMainFrmOne main;
    sessiondata::TKTDM dm;
    sessiondata::KTDM = &dm;
    main.initMain(dm);
    main.show();
    auto *menu = new shell::TMain_List(&main); // the menu page, tab 0
    menu->initData();

    bool ready = false;
    QStringList shown;
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!ready && main.bMessageConnected) {
            ready = true;
            say(QStringLiteral("ready"));
        }
        QTabWidget *pages = main.mainPage();
        for (int i = 1; i < pages->count(); ++i) {
            const QString state = tabState(main, i);
            if (shown.value(i) == state)
                continue;
            while (shown.size() <= i)
                shown << QString();
            shown[i] = state;
            say(state);
            if (main.pageFlashing(i)) {
                pages->setCurrentIndex(i);
                pages->setCurrentIndex(0);
            }
        }
    });
    watch.start();
    const int status = QApplication::exec();
    sessiondata::KTDM = nullptr;
    return status;
}
