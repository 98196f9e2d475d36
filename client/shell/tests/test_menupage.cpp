/*
 * Exercises the main menu page through its fixture. sql() seeds the database before start() builds
 * the main window and page, click() presses a control by object name, and opened records each
 * window the page asks for. slotNumbers() reads which numbers a block shows in each kind of slot,
 * and numbers() runs a query. Blocks are numbered by thousands, with 10000 as the custom block.
 * Each header and entry inside a block shares the block's leading digits, as 14100 and 14101 do
 * under 14000.
 */
#include "menupagefixture.h"

#include "client/shell/menutexts.h"
#include "client/shell/weblinks.h"

#include <QPointer>

using namespace kt::shell;
using namespace kt::shell::testing;

namespace {

// Blocks, and entries inside them, from the fixture's menu data; 11101 sits under header 11100 in
// block 11000.
constexpr int kPurchase = 11000, kBasic = 14000;
constexpr int kPurchaseOrder = 11101, kPurchaseQuery = 11201, kCustomers = 12101, kMaterials = 14101;

// Block numbers in the order the page holds them.
std::vector<int> blockNumbers(const TMain_List &page)
{
    std::vector<int> numbers;
    for (const TKTBlock &b : page.blocks())
        numbers.push_back(b.main_number);
    return numbers;
}

// Object name of an entry's button; for example entry(14203, kSlotEntry) gives
// "com_button_14203_type" followed by the value of kSlotEntry.
QString entry(int number, int type)
{
    return QStringLiteral("com_button_%1_type%2").arg(number).arg(type);
}

// Object name of a block's picture; block(11000) gives "com_block_11000".
QString block(int number)
{
    return QStringLiteral("com_block_%1").arg(number);
}

} // namespace

using MenuPage = MenuPageFixture;

TEST_F(MenuPage, TheShippedMenuShowsTheCustomBlockFirstWithPicturesAndVersion)
{
    start();
    // The custom block 10000 comes first and is the one shown at start. Every block has its
    // picture loaded.
    EXPECT_EQ(blockNumbers(*page), (std::vector<int>{10000, 11000, 12000, 13000, 14000}));
    EXPECT_EQ(page->currentBlockNumber(), TMain_List::kCustomBlock);
    for (const TKTBlock &b : page->blocks())
        EXPECT_TRUE(b.img->hasPicture()) << b.main_number;
    EXPECT_EQ(page->main_caption1->text(), QStringLiteral("青禾示范公司"));
    EXPECT_EQ(page->main_caption2->text(), QStringLiteral("软件版本：20240101 [单机版]"));
    EXPECT_EQ(page->lb_employee_name->text(), QStringLiteral("系统管理员"));
    for (QWidget *caption : {page->main_caption1, page->main_caption2, page->lb_time, page->lb_employee_name, page->block_caption,
                             page->lb_message, page->lb_todo, page->lb_change_passwd})
        EXPECT_TRUE(caption->isVisible()) << caption->objectName().toStdString();
    EXPECT_TRUE(page->lb_unread_message->isHidden() && page->lb_remind->isHidden() && page->lb_warning->isHidden());

    // 14203 is the third entry under header 14200. The list therefore puts it in the second
    // column, one iList_v_space from the panel's left and four iList_h_space down from its top.
    click(block(kBasic));
    EXPECT_EQ(slotNumbers(kBasic, kSlotHeader), (std::vector<int>{14100, 14200, 14300}));
    EXPECT_EQ(slotNumbers(kBasic, kSlotEntry), (std::vector<int>{14101, 14102, 14201, 14202, 14203, 14301, 14302}));
    QWidget *settings = control(entry(14203, kSlotEntry));
    ASSERT_TRUE(settings);
    EXPECT_TRUE(settings->isVisible());
    EXPECT_EQ(settings->x(), page->listPanel().left + page->sizes().iList_v_space) << "second column";
    EXPECT_EQ(settings->y(), page->listPanel().top + 4 * page->sizes().iList_h_space) << "third entry under its header";
    // Showing another block hides the headers of the one shown before.
    EXPECT_FALSE(control(QStringLiteral("com_list_10100"))->isVisible()) << "the custom block's headers are hidden again";
}

