/*
 * Builds the program's main window: a tab widget where each page hosts one window, found by an
 * integer tag kept in the tab's data map along with a hint, a help keyword and a flash flag. The
 * constructor points process globals at this window and its data, and the destructor clears them
 * only if they still point here. initMain loads the start-up data behind a progress dialog, then
 * may sign in to the message server and create the FTP window. bStartScroll gates pageChanged, and
 * Timer1 blinks the icons of flashing tabs until none is left. Closing asks for confirmation
 * unless closeOnRequest was used, then signs out of messages and quits the application.
 */
#include "client/shell/mainwindow.h"
#include "client/data/ftpfiles.h"
#include "client/foundation/messages.h"
#include "client/foundation/session.h"
#include "client/shell/appearance.h"
#include "client/shell/ftpconnect.h"
#include "client/shell/mainlist.h"
#include "client/shell/messageendpoint.h"
#include "client/shell/progresswindow.h"
#include "client/sessiondata/startupload.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace kt::shell {

using foundation::Session;

// Set by the constructor and reset to null by the destructor only while it still points at that
// instance.
TMainFrmOne *MainFrmOne = nullptr;

namespace {

// Draws a 16x16 transparent pixmap with a filled orange circle inset by 2 pixels; blink alternates
// between this icon and no icon.
QIcon flashIcon()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(230, 120, 30));
    p.setPen(Qt::NoPen);
    p.drawEllipse(2, 2, 12, 12);
    return QIcon(pixmap);
}

} // namespace

TMainFrmOne::TMainFrmOne(QWidget *parent)
    : QMainWindow(parent)
{
    // Both globals are set first, so code reached from the rest of construction and from initMain
    // can find the window and its data.
    MainFrmOne = this;
    sessiondata::MainDataSets = &data;
    setWindowTitle(QStringLiteral("系统控制台"));
    applyAppearance(this);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, formBackground());
    setPalette(pal);
    setAutoFillBackground(true);

    // Tabs can be dragged, so indexes shift; pages are therefore looked up by tag, and per-tab
    // properties live in the tab data, which moves with the tab.
    main_page = new QTabWidget(this);
    main_page->setMovable(true);
    main_page->setTabsClosable(true);
    main_page->setDocumentMode(true);
    // The corner button lists every tab; its menu is rebuilt by refreshPageList each time it is
    // about to show.
    m_pageList = new QToolButton(main_page);
    m_pageList->setText(QStringLiteral("▾"));
    m_pageList->setToolTip(QStringLiteral("全部页面"));
    m_pageList->setPopupMode(QToolButton::InstantPopup);
    m_pageList->setMenu(new QMenu(m_pageList));
    main_page->setCornerWidget(m_pageList, Qt::TopRightCorner);
    setCentralWidget(main_page);

    // Each timeout toggles the flashing icons, so one full on/off cycle takes 1.6 seconds.
    Timer1 = new QTimer(this);
    Timer1->setInterval(800);
    connect(Timer1, &QTimer::timeout, this, &TMainFrmOne::blink);
    connect(main_page, &QTabWidget::currentChanged, this, &TMainFrmOne::pageChanged);
    connect(main_page, &QTabWidget::tabCloseRequested, this, &TMainFrmOne::closeRequested);
    connect(m_pageList->menu(), &QMenu::aboutToShow, this, &TMainFrmOne::refreshPageList);
}

TMainFrmOne::~TMainFrmOne()
{
    // Removes the transfer hook installed by createFtpWindow, so data-layer transfers stop routing
    // to this window.
    if (m_ftp)
        data::setFtpTransfer({});
    m_messageForm.reset(); // while the endpoint can still see this window
    if (MainFrmOne == this)
        MainFrmOne = nullptr;
    if (sessiondata::MainDataSets == &data)
        sessiondata::MainDataSets = nullptr;
}

void TMainFrmOne::initMain(sessiondata::TKTDM &dm)
{
    // The whole screen also where no window manager maximizes windows (a kiosk display).
    if (QScreen *shown = screen())
        setGeometry(shown->availableGeometry());
    showMaximized();
    setWindowTitle(Session.app_title);
    TLoadFrmProgress progress(QStringLiteral("正在载入数据 ..."), this);
    progress.show();
    progress.setPosition(0);
    // Held false while loading, so tab changes caused by windows opened during the load do not
    // clear flash flags or stop the timer in pageChanged.
    bStartScroll = false;
    // The loader reports progress through the callback; setPosition processes events, so the bar
    // repaints while the load runs on this thread, up to 60, and the later steps move it to 62.
    sessiondata::loadStartupData(data, dm, [&](int position) { progress.setPosition(position); });
    progress.setPosition(60);
    bStartScroll = true;
    // The message server is reached only in remote mode.
    if (Session.connect_type == foundation::ConnectType::Remote)
        createMessageForm();
    if (Session.file_server_type_number == foundation::FileServerType::Ftp)
        createFtpWindow();
    progress.setPosition(62);
    progress.close();
}

