/*
 * Widget tests for the container and display controls. Each test builds one control, drives it by
 * clicks, signals or setters, and checks what the control reports back. PageControl covers page
 * changes that can be refused and tabs that are hidden. ToolBars covers rows and alignment,
 * PopupMenu covers attaching to a grid, and BarChart covers filling from a data set. SpreadSheet
 * covers cell addressing with save and load, and FlowChart covers node placement and
 * double-clicks. Some values are set by name through setControlProperty and read back through the
 * typed getters.
 */
#include "fixtures.h"

#include "platform/widgets/barchart.h"
#include "platform/widgets/flowchart.h"
#include "platform/widgets/grid.h"
#include "platform/widgets/pagecontrol.h"
#include "platform/widgets/popupmenu.h"
#include "platform/widgets/properties.h"
#include "platform/widgets/spreadsheet.h"
#include "platform/widgets/toolbars.h"

#include <QLineEdit>
#include <QTabBar>
#include <QToolButton>
#include <QTreeView>

using namespace kt::widgets;
using namespace kt::widgets::testing;

namespace {

TEST(PageControl, TabsHideAndAPageChangeCanBeRefused)
{
    PageControl pages;
    TabSheet *first = pages.addPage(QStringLiteral("明细"));
    TabSheet *second = pages.addPage(QStringLiteral("附件"));
    TabSheet *third = pages.addPage(QStringLiteral("审批"));
    pages.resize(300, 200);
    pages.show();
    EXPECT_EQ(pages.activePage(), first);

    QSignalSpy changing(&pages, &PageControl::pageChanging);
    bool refuse = true;
    // The handler answers through the bool pointer; while refuse is true, the answer is no.
    QObject::connect(&pages, &PageControl::pageChanging, &pages, [&refuse](TabSheet *, bool *allow) { *allow = !refuse; });
    // tabRect(1) is the second tab, so this click asks for the second page.
    QTest::mouseClick(pages.tabBar(), Qt::LeftButton, {}, pages.tabBar()->tabRect(1).center());
    EXPECT_EQ(changing.count(), 1);
    EXPECT_EQ(changing.at(0).at(0).value<TabSheet *>(), second);
    EXPECT_EQ(pages.activePage(), first) << "a refused change keeps the page";
    // A refused change also leaves the tab bar on index 0, so the tab and the page stay in step.
    EXPECT_EQ(pages.tabBar()->currentIndex(), 0);

    refuse = false;
    QTest::mouseClick(pages.tabBar(), Qt::LeftButton, {}, pages.tabBar()->tabRect(1).center());
    EXPECT_EQ(pages.activePage(), second);

    EXPECT_TRUE(setControlProperty(third, QStringLiteral("caption"), QStringLiteral("流程")));
    EXPECT_EQ(pages.tabBar()->tabText(2), QStringLiteral("流程"));
    third->setTabVisible(false);
    EXPECT_FALSE(pages.tabBar()->isTabVisible(2));
    // While its tab is hidden, the third page cannot be activated; once the tab is back, the
    // showtabsheet property activates it.
    EXPECT_FALSE(pages.setActivePage(third)) << "a page without its tab cannot be shown";
    third->setTabVisible(true);
    EXPECT_TRUE(setControlProperty(third, QStringLiteral("showtabsheet"), true));
    EXPECT_EQ(pages.activePage(), third);
    // Disabling the page widget disables its tab at index 2.
    third->setEnabled(false);
    EXPECT_FALSE(pages.tabBar()->isTabEnabled(2));
}

TEST(ToolBars, RowsRightAlignedItemsSeparatorsAndEditBoxes)
{
    QWidget window;
    auto *dock = new BarDock(&window);
    auto *second = new ToolBar(QStringLiteral("查询"));
    auto *first = new ToolBar(QStringLiteral("操作"));
    // The bars are added out of order, row 2 first; the dock still has two rows and places row 1
    // above row 2, as the last layout check shows.
    dock->addToolBar(second, 2);
    dock->addToolBar(first, 1);
    EXPECT_EQ(dock->rowCount(), 2);

    QAction *save = first->addButton(QStringLiteral("保存"), QIcon());
    // close is the right-aligned item: it comes after print in the action list and sits more than
    // 100 pixels to its right.
    QAction *close = first->addButton(QStringLiteral("关闭"), QIcon(), true);
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::blue);
    // print starts a group, so the action before it is a separator, and its button shows the text
    // beside the icon.
    QAction *print = first->addButton(QStringLiteral("打印"), QIcon(pixmap), false, true);
    QLineEdit *search = second->addEditBox(ToolBar::EditPlacement::Stretch);
    window.resize(600, 100);
    dock->resize(600, 60);
    window.show();
    // Layout happens on the event loop, so positions are read only after processEvents.
    QApplication::processEvents();