TEST_F(MenuPage, ARoleWithoutEveryMenuSeesItsGrantsAndTheCustomBlockAndLosesTheRest)
{
    // Employee 1's role loses the all-menu flag and every grant from 12000 up. History rows exist
    // for a granted entry (11101) and an ungranted one (14101), another employee has a row too,
    // and a favourite points at ungranted 14203.
    sql(QStringLiteral("update ss_role set f_all_menu=0 where role_number=1;"
                       "delete from pv_main where role_number=1 and main_number>=12000;"
                       "insert into ss_main_history (employee_number,main_number,operate_datetime) values (1,11101,'2024-01-02 00:00:00');"
                       "insert into ss_main_history (employee_number,main_number,operate_datetime) values (1,14101,'2024-01-03 00:00:00');"
                       "insert into ss_main_history (employee_number,main_number,operate_datetime) values (2,14101,'2024-01-03 00:00:00');"
                       "insert into ss_main_custom (employee_number,main_number,item_index) values (1,14203,1);"));
    start();
    // Only granted blocks remain, plus the custom block. Employee 1's history and favourite rows
    // for ungranted entries are deleted when the page starts, while employee 2's row stays.
    EXPECT_EQ(blockNumbers(*page), (std::vector<int>{10000, 11000})) << "pv_main does not grant 10000, it shows anyway";
    EXPECT_EQ(numbers(QStringLiteral("select main_number from ss_main_history where employee_number=1")), (std::vector<int>{11101}));
    EXPECT_EQ(numbers(QStringLiteral("select main_number from ss_main_history where employee_number=2")), (std::vector<int>{14101}))
        << "other users keep their history";
    EXPECT_TRUE(numbers(QStringLiteral("select main_number from ss_main_custom")).empty());
    EXPECT_EQ(slotNumbers(10000, kSlotRecent), (std::vector<int>{kPurchaseOrder}));
}

TEST_F(MenuPage, AnEntryOpensItsWindowKindAndTypeAndKeepsOneHistoryRow)
{
    // A 2020 history row for 11101 exists before start.
    sql(QStringLiteral("insert into ss_main_history (employee_number,main_number,operate_datetime) values (1,11101,'2020-01-01 00:00:00')"));
    start();
    click(block(kPurchase));
    click(entry(kPurchaseOrder, kSlotEntry));
    // Clicking an entry's caption label opens its window just as its button does. Each entry opens
    // its function name with its order type, for example kt_order with 201.
    click(QStringLiteral("com_label_%1_type%2").arg(kPurchaseQuery).arg(kSlotEntry)); // the caption opens it too
    click(entry(kPurchaseOrder, kSlotEntry));
    EXPECT_EQ(opened, (std::vector<OpenedWindow>{{QStringLiteral("kt_order"), 201}, {QStringLiteral("kt_query"), 301},
                                                 {QStringLiteral("kt_order"), 201}}));
    // Opening 11101 again leaves one history row, newer than the 2020 one, so the old row is
    // replaced rather than added to.
    EXPECT_EQ(numbers(QStringLiteral("select count(*) from ss_main_history where employee_number=1 and main_number=11101")),
              (std::vector<int>{1}));
    EXPECT_EQ(numbers(QStringLiteral("select count(*) from ss_main_history where employee_number=1 and main_number=11101 "
                                     "and operate_datetime>'2020-01-01 00:00:00'")),
              (std::vector<int>{1}))
        << "the old row made way for a new one";

    // The recent slots of the custom block are marked stale but rebuilt only once that block is
    // shown again. After that they hold both opened entries.
    EXPECT_TRUE(page->needUpdateMain());
    EXPECT_TRUE(slotNumbers(10000, kSlotRecent) == std::vector<int>{kPurchaseOrder}) << "not rebuilt while another block shows";
    click(block(10000));
    EXPECT_FALSE(page->needUpdateMain());
    EXPECT_EQ(slotNumbers(10000, kSlotRecent).size(), 2u);
    EXPECT_TRUE(control(entry(kPurchaseQuery, kSlotRecent))->isVisible());

    click(entry(kPurchaseQuery, kSlotRecent));
    EXPECT_EQ(opened.back(), (OpenedWindow{QStringLiteral("kt_query"), 301}));
}