// Creates the window only once. The hook captures a QPointer, so once the FTP window is destroyed
// a transfer returns -1 instead of calling through a dangling pointer.
void TMainFrmOne::createFtpWindow()
{
    if (m_ftp)
        return;
    m_ftp = new TFtpConnect(data::sessionFtpSettings(), this);
    data::setFtpTransfer([ftp = QPointer<TFtpConnect>(m_ftp)](bool upload, const QString &serverPath, const QString &localPath) {
        if (!ftp)
            return -1;
        return upload ? ftp->UploadFile(serverPath, localPath) : ftp->DownloadFile(serverPath, localPath);
    });
}

// The endpoint comes from the factory on the first call and is reused afterwards, with each call
// signing in again. With no factory installed, the call returns without changing bMessageConnected
// or the status text.
void TMainFrmOne::createMessageForm()
{
    if (!m_messageForm) {
        if (!messageEndpointFactory())
            return;
        m_messageForm = messageEndpointFactory()();
    }
    bMessageConnected = m_messageForm->messageLogIn();
    changeMessageStatus();
}

// A non-empty caption wins; otherwise the text reflects bMessageConnected. Nothing happens while
// no main list is set, or after it has been destroyed, since fm_main_list is a QPointer.
void TMainFrmOne::changeMessageStatus(const QString &caption)
{
    if (!fm_main_list)
        return;
    fm_main_list->setMessageStatus(!caption.isEmpty() ? caption
                                   : bMessageConnected ? QStringLiteral("发 送 消 息")
                                                       : QStringLiteral("未连接到消息服务器"));
    // repaint draws the label immediately rather than waiting for the event loop.
    fm_main_list->repaint();
}

// ------------------------------------------------------------ tabs

void TMainFrmOne::setPageProperty(int index, const QString &key, const QVariant &value)
{
    // Read-modify-write of the tab's QVariantMap, so the other keys of the page are kept.
    QVariantMap map = main_page->tabBar()->tabData(index).toMap();
    map.insert(key, value);
    main_page->tabBar()->setTabData(index, map);
}

QVariant TMainFrmOne::pageProperty(int index, const QString &key) const
{
    // A missing key yields an invalid QVariant, so pageTag gives 0, pageHint and pageHelpKeyword
    // give an empty string and pageFlashing gives false.
    return main_page->tabBar()->tabData(index).toMap().value(key);
}

int TMainFrmOne::pageTag(int index) const
{
    return pageProperty(index, QStringLiteral("tag")).toInt();
}

QString TMainFrmOne::pageHint(int index) const
{
    return pageProperty(index, QStringLiteral("hint")).toString();
}

QString TMainFrmOne::pageHelpKeyword(int index) const
{
    return pageProperty(index, QStringLiteral("help")).toString();
}

bool TMainFrmOne::pageFlashing(int index) const
{
    return pageProperty(index, QStringLiteral("flash")).toBool();
}

// Searches from the end, so when several pages share a tag the rightmost one is used; returns -1
// when there is none.
int TMainFrmOne::lastPageWithTag(int tag) const
{
    for (int i = main_page->count() - 1; i >= 0; --i)
        if (pageTag(i) == tag)
            return i;
    return -1;
}

// Adds a page with an empty zero-margin layout and tag 0. bStartScroll is suspended so the
// currentChanged from addTab or setCurrentIndex does not run pageChanged, then restored to its
// earlier value.
int TMainFrmOne::AddPage(const QString &caption, bool activate)
{
    const bool wasScrolling = bStartScroll;
    bStartScroll = false;
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    const int index = main_page->addTab(page, caption);
    setPageProperty(index, QStringLiteral("tag"), 0);
    if (activate)
        main_page->setCurrentIndex(index);
    bStartScroll = wasScrolling;
    return index;
}

// The tag is stored on the tab and also on the window as the dynamic property "kt_tag".
void TMainFrmOne::hostWindow(QWidget *window, const QString &caption, int tag, bool activate)
{
    const int index = AddPage(caption, activate);
    main_page->widget(index)->layout()->addWidget(window);
    setPageProperty(index, QStringLiteral("tag"), tag);
    window->setProperty("kt_tag", tag);
    window->show();
}

// Returns the first widget in the layout of the rightmost page with that tag, or null.
QWidget *TMainFrmOne::hostedWindow(int tag) const
{
    const int index = lastPageWithTag(tag);
    if (index < 0)
        return nullptr;
    QLayout *layout = main_page->widget(index)->layout();
    return layout && layout->count() > 0 ? layout->itemAt(0)->widget() : nullptr;
}

