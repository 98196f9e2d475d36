/*
 * Tests the window openers. OpenWindow takes a kind string and a type number and opens a tab, a
 * query, a repeating modal entry or a tool. Closing a cacheable window puts it into the data
 * module's form cache, whose parallel arrays aFrmCache and aFrmCacheType hold up to ten windows,
 * oldest first. LoadOrCreateFrm takes the oldest window of a type back out, shifting later slots
 * down, or builds a fresh window. The fixture installs the openers before each test, resets them
 * afterwards, and counts tabs from the number present at start.
 */
#include "documentfixture.h"

#include "client/document/openers.h"
#include "client/shell/mainlist.h"
#include "client/shell/windowopeners.h"

#include <QApplication>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

using namespace kt::document;
using namespace kt::document::testing;
using kt::dataset::TClientDataSet;

namespace {

class Openers : public DocumentFixture {
protected:
    void SetUp() override
    {
        DocumentFixture::SetUp();
        // Openers are installed before baseTabs is read, so every tab counted after that comes
        // from the test itself.
        installWindowOpeners();
        baseTabs = tabs();
    }

    void TearDown() override
    {
        // Resetting the opener table keeps one test's openers from serving the next.
        kt::shell::windowOpeners() = {};
        DocumentFixture::TearDown();
    }

    int tabs() const { return main->mainPage()->count(); }
    TKTOrder *current() const
    {
        // The active tab's tag leads to the hosted window; qobject_cast gives null when that
        // window is not a TKTOrder.
        return qobject_cast<TKTOrder *>(main->hostedWindow(main->pageTag(main->mainPage()->currentIndex())));
    }

    int baseTabs = 0;
};

} // namespace

// A closed type-201 window is hidden and cached instead of deleted. Reopening resets its per-use
// state, keeps its built controls, and runs the load queries again as for a new order.
TEST_F(Openers, AClosedWindowWaitsInTheCacheAndComesBackReset)
{
    OpenWindow(QStringLiteral("kt_order"), 201, nullptr);
    ASSERT_EQ(tabs(), baseTabs + 1);
    QPointer<TKTOrder> first = current();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->windowCaption(), QStringLiteral("采购订单【新建】"));
    QObject *grid = first->aCom[size_t(first->findComByName(QStringLiteral("grid_items")))].com;

    // These fields are set to non-default values so the reopen can be seen to clear each one. The
    // parent lives on the stack, so a reopened window that kept it would keep a pointer into a
    // finished test.
    TKTOrder parent;
    first->fParent_form = &parent;
    first->model().iParent_Component_number = 7;
    first->bList_UpDown = true;
    first->model().aSave_DD_New.push_back({});
    first->model().iSave_DD_New_Count = 1;

    EXPECT_TRUE(first->close());
    // Events are processed so any work deferred by close has run before the cache is checked; the
    // QPointer would be null had the window been deleted.
    QApplication::processEvents();
    ASSERT_TRUE(first) << "a type with f_frm_cache is kept";
    EXPECT_EQ(tabs(), baseTabs);
    EXPECT_FALSE(first->isVisible());
    EXPECT_EQ(dm.aFrmCache[0], first.data());
    EXPECT_EQ(dm.aFrmCacheType[0], 201);

    backend->queries.clear();
    OpenWindow(QStringLiteral("kt_order"), 201, nullptr);
    EXPECT_EQ(current(), first.data());
    EXPECT_EQ(dm.aFrmCacheType[0], 0) << "taken out of the cache";
    EXPECT_TRUE(first->model().bFrmCache);
    EXPECT_FALSE(first->fParent_form);
    EXPECT_EQ(first->model().iParent_Component_number, 0);
    EXPECT_FALSE(first->bList_UpDown);
    EXPECT_EQ(first->model().iSave_DD_New_Count, 0);
    EXPECT_TRUE(first->model().aSave_DD_New.empty());
    EXPECT_EQ(first->aCom[size_t(first->findComByName(QStringLiteral("grid_items")))].com, grid) << "the built controls are kept";
    EXPECT_EQ(backend->queriesOf(QStringLiteral("im_order_head")),
              QStringList{QStringLiteral("select a.*, v.vendor_name from im_order_head as a\nleft join dd_vendor as v on v.vendor_number = a.vendor_number\nwhere 1=1  and 1=0")})
        << "the load queries start afresh";
    EXPECT_EQ(first->windowCaption(), QStringLiteral("采购订单【新建】"));
    EXPECT_EQ(first->model().aCds_Table[1]->fieldByName(QStringLiteral("order_number"))->asInteger(), -1);
}