// The 销售 block: customers, the sales documents and their lists, each entry
// opening its window kind and type.
TEST_F(MenuPage, TheSalesBlockOpensTheSalesDocumentsAndTheirLists)
{
    start();
    click(block(12000));
    EXPECT_EQ(slotNumbers(12000, kSlotHeader), (std::vector<int>{12100, 12200, 12300}));
    EXPECT_EQ(slotNumbers(12000, kSlotEntry), (std::vector<int>{12101, 12201, 12202, 12301, 12302}));
    for (const int number : {12101, 12201, 12202, 12301, 12302})
        click(entry(number, kSlotEntry));
    EXPECT_EQ(opened, (std::vector<OpenedWindow>{{QStringLiteral("kt_query"), 102},
                                                 {QStringLiteral("kt_order"), 202},
                                                 {QStringLiteral("kt_order"), 221},
                                                 {QStringLiteral("kt_query"), 305},
                                                 {QStringLiteral("kt_query"), 322}}));
}

TEST_F(MenuPage, OnlyTheTenLatestHistoryRowsStay)
{
    // Twelve rows alternate between 11101 on odd days and 12101 on even days. The day is padded to
    // two digits, so day 3 gives '2024-01-03'.
    for (int day = 1; day <= 12; ++day)
        sql(QStringLiteral("insert into ss_main_history (employee_number,main_number,operate_datetime) values (1,%1,'2024-01-%2 00:00:00')")
                .arg(day % 2 ? kPurchaseOrder : kCustomers)
                .arg(day, 2, 10, QLatin1Char('0')));
    start();
    // The page shows ten recent entries, while eleven rows stay in the table after start.
    EXPECT_EQ(slotNumbers(10000, kSlotRecent).size(), 10u);
    EXPECT_EQ(numbers(QStringLiteral("select count(*) from ss_main_history where employee_number=1")), (std::vector<int>{11}))
        << "rows older than the eleventh go";
}

// N1Click adds a favourite with the next item_index in the order of adding. Adding 11101 a second
// time creates no new row, so only indexes 1 and 2 exist.
TEST_F(MenuPage, AFavouriteGetsNoHistoryRow)
{
    start();
    page->N1Click(kPurchaseOrder);
    page->N1Click(kPurchaseQuery);
    page->N1Click(kPurchaseOrder);
    EXPECT_EQ(numbers(QStringLiteral("select item_index from ss_main_custom where employee_number=1 order by main_number")),
              (std::vector<int>{1, 2}));
    EXPECT_EQ(slotNumbers(10000, kSlotFavourite), (std::vector<int>{kPurchaseOrder, kPurchaseQuery}));
    EXPECT_TRUE(control(entry(kPurchaseOrder, kSlotFavourite))->isVisible()) << "the custom block shows";

    // An entry that is a favourite opens from either place without writing a history row, and the
    // page is not marked stale.
    click(entry(kPurchaseOrder, kSlotFavourite));
    click(block(kPurchase));
    click(entry(kPurchaseOrder, kSlotEntry));
    EXPECT_EQ(opened.size(), 2u);
    EXPECT_TRUE(numbers(QStringLiteral("select main_number from ss_main_history")).empty());
    EXPECT_FALSE(page->needUpdateMain());
}