// When the current page is removed, the page to its left is selected first; at index 0 the tab
// widget chooses the next current page itself.
void TMainFrmOne::RemovePage(int tag)
{
    const int index = lastPageWithTag(tag);
    if (index < 0)
        return;
    const bool wasScrolling = bStartScroll;
    bStartScroll = false;
    if (index == main_page->currentIndex() && index > 0)
        main_page->setCurrentIndex(index - 1);
    QWidget *page = main_page->widget(index);
    // The hosted window frees itself; only the tab's page goes here.
    if (QLayout *layout = page->layout())
        while (layout->count() > 0)
            if (QWidget *w = layout->takeAt(0)->widget())
                w->setParent(nullptr), w->hide();
    main_page->removeTab(index);
    // The page is destroyed later by the event loop, after its tab is gone.
    page->deleteLater();
    bStartScroll = wasScrolling;
}

// Returns the index of the renamed page, or -1 when no page has the tag.
int TMainFrmOne::SetPageCaption(const QString &caption, int tag, bool activate)
{
    const int index = lastPageWithTag(tag);
    if (index < 0)
        return -1;
    main_page->setTabText(index, caption);
    if (activate)
        main_page->setCurrentIndex(index);
    return index;
}

// The current page is never flashed, and -1 is returned for it or for an unknown tag. start()
// restarts the timer if it is already running.
int TMainFrmOne::FlashPage(int tag)
{
    const int index = lastPageWithTag(tag);
    if (index < 0 || index == main_page->currentIndex())
        return -1;
    setPageProperty(index, QStringLiteral("flash"), true);
    main_page->setTabIcon(index, flashIcon());
    Timer1->start();
    return index;
}

// With receiptMessage > 0, the hint is replaced by "message", or by "talking" plus the employee
// number, and the help keyword becomes the order type number. With receiptLoginout > 0, "loginout"
// is appended. For example, (tag, 12, 3, 1, 1) gives hint "talking12loginout" and help "3".
int TMainFrmOne::MarkPage(int tag, int talkingEmployeeNumber, int orderTypeNumber, int receiptLoginout, int receiptMessage)
{
    const int index = lastPageWithTag(tag);
    if (index < 0)
        return -1;
    QString hint = pageHint(index);
    if (receiptMessage > 0) {
        hint = talkingEmployeeNumber <= 0 ? QStringLiteral("message") : QStringLiteral("talking") + QString::number(talkingEmployeeNumber);
        setPageProperty(index, QStringLiteral("help"), QString::number(orderTypeNumber));
    }
    if (receiptLoginout > 0)
        hint += QStringLiteral("loginout");
    setPageProperty(index, QStringLiteral("hint"), hint);
    return index;
}

// Selecting a page clears its flash flag and icon, and the timer stops once no page flashes.
void TMainFrmOne::pageChanged(int index)
{
    if (!bStartScroll || index < 0)
        return;
    setPageProperty(index, QStringLiteral("flash"), false);
    main_page->setTabIcon(index, QIcon());
    if (Timer1->isActive()) {
        bool any = false;
        for (int i = 0; i < main_page->count() && !any; ++i)
            any = pageFlashing(i);
        if (!any)
            Timer1->stop();
    }
}

void TMainFrmOne::blink()
{
    // In the "on" phase flashing tabs show no icon, and in the other phase they show the circle.
    m_blinkOn = !m_blinkOn;
    const QIcon icon = m_blinkOn ? QIcon() : flashIcon();
    for (int i = 0; i < main_page->count(); ++i)
        if (pageFlashing(i))
            main_page->setTabIcon(i, icon);
}

void TMainFrmOne::closeRequested(int index)
{
    // A page made only by AddPage has tag 0 and is removed by its tag here.
    const int tag = pageTag(index);
    if (tag > 0) {
        // The window runs its own close handling (and removes its tab).
        if (QWidget *w = hostedWindow(tag))
            w->close();
        return;
    }
    RemovePage(tag);
}

void TMainFrmOne::refreshPageList()
{
    QMenu *menu = m_pageList->menu();
    menu->clear();
    // Each action captures the index the tab had when the menu was built.
    for (int i = 0; i < main_page->count(); ++i) {
        QAction *a = menu->addAction(main_page->tabText(i));
        connect(a, &QAction::triggered, this, [this, i] { main_page->setCurrentIndex(i); });
    }
}

bool TMainFrmOne::confirmExit()
{
    // True only when OK is pressed.
    return foundation::ShowMsg(QStringLiteral("确定要退出系统吗？"), windowTitle(), foundation::MB_OKCANCEL) == foundation::IDOK;
}

void TMainFrmOne::closeOnRequest()
{
    // The flag makes closeEvent skip the exit confirmation.
    m_closingOnRequest = true;
    close();
}

void TMainFrmOne::closeEvent(QCloseEvent *event)
{
    // When the user cancels, the close is ignored and nothing is torn down.
    if (!m_closingOnRequest && !confirmExit()) {
        event->ignore();
        return;
    }
    event->accept();
    if (m_messageForm) {
        // Signs out only when signed in, before the endpoint is destroyed.
        if (bMessageConnected)
            m_messageForm->messageLogOut();
        bMessageConnected = false;
        m_messageForm.reset(); // no more attempts to reconnect
    }
    // Ends the application's event loop, not just this window.
    QApplication::quit();
}

} // namespace kt::shell
