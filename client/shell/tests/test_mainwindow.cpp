/*
 * Drives the main window as a tab host. Each hosted window gets a tab and a tag, and its tab's
 * close button runs that window's own FormCloseQuery. Captions, flashing and marks are addressed
 * by tag. Closing the main window asks for confirmation through the recording presenter, whose
 * answer a test can set.
 */
#include "shellfixture.h"

#include "client/shell/mainlist.h"
#include "client/shell/mainwindow.h"
#include "client/shell/templatemdiform.h"

#include <QTabBar>
#include <QTabWidget>
#include <QTest>

using namespace kt::shell;
using namespace kt::shell::testing;

namespace {

// A document window that refuses to close until told otherwise.
class GuardedWindow : public TTemplateMDIForm {
public:
    using TTemplateMDIForm::TTemplateMDIForm;
    bool allowClose = false;
    int asked = 0;

protected:
    // Counts each query and answers allowClose, so a false answer must leave the tab where it is.
    bool FormCloseQuery() override
    {
        ++asked;
        return allowClose;
    }
};

// Installs the presenter for the whole test and removes it in the destructor, so no message
// reaches a real dialog.
struct Tabs : ::testing::Test {
    RecordingPresenter presenter;
    Tabs() { kt::foundation::setMessagePresenter(&presenter); }
    ~Tabs() override { kt::foundation::setMessagePresenter(nullptr); }
};

// Which side holds a tab's close button depends on the style, so the right side is tried first,
// then the left.
QWidget *closeButton(QTabWidget *tabs, int index)
{
    QWidget *b = tabs->tabBar()->tabButton(index, QTabBar::RightSide);
    return b ? b : tabs->tabBar()->tabButton(index, QTabBar::LeftSide);
}

} // namespace

TEST_F(Tabs, HostedWindowsLiveInTabsAndCloseThroughTheirOwnChecks)
{
    TMainFrmOne main;
    main.bStartScroll = true;
    auto *menu = new TMain_List(&main);
    auto *doc = new GuardedWindow(&main, QStringLiteral("采购订单"));
    QTabWidget *tabs = main.mainPage();
    // The menu page holds tab 0, and the newest window takes tab 1 and becomes current.
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->currentIndex(), 1);
    EXPECT_EQ(main.pageTag(1), doc->tag());
    EXPECT_EQ(main.hostedWindow(doc->tag()), doc);

    QTest::mouseClick(closeButton(tabs, 1), Qt::LeftButton);
    EXPECT_EQ(doc->asked, 1) << "the tab's close button asks the window";
    EXPECT_EQ(tabs->count(), 2);

    doc->allowClose = true;
    QTest::mouseClick(closeButton(tabs, 1), Qt::LeftButton);
    EXPECT_EQ(tabs->count(), 1);
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("系统主菜单"));
    Q_UNUSED(menu);
}

TEST_F(Tabs, CaptionsFlashingAndMarks)
{
    TMainFrmOne main;
    main.bStartScroll = true;
    auto *a = new GuardedWindow(&main, QStringLiteral("A"));
    auto *b = new GuardedWindow(&main, QStringLiteral("B"));
    QTabWidget *tabs = main.mainPage();
    // An unknown tag such as 999 answers -1. No menu page exists here, so a holds tab 0 and b,
    // added last, is the current tab.
    EXPECT_EQ(main.SetPageCaption(QStringLiteral("A 改"), a->tag(), false), 0);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("A 改"));
    EXPECT_EQ(main.SetPageCaption(QStringLiteral("x"), 999, false), -1);
    EXPECT_EQ(main.FlashPage(b->tag()), -1) << "the active tab does not flash";
    EXPECT_EQ(main.FlashPage(a->tag()), 0);
    EXPECT_TRUE(main.pageFlashing(0));
    tabs->setCurrentIndex(0);
    EXPECT_FALSE(main.pageFlashing(0)) << "showing the tab stops its flashing";
    // With 0 as second argument the hint is "messageloginout", and with 7 it is "talking7". The
    // third argument becomes the help keyword.
    EXPECT_EQ(main.MarkPage(b->tag(), 0, 30, 1, 1), 1);
    EXPECT_EQ(main.pageHint(1), QStringLiteral("messageloginout"));
    EXPECT_EQ(main.pageHelpKeyword(1), QStringLiteral("30"));
    main.MarkPage(a->tag(), 7, 31, 0, 1);
    EXPECT_EQ(main.pageHint(0), QStringLiteral("talking7"));
}

TEST_F(Tabs, ClosingAsksFirst)
{
    TMainFrmOne main;
    main.show();
    presenter.answer = kt::foundation::IDCANCEL;
    EXPECT_FALSE(main.close());
    EXPECT_TRUE(main.isVisible());
    EXPECT_EQ(presenter.messages.last(), main.windowTitle() + QStringLiteral("|确定要退出系统吗？"));
    auto *menu = new TMain_List(&main);
    // The second question is cancelled as well, so the main window stays with its menu tab.
    menu->close(); // closing the menu page closes the main window, which asks again
    EXPECT_EQ(presenter.messages.size(), 2);
    EXPECT_EQ(main.mainPage()->count(), 1);
}