TEST_F(MenuPage, TheEleventhFavouriteIsRefused)
{
    // Two more entries, so that eleven exist.
    sql(QStringLiteral("insert into ss_main (main_number,main_caption,parent_number,type_number,function_name,order_type_number,f_invisible)"
                       " values (11102,'采购订单二',11100,3,'kt_order',201,0);"
                       "insert into ss_main (main_number,main_caption,parent_number,type_number,function_name,order_type_number,f_invisible)"
                       " values (11103,'采购订单三',11100,3,'kt_order',201,0);"));
    // Ten favourites with indexes 1 to 10, the most shown in the favourite slots.
    const std::vector<int> ten = {11101, 11102, 11103, 11201, 12101, 13101, 14101, 14102, 14201, 14202};
    for (size_t i = 0; i < ten.size(); ++i)
        sql(QStringLiteral("insert into ss_main_custom (employee_number,main_number,item_index) values (1,%1,%2)").arg(ten[i]).arg(i + 1));
    start();
    EXPECT_EQ(slotNumbers(10000, kSlotFavourite), ten);
    presenter.messages.clear();
    // An eleventh favourite is refused with one message captioned with the menu page's title, and
    // the table keeps ten rows.
    page->N1Click(14203);
    EXPECT_EQ(presenter.messages,
              QStringList{QStringLiteral("系统主菜单|主界面常用功能菜单已满，清先除后再添加(鼠标右键点击不需要的常用功能)。")});
    EXPECT_EQ(numbers(QStringLiteral("select count(*) from ss_main_custom")), (std::vector<int>{10}));

    // After 11102 (index 2) is removed, the new favourite gets index 11, one past the highest, and
    // the freed 2 is not reused.
    page->MenuItem1Click(11102);
    page->N1Click(14203);
    EXPECT_EQ(numbers(QStringLiteral("select item_index from ss_main_custom where main_number=14203")), (std::vector<int>{11}));
    EXPECT_EQ(slotNumbers(10000, kSlotFavourite).back(), 14203);
}

TEST_F(MenuPage, FavouritesMoveUpAndDown)
{
    start();
    const struct {
        const char *what;
        int entry;
        bool up;
        bool moves;
        std::vector<int> order;
    } cases[] = {
        {"the first cannot move up", kPurchaseOrder, true, false, {kPurchaseOrder, kPurchaseQuery, kCustomers}},
        {"the second moves up", kPurchaseQuery, true, true, {kPurchaseQuery, kPurchaseOrder, kCustomers}},
        {"the second moves down", kPurchaseQuery, false, true, {kPurchaseOrder, kCustomers, kPurchaseQuery}},
        {"the last cannot move down", kCustomers, false, false, {kPurchaseOrder, kPurchaseQuery, kCustomers}},
    };
    // Each case resets the same three favourites directly in the table. N2Click moves an entry up
    // and N3Click moves it down. The page is only checked when a move happened, because the direct
    // reset does not redraw it.
    for (const auto &c : cases) {
        sql(QStringLiteral("delete from ss_main_custom;"
                           "insert into ss_main_custom (employee_number,main_number,item_index) values (1,11101,1);"
                           "insert into ss_main_custom (employee_number,main_number,item_index) values (1,11201,2);"
                           "insert into ss_main_custom (employee_number,main_number,item_index) values (1,12101,3);"));
        if (c.up)
            page->N2Click(c.entry);
        else
            page->N3Click(c.entry);
        EXPECT_EQ(numbers(QStringLiteral("select main_number from ss_main_custom where employee_number=1 order by item_index")), c.order)
            << c.what;
        if (c.moves) {
            EXPECT_EQ(slotNumbers(10000, kSlotFavourite), c.order) << c.what << ": the page shows the new order";
        }
    }
    // MenuItem1Click removes the favourite from the page; the remaining two keep their order.
    page->MenuItem1Click(kPurchaseQuery);
    EXPECT_EQ(slotNumbers(10000, kSlotFavourite), (std::vector<int>{kPurchaseOrder, kCustomers}));
}

TEST_F(MenuPage, TwoCharacterBlockCaptionsAreSpreadOut)
{
    start();
    const struct {
        int block;
        const char *caption;
    } cases[] = {{10000, "常  用"}, {kPurchase, "采  购"}, {kBasic, "基础资料"}};
    for (const auto &c : cases) {
        click(block(c.block));
        EXPECT_EQ(page->block_caption->text(), QString::fromUtf8(c.caption));
    }
}

