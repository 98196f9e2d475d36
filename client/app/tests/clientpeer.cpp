// The desktop client without its sign-in dialog, for tests that need a client
// in a process of its own (a second user, a client to stop with a signal):
//
//   client_peer CONNECTION_INI USER PASSWORD [--edit TYPE NUMBER TABLE FIELD VALUE]
//
// It signs in with the connection.ini, user and password it is given and runs
// the main window as KTErp does, stop signals included. --edit opens a stored
// document in a tab and types VALUE into FIELD of its table TABLE without
// saving. It reports on standard output what a person would see:
//   ready                                 signed in, the windows open
//   tab|<caption>|<hint>|<flashing 0/1>|<rows of its first table>
//   message|<caption>|<text>              a message box it answered with OK
// A flashing tab is looked at (made current, then the menu page again) the way
// a person clicks a blinking tab, so the next flash can be seen.

#include "client/document/ktorder.h"
#include "client/document/openers.h"
#include "client/foundation/messages.h"
#include "client/foundation/session.h"
#include "client/messaging/messageform.h"
#include "client/shell/clientpaths.h"
#include "client/shell/guardedapplication.h"
#include "client/shell/mainwindow.h"
#include "client/shell/signin.h"
#include "client/shell/startup.h"
#include "client/shell/stoprequest.h"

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

struct Edit {
    int type = 0, number = 0;
    QString table, field, value;
};

// Opens the stored document and changes one of its fields, unsaved.
bool openAndEdit(shell::TMainFrmOne &main, const Edit &edit)
{
    auto *w = new document::TKTOrder(&main);
    w->initFormShowMdi(true);
    if (w->initModifyDoc(edit.type, edit.number) < 0) {
        w->closeFailed();
        return false;
    }
    for (int t = 1; dataset::TClientDataSet *ds = w->model().tableAt(t); ++t) {
        if (w->model().sTable.value(t) != edit.table)
            continue;
        ds->edit();
        ds->fieldByName(edit.field)->setValue(edit.value);
        ds->post();
        return true;
    }
    return false;
}

// Reports the tabs whenever one of them changes.
void watchTabs(shell::TMainFrmOne &main)
{
    auto *watch = new QTimer(&main);
    auto shown = std::make_shared<QStringList>();
    QObject::connect(watch, &QTimer::timeout, &main, [&main, shown] {
        QTabWidget *pages = main.mainPage();
        for (int i = 1; i < pages->count(); ++i) {
            const QString state = tabState(main, i);
            if (shown->value(i) == state)
                continue;
            while (shown->size() <= i)
                *shown << QString();
            (*shown)[i] = state;
            say(state);
            if (main.pageFlashing(i)) {
                pages->setCurrentIndex(i);
                pages->setCurrentIndex(0);
            }
        }
    });
    watch->start(20);
}

} // namespace

int main(int argc, char **argv)
{
    shell::GuardedApplication app(argc, argv);
    shell::ClientStopper stopper;
    const QStringList args = QCoreApplication::arguments();
    Edit edit;
    if (args.size() == 10 && args[4] == QLatin1String("--edit"))
        edit = {args[5].toInt(), args[6].toInt(), args[7], args[8], args[9]};
    else if (args.size() != 4) {
        say(QStringLiteral("usage: client_peer CONNECTION_INI USER PASSWORD [--edit TYPE NUMBER TABLE FIELD VALUE]"));
        return 2;
    }
    PrintingPresenter presenter;
    foundation::setMessagePresenter(&presenter);
    document::installWindowOpeners();
    messaging::installMessageEndpoint();

    QTemporaryDir work;
    foundation::initSessionDefaults();
    foundation::Session.work_dir = work.path();
    const QString ini = QFileInfo(args[1]).absoluteFilePath();
    shell::setExeDir(QFileInfo(ini).absolutePath());
    shell::SignInContext context;
    context.connectionIni = ini;
    if (shell::signIn(args[2], args[3], context) != 1)
        return 1;

    // Once the main window is up with its menu page: the edit, then "ready"
    // (in remote mode once the message server has signed the client in too).
    QTimer start;
    QObject::connect(&start, &QTimer::timeout, [&start, edit] {
        shell::TMainFrmOne *main = shell::MainFrmOne;
        if (!main || main->mainPage()->count() == 0)
            return;
        if (foundation::Session.connect_type == foundation::ConnectType::Remote && !main->bMessageConnected)
            return;
        start.stop();
        if (edit.type > 0 && !openAndEdit(*main, edit)) {
            say(QStringLiteral("edit failed"));
            return;
        }
        watchTabs(*main);
        say(QStringLiteral("ready"));
    });
    start.start(20);
    return shell::runMainWindow();
}