// Closing with an open edit first posts it and then asks. Cancel keeps the window, and No closes
// it without saving and caches it.
TEST_F(Openers, UnsavedChangesAreAskedAbout)
{
    OpenWindow(QStringLiteral("kt_order"), 201, nullptr);
    TKTOrder *w = current();
    ASSERT_TRUE(w);
    TClientDataSet &head = *w->model().aCds_Table[1];
    head.edit();
    head.fieldByName(QStringLiteral("remark"))->setValue(QStringLiteral("改过的备注"));

    presenter.answer = kt::foundation::IDCANCEL;
    EXPECT_FALSE(w->close());
    // The question is titled with the window's caption, in the presenter's "title|text" form.
    EXPECT_EQ(presenter.messages, QStringList{w->windowCaption() + QStringLiteral("|已作修改，是否要保存？")});
    EXPECT_EQ(tabs(), baseTabs + 1) << "cancel keeps the window";
    EXPECT_EQ(head.changeCount(), 1) << "the open edit was posted, not lost";

    presenter.answer = kt::foundation::IDNO;
    EXPECT_TRUE(w->close());
    EXPECT_EQ(tabs(), baseTabs);
    EXPECT_EQ(dm.aFrmCacheType[0], 201);
}

// Eleven windows overflow the ten slots. The oldest is deleted and the rest shift down, so slot n
// holds window n + 1.
TEST_F(Openers, TheCacheHoldsTenWindowsOldestFirst)
{
    std::vector<QPointer<TKTOrder>> windows;
    for (int i = 0; i < 11; ++i) {
        windows.emplace_back(new TKTOrder());
        dm.CacheFrm(windows.back(), i < 2 ? 500 : 600 + i); // the first two share a type
    }
    EXPECT_FALSE(windows[0]) << "the eleventh window released the oldest";
    for (int slot = 0; slot < 10; ++slot)
        EXPECT_EQ(dm.aFrmCache[size_t(slot)], windows[size_t(slot + 1)].data());

    auto *twelfth = new TKTOrder();
    // A twelfth window pushes out windows[1], the oldest slot and also of type 500, so only the
    // newest type-500 window is left to load.
    dm.CacheFrm(twelfth, 500);
    EXPECT_FALSE(windows[1]);
    EXPECT_EQ(LoadOrCreateFrm(500), twelfth) << "only the newest of type 500 is left";
    // A window taken out of the cache is no longer held by it, so the test deletes it.
    delete twelfth;
}

TEST_F(Openers, TwoCachedWindowsOfOneTypeComeBackOldestFirst)
{
    auto *older = new TKTOrder();
    auto *newer = new TKTOrder();
    dm.CacheFrm(older, 201);
    dm.CacheFrm(new TKTOrder(), 101);
    dm.CacheFrm(newer, 201);
    // The older of the two type-201 windows comes out first. The remaining slots shift down, which
    // moves the 101 window to slot 0.
    EXPECT_EQ(LoadOrCreateFrm(201), older);
    EXPECT_EQ(dm.aFrmCacheType[0], 101);
    EXPECT_EQ(dm.aFrmCacheType[1], 201);
    EXPECT_EQ(LoadOrCreateFrm(201), newer);
    // With no cached window of the type left, a fresh window comes back with the default caption.
    TKTOrder *fresh = LoadOrCreateFrm(201);
    EXPECT_NE(fresh, older);
    EXPECT_EQ(fresh->windowCaption(), QStringLiteral("新页面"));
    delete older;
    delete newer;
    delete fresh;
}

TEST_F(Openers, WithoutTheNewRightATypeOpensOnlyAsAQuery)
{
    changeRights(QStringLiteral("update pv_order_type set f_new = 0 where order_type_number = 201 and role_number = 1"));
    // ReloadPV rereads the rights, so the f_new change reaches the opener. The refusal is titled
    // "新建", and a query of the same type still opens.
    main->ReloadPV();
    OpenWindow(QStringLiteral("kt_order"), 201, nullptr);
    EXPECT_EQ(presenter.messages, QStringList{QStringLiteral("新建|没有新增权限")});
    EXPECT_EQ(tabs(), baseTabs);

    presenter.messages.clear();
    OpenWindow(QStringLiteral("kt_query"), 201, nullptr);
    EXPECT_EQ(tabs(), baseTabs + 1);
    EXPECT_TRUE(presenter.messages.isEmpty());
}