TEST_F(MenuPage, BlockPicturesFollowThePageHeight)
{
    const struct {
        int height;
        int small, big;
        const char *field, *bigField;
    } cases[] = {{800, 48, 58, "i48_", "i64_"}, {801, 64, 72, "i64_", "i72_"}};
    for (const auto &c : cases) {
        start(QSize(1280, c.height));
        ASSERT_EQ(page->height(), c.height);
        const TKTBlock &purchase = page->blocks().at(1);
        EXPECT_EQ(purchase.img->width(), c.small) << c.height;
        EXPECT_EQ(purchase.img->dataField(), QString::fromLatin1(c.field) + QStringLiteral("11000"));
        // The block panel sits at the bottom of the page and is five blocks wide.
        EXPECT_EQ(page->blockPanel().top, c.height - page->sizes().iBlock_height);
        EXPECT_EQ(page->blockPanel().width, 5 * page->sizes().iBlock_width);

        const int left = purchase.img->x();
        emit purchase.img->entered();
        EXPECT_EQ(purchase.img->width(), c.big);
        EXPECT_EQ(purchase.img->dataField(), QString::fromLatin1(c.bigField) + QStringLiteral("11000"));
        // A grown picture shifts left by half its growth so it stays centred: at height 800, (58 -
        // 48) / 2 = 5 pixels. Leaving restores both size and position.
        EXPECT_EQ(purchase.img->x(), left - (c.big - c.small) / 2);
        EXPECT_TRUE(purchase.img->hasPicture());
        emit purchase.img->left();
        EXPECT_EQ(purchase.img->width(), c.small);
        EXPECT_EQ(purchase.img->x(), left);
        // Dropping the main window lets the next case start a new page at the other height.
        main.reset();
    }
}

TEST_F(MenuPage, ResizingKeepsTheAreasCentred)
{
    start(QSize(1280, 760));
    main->resize(main->size() + QSize(200, 100));
    // Resizing only queues a layout request, so it is delivered before the positions are read.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    ASSERT_EQ(page->width(), 1480);
    // The list panel stays centred: (1480 - 980) / 2 = 250 from the left. The block panel stays at
    // the new bottom, 860 minus a block's height.
    EXPECT_EQ(page->listPanel().left, (1480 - 980) / 2);
    EXPECT_EQ(page->blockPanel().top, 860 - page->sizes().iBlock_height);
    EXPECT_EQ(page->sizes().iBlock_pic_small_width, 48) << "the sizes chosen at the start stay";
    const TKTBlock &first = page->blocks().front();
    // Block pictures and list headers keep their offsets inside their panels, so they move with
    // the panels.
    EXPECT_EQ(first.img->pos(), QPoint(page->blockPanel().left + first.left, page->blockPanel().top + first.top));
    QWidget *header = control(QStringLiteral("com_list_10200"));
    EXPECT_EQ(header->pos(), QPoint(page->listPanel().left + 260, page->listPanel().top + 38));
}