    const QList<QAction *> actions = first->actions();
    const auto at = [&actions](QAction *a) { return actions.indexOf(a); };
    EXPECT_LT(at(save), at(print)) << "left items keep their order";
    EXPECT_TRUE(actions.at(at(print) - 1)->isSeparator()) << "a group starts with a separator";
    EXPECT_GT(at(close), at(print)) << "right-aligned items come after the left ones";
    EXPECT_GT(first->widgetForAction(close)->x(), first->widgetForAction(print)->x() + 100);
    EXPECT_EQ(qobject_cast<QToolButton *>(first->widgetForAction(print))->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    EXPECT_LT(first->mapTo(&window, QPoint()).y(), second->mapTo(&window, QPoint()).y()) << "row 1 above row 2";

    QSignalSpy clicked(close, &QAction::triggered);
    QTest::mouseClick(first->widgetForAction(close), Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);
    // Hiding the edit box's action hides the line edit itself.
    second->editBoxAction(search)->setVisible(false);
    QApplication::processEvents();
    EXPECT_FALSE(search->isVisible());
}

TEST(PopupMenu, OpensOverTheRowsOfAGrid)
{
    Grid grid;
    PopupMenu menu;
    QAction *item = menu.addItem(QStringLiteral("复制行"));
    menu.attachTo(&grid);
    // Attaching switches the grid's viewport to a custom context menu, and the menu opens when
    // that menu is requested.
    EXPECT_EQ(grid.view()->viewport()->contextMenuPolicy(), Qt::CustomContextMenu);
    grid.show();
    // Emitting the request directly opens the menu without a real right-click.
    emit grid.view()->viewport()->customContextMenuRequested(QPoint(5, 5));
    EXPECT_TRUE(menu.isVisible());
    menu.hide();
    EXPECT_EQ(item->text(), QStringLiteral("复制行"));
}

TEST(BarChart, SeriesFilledFromADataSetWithoutMovingItsCursor)
{
    TClientDataSet goods;
    makeGoods(goods);
    fillGoods(goods);
    // The cursor is put on row 3 to show that fillSeries reads every row and still leaves the
    // cursor on row 3.
    goods.setRecNo(3);
    BarChart chart(2);
    chart.fillSeries(0, goods, QStringLiteral("qty"), QStringLiteral("name"));
    chart.addPoint(1, 7, QStringLiteral("螺丝"));
    EXPECT_EQ(goods.recNo(), 3);
    ASSERT_EQ(chart.pointCount(0), 5);
    // Points follow row order: index 2 comes from row 3, and index 1 comes from row 2, whose qty
    // is 20.
    EXPECT_EQ(chart.label(0, 2), QStringLiteral("电线"));
    EXPECT_EQ(chart.value(0, 1), 20.0);
    // series1caption addresses the series at index 1.
    EXPECT_TRUE(setControlProperty(&chart, QStringLiteral("series1caption"), QStringLiteral("上月")));
    EXPECT_EQ(chart.seriesCaption(1), QStringLiteral("上月"));
    // Clearing series 0 leaves series 1 with its one point.
    chart.clearSeries(0);
    EXPECT_EQ(chart.pointCount(0), 0);
    EXPECT_EQ(chart.pointCount(1), 1);
}

TEST(SpreadSheet, CellsByColumnAndRowSaveAndLoad)
{
    SpreadSheet sheet(5, 4);
    sheet.setCaption(QStringLiteral("70"));
    QSignalSpy edits(&sheet, &SpreadSheet::endEdit);
    // setCellText takes the column and then the row, so row 5 is added and the row count grows to
    // 6.
    sheet.setCellText(3, 5, QStringLiteral("合计"));
    EXPECT_EQ(sheet.cellText(3, 5), QStringLiteral("合计"));
    EXPECT_EQ(sheet.rowCount(), 6) << "the sheet grows to the cell";
    EXPECT_EQ(edits.count(), 0) << "setting a cell from code is no user edit";
    // item() takes the row and then the column, the other way round. A change made through the
    // table item counts as a user edit, and endEdit reports column 3 and row 5.
    sheet.item(5, 3)->setText(QStringLiteral("小计"));
    ASSERT_EQ(edits.count(), 1);
    EXPECT_EQ(edits.at(0).at(0).toInt(), 3);
    EXPECT_EQ(edits.at(0).at(1).toInt(), 5);

    SpreadSheet copy;
    ASSERT_TRUE(copy.load(sheet.save()));
    EXPECT_EQ(copy.cellText(3, 5), QStringLiteral("小计"));
    // A byte array that is not a saved sheet fails to load, and the cells loaded before stay as
    // they were.
    EXPECT_FALSE(copy.load(QByteArray("not a sheet")));
    EXPECT_EQ(copy.cellText(3, 5), QStringLiteral("小计"));
    EXPECT_EQ(SpreadSheet::columnName(0), QStringLiteral("A"));
    // Column names count from A at index 0: 25 is Z, 26 is AA, so 27 is AB.
    EXPECT_EQ(SpreadSheet::columnName(27), QStringLiteral("AB"));
}

TEST(FlowChart, NodesLinksAndDoubleClick)
{
    FlowChart chart;
    chart.resize(500, 300);
    // The two numbers after the node place it. Node 2 sits one step to the right of node 1, which
    // puts their left edges exactly kLevelSpacing apart.
    chart.addNodeAt(FlowNode{1, QStringLiteral("订单"), QColor(Qt::yellow), 1001, QStringLiteral("12")}, 0, 0);
    chart.addNodeAt(FlowNode{2, QStringLiteral("出库"), QColor(), 1002, QStringLiteral("15")}, 1, 0);
    chart.addNodeAt(FlowNode{3, QStringLiteral("发票"), QColor(), 0, QString()}, 1, 1);
    EXPECT_TRUE(chart.addLink(1, 2));
    EXPECT_TRUE(chart.addLink(1, 3));
    // The link to id 9 fails because no node has that id.
    EXPECT_FALSE(chart.addLink(1, 9));
    EXPECT_EQ(chart.nodeCount(), 3);
    EXPECT_EQ(chart.linkCount(), 2);
    EXPECT_EQ(chart.nodeRect(2).left() - chart.nodeRect(1).left(), FlowChart::kLevelSpacing);
    chart.show();
    QApplication::processEvents();

    QSignalSpy doubleClicked(&chart, &FlowChart::nodeDoubleClicked);
    // Node rects are in scene coordinates and must be mapped to the view before the click.
    const QPoint at = chart.mapFromScene(chart.nodeRect(2).center());
    QTest::mouseDClick(chart.viewport(), Qt::LeftButton, {}, at);
    ASSERT_EQ(doubleClicked.count(), 1);
    const auto node = doubleClicked.at(0).at(0).value<FlowNode>();
    // The signal passes the whole node, including its tag and data, and the clicked node also
    // becomes the selection.
    EXPECT_EQ(node.tag, 1002);
    EXPECT_EQ(node.data, QStringLiteral("15"));
    ASSERT_TRUE(chart.selectedNode().has_value());
    EXPECT_EQ(chart.selectedNode()->id, 2);
}

} // namespace