TEST_F(Openers, UnknownKindsAndTypesOpenNothing)
{
    struct Case {
        const char *kind;
        int type;
    };
    // Kind matching is case-sensitive; empty and unknown kinds, type 0 and negative types are all
    // refused. No message and no initData log line show the refusal comes before any loading
    // starts.
    for (const Case c : {Case{"kt_report", 201}, Case{"", 201}, Case{"KT_ORDER", 201}, Case{"kt_order", 0}, Case{"kt_query", -3}}) {
        OpenWindow(QString::fromUtf8(c.kind), c.type, main.get());
        EXPECT_EQ(tabs(), baseTabs) << c.kind << " " << c.type;
    }
    EXPECT_TRUE(presenter.messages.isEmpty());
    EXPECT_EQ(errorLogLines(QStringLiteral("frame1_initData")), 0);
}

// The synchronisation tool overwrites whole tables: the menu entry opens it
// for the administrator's role only.
TEST_F(Openers, TheSynchronisationToolOpensForTheAdministratorOnly)
{
    // Counts the visible top-level widgets with the tool's object name.
    const auto openTools = [] {
        int shown = 0;
        for (QWidget *w : QApplication::topLevelWidgets())
            shown += w->objectName() == QLatin1String("TSetup_DBSync") && w->isVisible();
        return shown;
    };
    const QString role = Session().role_number;
    Session().role_number = QStringLiteral("2");
    OpenWindow(QStringLiteral("kt_dbsync"), 1, main.get());
    EXPECT_EQ(openTools(), 0);
    EXPECT_EQ(presenter.messages, QStringList{QStringLiteral("数据同步|只有系统管理员可以使用数据同步")});

    presenter.messages.clear();
    Session().role_number = QStringLiteral("1");
    OpenWindow(QStringLiteral("kt_dbsync"), 1, main.get());
    // A second open while the tool is showing adds no second window.
    OpenWindow(QStringLiteral("kt_dbsync"), 1, main.get());
    EXPECT_EQ(openTools(), 1) << "one window at a time";
    EXPECT_TRUE(presenter.messages.isEmpty());
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("TSetup_DBSync"))
            w->close();
    // The session role is put back so later tests see the role they started with.
    Session().role_number = role;
}

TEST_F(Openers, AQueryWithAFilterAsksFirst)
{
    // The added order belongs to vendor 2, so filtering on vendor 1 must leave only the first
    // order.
    sql(QStringLiteral("insert into im_order_head (order_number, order_type_number, order_id, order_date, vendor_number, operator_number, f_delete)"
                       " values (2, 201, 'PO-2024-0002', '2024-07-01', 2, 1, 0)"));

    // The callback runs on each modal window. Closing the filter without bDirty counts as a
    // cancel, so no query opens.
    onEachModal([](TKTOrder &filter) { filter.close(); });
    OpenWindow(QStringLiteral("kt_query"), 303, nullptr);
    EXPECT_EQ(tabs(), baseTabs) << "a cancelled filter opens nothing";

    onEachModal([](TKTOrder &filter) {
        TClientDataSet &row = *filter.model().aCds_Table[size_t(filter.model().findTableByName(QStringLiteral("filter")))];
        row.edit();
        row.fieldByName(QStringLiteral("vendor_number"))->setValue(1);
        row.post();
        // Setting bDirty before closing counts as confirming the filter, so the query opens with
        // the chosen vendor.
        filter.model().bDirty = true; // what 确定 reports
        filter.close();
    });
    backend->queries.clear();
    OpenWindow(QStringLiteral("kt_query"), 303, nullptr);
    ASSERT_EQ(tabs(), baseTabs + 1);
    TKTOrder *w = current();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowCaption(), QStringLiteral("按供应商查询采购订单"));
    // The filter's caption is built from the field label and the chosen vendor's name.
    EXPECT_EQ(w->model().sFilter_Caption, QStringLiteral(" [供应商:宏达五金]"));
    const QStringList list = backend->queriesOf(QStringLiteral("im_order_head"));
    ASSERT_FALSE(list.isEmpty());
    EXPECT_TRUE(list.last().contains(QStringLiteral(" and a.vendor_number=1"))) << list.last().toStdString();
    TClientDataSet &rows = *w->model().aCds_Table[size_t(w->model().findTableByName(QStringLiteral("list")))];
    ASSERT_EQ(rows.recordCount(), 1);
    EXPECT_EQ(rows.fieldByName(QStringLiteral("order_id"))->asString(), QStringLiteral("PO-2024-0001"));
    EXPECT_GT(w->model().findTableByName(QStringLiteral("filter")), 0) << "the filter's tables travel with the query";
}