TEST_F(MenuPage, FileAnnouncementsGetThePictureOfTheirExtension)
{
    sql(QStringLiteral(
        "insert into dd_file (file_number,file_name,file_remark,file_class_number,show_index,f_main_show,main_show_end_date)"
        " values (1,'合同.DOCX','',1,1,1,'2099-12-31 00:00:00');"
        "insert into dd_file (file_number,file_name,file_remark,file_class_number,show_index,f_main_show,main_show_end_date)"
        " values (2,'说明.xyz','操作说明',2,2,1,'2099-12-31 00:00:00');"
        "insert into dd_file (file_number,file_name,file_remark,file_class_number,show_index,f_main_show,main_show_end_date)"
        " values (3,'readme','',1,3,1,'2099-12-31 00:00:00');"
        "insert into dd_file (file_number,file_name,file_remark,file_class_number,show_index,f_main_show,main_show_end_date)"
        " values (4,'旧通知.pdf','',1,0,1,'2000-01-01 00:00:00');"));
    start();
    // Announcements are ordered by show_index, and file 4, whose end date has passed, is left out.
    EXPECT_EQ(slotNumbers(10000, kSlotFile), (std::vector<int>{1, 2, 3})) << "by show_index; past announcements are gone";
    const struct {
        int file;
        const char *field;
        const char *caption;
    } cases[] = {{1, "fi32_31", "  合同.DOCX"}, {2, "fi32_39", "  操作说明"}, {3, "fi32_39", "  readme"}};
    for (const auto &c : cases) {
        auto *icon = control<TMenuPicture>(entry(c.file, kSlotFile));
        ASSERT_TRUE(icon);
        EXPECT_EQ(icon->dataField(), QString::fromLatin1(c.field)) << c.file;
        EXPECT_TRUE(icon->hasPicture()) << c.file;
        EXPECT_EQ(control<QLabel>(QStringLiteral("com_label_%1_type6").arg(c.file))->text(), QString::fromUtf8(c.caption));
    }
    emit control<TMenuPicture>(entry(2, kSlotFile))->entered();
    // Under the mouse the icon switches from the fi32_ field to fi48_ with the same suffix.
    EXPECT_EQ(control<TMenuPicture>(entry(2, kSlotFile))->dataField(), QStringLiteral("fi48_39"));

    click(QStringLiteral("com_label_2_type6"));
    // A file label opens a floating window of type 267 for that file number and writes no history
    // row.
    EXPECT_EQ(opened, (std::vector<OpenedWindow>{{QStringLiteral("floating"), 267, 2}}));
    EXPECT_TRUE(numbers(QStringLiteral("select main_number from ss_main_history")).empty());
}

// Without the view-all-files flag, a role sees only the file classes that pv_file_class grants it
// to view: class 2 here.
TEST_F(MenuPage, ARoleWithoutEveryFileSeesTheClassesItMay)
{
    sql(QStringLiteral(
        "update ss_role set f_view_all_file=0 where role_number=1;"
        "insert into pv_file_class (file_class_number,role_number,f_view) values (2,1,1);"
        "insert into dd_file (file_number,file_name,file_class_number,show_index,f_main_show,main_show_end_date)"
        " values (1,'a.pdf',1,1,1,'2099-12-31 00:00:00');"
        "insert into dd_file (file_number,file_name,file_class_number,show_index,f_main_show,main_show_end_date)"
        " values (2,'b.pdf',2,2,1,'2099-12-31 00:00:00');"));
    start();
    EXPECT_EQ(slotNumbers(10000, kSlotFile), (std::vector<int>{2}));
}

TEST_F(MenuPage, UnreadMessagesOpenBySender)
{
    sql(QStringLiteral(
        "insert into me_message (order_type_number,send_employee_number,receipt_employee_number,f_receipt,message) values (269,5,1,0,'a');"
        "insert into me_message (order_type_number,send_employee_number,receipt_employee_number,f_receipt,message) values (269,6,1,0,'b');"
        "insert into me_message (order_type_number,send_employee_number,receipt_employee_number,f_receipt,message) values (269,5,1,0,'c');"
        "insert into me_message (order_type_number,send_employee_number,receipt_employee_number,f_receipt,message) values (269,7,1,1,'read');"
        "insert into me_message (order_type_number,send_employee_number,receipt_employee_number,f_receipt,message) values (269,7,2,0,'other');"));
    start();
    EXPECT_FALSE(page->lb_unread_message->isHidden());
    // Only unread messages addressed to employee 1 count: 3. The read one and the one for employee
    // 2 are left out.
    EXPECT_EQ(page->lb_unread_message->text(), QStringLiteral("未 读 消 息（3）"));
    EXPECT_EQ(page->lb_unread_message->x(), page->lb_message->x());

    opened.clear();
    QTest::mouseClick(page->lb_unread_message, Qt::LeftButton);
    // Each click opens one sender's messages, lowest sender first, so the count drops by that
    // sender's share, 3 to 1. The label hides once none are left.
    EXPECT_EQ(page->lb_unread_message->text(), QStringLiteral("未 读 消 息（1）"));
    QTest::mouseClick(page->lb_unread_message, Qt::LeftButton);
    EXPECT_TRUE(page->lb_unread_message->isHidden());
    EXPECT_EQ(opened, (std::vector<OpenedWindow>{{QStringLiteral("message"), 269, 5}, {QStringLiteral("message"), 269, 6}}));

    QTest::mouseClick(page->lb_message, Qt::LeftButton);
    QTest::mouseClick(page->lb_todo, Qt::LeftButton);
    QTest::mouseClick(page->lb_change_passwd, Qt::LeftButton);
    EXPECT_EQ(std::vector<OpenedWindow>(opened.begin() + 2, opened.end()),
              (std::vector<OpenedWindow>{{QStringLiteral("kt_query"), 268}, {QStringLiteral("kt_modal_query"), 236},
                                         {QStringLiteral("kt_modal_query"), 235}}));
}

