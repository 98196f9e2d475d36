/*
 * Drives the desktop client end to end inside the test process. run stores the work, registers a
 * Qt pre-routine that queues drive once the application object exists, then hands control to the
 * client's own startup, which returns only when the client exits. drive starts polling timers: one
 * answers every modal message box, one fills in the sign-in dialog and then starts another that
 * waits for the main window's menu page, runs the work and closes the window. g_running links the
 * pre-routine to the run and is set only while run is in progress.
 */
#include "businessday.h"

#include "client/document/tests/windowdriving.h"
#include "client/shell/loginform.h"
#include "client/shell/startup.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

namespace kt::day {

namespace {

// Null outside run, so a queued call that fires after the run has ended does nothing.
ClientRun *g_running = nullptr;

// Starts the driver once the program has made its application object.
void startDriver()
{
    if (g_running)
        QTimer::singleShot(0, qApp, [] {
            // Checked again because the queued call runs later, from the event loop.
            if (g_running)
                g_running->drive();
        });
}

// The client keeps argv for the whole run, so the name sits in static, writable storage.
char g_programName[] = "KTErp";

} // namespace

ClientRun::ClientRun(QString user, QString password)
    : m_user(std::move(user)), m_password(std::move(password))
{
}

int ClientRun::run(const std::function<void(ClientRun &)> &work)
{
    m_work = work;
    g_running = this;
    // qAddPreRoutine keeps every routine it is given, so registering once per process stops
    // repeated runs from queuing drive more than once.
    static bool registered = false;
    if (!registered) {
        qAddPreRoutine(startDriver);
        registered = true;
    }
    int argc = 1;
    char *argv[] = {g_programName, nullptr};
    const int status = shell::runClient(argc, argv);
    g_running = nullptr;
    return status;
}

void ClientRun::drive()
{
    answerMessageBoxes();
    signInWhenAsked();
}

QString ClientRun::screensDir()
{
    return qEnvironmentVariable("KT_SCREENS_DIR");
}

void ClientRun::screen(const QString &name, QWidget *window)
{
    const QString dir = screensDir();
    if (dir.isEmpty())
        return;
    // m_main stays null until the menu page has appeared, so an early call without a window saves
    // nothing.
    QWidget *shown = window ? window : m_main;
    if (!shown)
        return;
    // Pending paints are handled first so the grab shows the window's current state.
    QApplication::processEvents();
    QDir().mkpath(dir);
    shown->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

bool ClientRun::eventually(const std::function<bool()> &condition)
{
    // Processes events while it waits; false when the condition is still false after 10 seconds.
    return QTest::qWaitFor(condition, 10000);
}

// Message boxes are answered as a user who goes on would: 是 or 确定.
void ClientRun::answerMessageBoxes()
{
    auto *watch = new QTimer(qApp);
    watch->setInterval(20);
    QObject::connect(watch, &QTimer::timeout, [this] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // The property marks a box once handled, so later 20 ms ticks do not click it again while
        // it is closing.
        if (!box || !box->isVisible() || box->property("answered").toBool())
            return;
        box->setProperty("answered", true);
        // Each answered box is recorded as title|text.
        boxes << box->windowTitle() + QLatin1Char('|') + box->text();
        const QList<QAbstractButton *> buttons = box->buttons();
        QAbstractButton *pressed = nullptr;
        // The last button reading 是 or 确定 is chosen; when there is none, the first button is
        // clicked.
        for (QAbstractButton *b : buttons)
            if (b->text() == QStringLiteral("是") || b->text() == QStringLiteral("确定"))
                pressed = b;
        if (!pressed && !buttons.isEmpty())
            pressed = buttons.first();
        if (pressed)
            QTest::mouseClick(pressed, Qt::LeftButton);
    });
    watch->start();
}

// The sign-in dialog: the user name and password typed, 登录 clicked.
void ClientRun::signInWhenAsked()
{
    auto *poll = new QTimer(qApp);
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, [this, poll] {
        auto *login = qobject_cast<shell::TFrmLogIn *>(QApplication::activeModalWidget());
        if (!login || !login->isVisible())
            return;
        // Stopped at once so the dialog is filled in only one time.
        poll->stop();
        poll->deleteLater();
        QLineEdit *name = login->edt_name->lineEdit();
        QTest::mouseClick(name, Qt::LeftButton);
        name->selectAll();
        document::testing::typeText(name, m_user);
        QTest::mouseClick(login->edt_passwd, Qt::LeftButton);
        document::testing::typeText(login->edt_passwd, m_password);
        screen(QStringLiteral("signin-") + m_user, login);
        // The watch for the main window starts before the click, so it is already polling when the
        // dialog closes.
        workWhenMainWindowShows();
        QTest::mouseClick(login->btn_login, Qt::LeftButton);
    });
    poll->start();
}

// Once the menu page is up, the day's work; afterwards the window is closed
// with its close button's event, and the exit confirmed.
void ClientRun::workWhenMainWindowShows()
{
    auto *poll = new QTimer(qApp);
    poll->setInterval(50);
    QObject::connect(poll, &QTimer::timeout, [this, poll] {
        shell::TMainFrmOne *main = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *m = qobject_cast<shell::TMainFrmOne *>(w); m && m->isVisible())
                main = m;
        shell::TMain_List *menu = main ? main->findChild<shell::TMain_List *>() : nullptr;
        // Waits until the menu has blocks and no modal dialog, such as a box still being answered,
        // is open.
        if (!menu || menu->blocks().empty() || QApplication::activeModalWidget())
            return;
        poll->stop();
        poll->deleteLater();
        m_main = main;
        m_menu = menu;
        main->resize(1280, 800); // as on a desktop of that size
        main->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(main));
        m_work(*this);
        // Any exit confirmation that follows is clicked by the message-box timer.
        main->close();
    });
    poll->start();
}

document::TKTOrder *ClientRun::openFromMenu(int block, int entry)
{
    auto click = [this](const QString &name) {
        QWidget *w = m_menu->findChild<QWidget *>(name);
        EXPECT_TRUE(w && w->isVisible()) << name.toStdString();
        if (w)
            QTest::mouseClick(w, Qt::LeftButton);
        return w != nullptr;
    };
    // Back to the menu page's tab first.
    QTabWidget *pages = m_main->mainPage();
    // The tab holding the menu is clicked only when it is not already current.
    for (int i = 0; i < pages->count(); ++i)
        if ((pages->widget(i) == m_menu || pages->widget(i)->isAncestorOf(m_menu)) && pages->currentIndex() != i)
            QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(i).center());
    // Counted before the clicks, so the opened document shows up as one more tab.
    const int tabs = pages->count();
    if (!click(QStringLiteral("com_block_%1").arg(block))
        || !click(QStringLiteral("com_button_%1_type%2").arg(entry).arg(int(shell::kSlotEntry))))
        return nullptr;
    // Null when no extra tab with a document window appears within the wait.
    if (!eventually([&] { return m_main->mainPage()->count() > tabs && currentWindow(); }))
        return nullptr;
    return currentWindow();
}

document::TKTOrder *ClientRun::currentWindow() const
{
    // Null when the window hosted under the current tab's tag is not a TKTOrder.
    return qobject_cast<document::TKTOrder *>(m_main->hostedWindow(m_main->pageTag(m_main->mainPage()->currentIndex())));
}

} // namespace kt::day