// The modal append entry shows again while the closed window reports both bDirty and bNext. Here
// the first show sets both and the second closes plainly, giving exactly two shows, each starting
// from a new order.
TEST_F(Openers, AModalEntryRepeatsWhileTheUserAsksForTheNext)
{
    int shows = 0;
    onEachModal([&shows](TKTOrder &w) {
        ++shows;
        EXPECT_EQ(w.model().aCds_Table[1]->fieldByName(QStringLiteral("order_number"))->asInteger(), -1);
        if (shows == 1)
            w.model().bDirty = w.model().bNext = true; // saved, and "next" asked for
        w.close();
    });
    OpenWindow(QStringLiteral("kt_modal_append"), 201, main.get());
    EXPECT_EQ(shows, 2);
    EXPECT_EQ(tabs(), baseTabs);
    EXPECT_EQ(dm.aFrmCacheType[0], 201);
    // The same window is reused for both shows, so only one cache slot is filled when it is
    // finally closed.
    EXPECT_EQ(dm.aFrmCacheType[1], 0) << "the window is cached once";
    ASSERT_TRUE(dm.aFrmCache[0]);
    EXPECT_FALSE(qobject_cast<QWidget *>(dm.aFrmCache[0])->isVisible());
}

TEST_F(Openers, MessageAndFloatingWindows)
{
    OpenWindow(QStringLiteral("kt_order"), 101, nullptr);
    const int active = main->mainPage()->currentIndex();
    // A message window takes a tab but leaves the current tab active, and records the employee
    // number it was given.
    OpenMessageWindow(301, 5, false);
    ASSERT_EQ(tabs(), baseTabs + 2);
    EXPECT_EQ(main->mainPage()->currentIndex(), active) << "not activated";
    auto *message = qobject_cast<TKTOrder *>(main->hostedWindow(main->pageTag(tabs() - 1)));
    ASSERT_TRUE(message);
    EXPECT_EQ(message->model().iMessage_Talking_Employee_Number, 5);
    EXPECT_EQ(message->model().iDocStat, 3);

    QWidget owner;
    owner.resize(900, 700);
    // A floating query takes its owner as parent widget, is shown as modal, and takes no tab.
    TKTOrder *floating = OpenModalQueryWindow(301, &owner);
    ASSERT_TRUE(floating);
    EXPECT_EQ(floating->parentWidget(), &owner);
    EXPECT_TRUE(floating->bShow_Modal);
    EXPECT_FALSE(floating->isHidden());
    EXPECT_EQ(tabs(), baseTabs + 2) << "a floating query takes no tab";
}

// Clicks the menu page's buttons to open a document, closes it, and opens it again from the cache.
// A query whose type has a filter opens only after the filter window is confirmed.
TEST_F(Openers, AMenuEntryOpensItsDocumentInATabAndTheCacheBringsItBack)
{
    main->showNormal();
    auto *page = new kt::shell::TMain_List(main.get());
    page->initData();
    const int withMenu = tabs();
    const auto click = [page](const QString &name) {
        QWidget *w = page->findChild<QWidget *>(name);
        // ASSERT_TRUE inside the lambda returns from the lambda only, so a missing button leaves
        // the test running.
        ASSERT_TRUE(w) << name.toStdString();
        QTest::mouseClick(w, Qt::LeftButton);
    };
    // The block button is clicked before the document button inside it.
    click(QStringLiteral("com_block_11000"));
    click(QStringLiteral("com_button_11101_type3")); // 采购订单
    ASSERT_EQ(tabs(), withMenu + 1);
    QPointer<TKTOrder> order = current();
    ASSERT_TRUE(order);
    EXPECT_EQ(order->model().iOrder_type_number, 201);
    EXPECT_EQ(order->windowCaption(), QStringLiteral("采购订单【新建】"));
    QObject *grid = order->aCom[size_t(order->findComByName(QStringLiteral("grid_items")))].com;

    ASSERT_TRUE(order->close());
    EXPECT_EQ(tabs(), withMenu);
    backend->queries.clear();
    click(QStringLiteral("com_button_11101_type3"));
    EXPECT_EQ(current(), order.data()) << "the closed window comes back from the cache";
    // The same grid object shows the cached window was reused rather than built again.
    EXPECT_EQ(order->aCom[size_t(order->findComByName(QStringLiteral("grid_items")))].com, grid) << "nothing is built again";

    onEachModal([](TKTOrder &filter) { filter.close(); });
    click(QStringLiteral("com_button_11202_type3")); // 按供应商查询采购订单 asks for its filter first
    EXPECT_EQ(tabs(), withMenu + 1) << "the cancelled filter window opens nothing";
}