TEST_F(MenuPage, WarningsAndRemindersShowWhatTheirWindowsReport)
{
    sql(QStringLiteral("update ss_role set f_show_warning=1, f_show_remind=1 where role_number=1;"
                       "update fm_order_type set f_main_remind=1 where order_type_number in (201,301);"));
    std::vector<QPointer<QWidget>> prepared;
    std::vector<int> types;
    // Stands in for building a query window, reporting a warning count for type 756 and a reminder
    // for type 301 only.
    windowOpeners().prepareQuery = [&](int type, QWidget *owner) {
        types.push_back(type);
        PreparedWindow w;
        w.window = new QWidget(owner);
        w.window->hide();
        prepared.emplace_back(w.window);
        w.warningCount = type == 756 ? 2 : 0;
        w.remind = type == 301; // 201 has nothing to remind of today
        return w;
    };
    start();
    // The warning window, type 756, is prepared first, then each type whose f_main_remind is set.
    EXPECT_EQ(types, (std::vector<int>{756, 201, 301}));
    EXPECT_EQ(page->lb_warning->text(), QStringLiteral("预   警（2）"));
    // The warning label sits 115 pixels left of the message label, and the reminder count is the
    // number of windows with something to remind of: 1.
    EXPECT_EQ(page->lb_warning->x(), page->lb_message->x() - 115);
    EXPECT_EQ(page->lb_remind->text(), QStringLiteral("今 天 提 醒（1）"));
    EXPECT_FALSE(page->lb_remind->isHidden());
    for (const auto &w : prepared)
        EXPECT_TRUE(w.isNull()) << "windows that need not show today are released";

    prepared.clear();
    QTest::mouseClick(page->lb_warning, Qt::LeftButton);
    QTest::mouseClick(page->lb_remind, Qt::LeftButton);
    ASSERT_EQ(prepared.size(), 3u);
    // Clicking the labels prepares the windows again. The warning window and 301's window are
    // shown, and 201's is released at once.
    EXPECT_TRUE(prepared[0] && prepared[0]->isVisible()) << "asked for: the warnings show";
    EXPECT_TRUE(prepared[1].isNull()) << "nothing to remind of";
    EXPECT_TRUE(prepared[2] && prepared[2]->isVisible());
}

TEST(MenuTexts, Clock)
{
    const struct {
        QDateTime time;
        const char *text;
    } cases[] = {
        {QDateTime(QDate(2024, 6, 3), QTime(9, 5)), "2024.6.3  周一   09:05"},
        {QDateTime(QDate(2024, 12, 29), QTime(23, 59, 59)), "2024.12.29  周日   23:59"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(menuClockText(c.time), QString::fromUtf8(c.text));
}

TEST(MenuTexts, WebAddressesAreOnlyOpenedAsWebPages)
{
    const struct {
        const char *address;
        const char *url; // "" when refused
    } cases[] = {
        {"www.qinghe.com", "http://www.qinghe.com"},
        {" https://erp.example.com/help?x=1 ", "https://erp.example.com/help?x=1"},
        {"file:///etc/passwd", ""},
        {"/usr/bin/xterm", ""},
        {"C:\\Windows\\System32\\cmd.exe", ""},
        {"\\\\server\\share\\setup.exe", ""},
        {"javascript:alert(1)", ""},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(webAddressUrl(QString::fromUtf8(c.address)).toString(), QString::fromUtf8(c.url)) << c.address;
}
