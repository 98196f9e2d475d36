/*
 * Checks Panel's alignment layout and the Splitter that resizes the aligned control beside it.
 * Also checks by-name access through setControlProperty and controlProperty on widgets, grid
 * columns and actions, plus two colour helpers: colour words and markers inside cell text. child()
 * is the shared way to add a widget with a starting geometry and an alignment. Each expected
 * rectangle is worked out from those starting sizes and the panel size.
 */
#include "fixtures.h"

#include "platform/widgets/grid.h"
#include "platform/widgets/panel.h"
#include "platform/widgets/properties.h"
#include "platform/widgets/splitter.h"
#include "platform/widgets/styles.h"

using namespace kt::widgets;
using namespace kt::widgets::testing;

namespace {

// Geometry is set before addControl. Top and bottom controls keep their starting height, left and
// right ones keep their width, and None keeps the whole rectangle.
QWidget *child(Panel &panel, Align align, const QRect &geometry)
{
    auto *w = new QWidget(&panel);
    w->setGeometry(geometry);
    panel.addControl(w, align);
    return w;
}

TEST(AlignLayout, EdgesFirstThenClientAndUnalignedKeepTheirPlace)
{
    Panel panel;
    panel.resize(400, 300);
    QWidget *top1 = child(panel, Align::Top, QRect(0, 0, 10, 30));
    QWidget *bottom = child(panel, Align::Bottom, QRect(0, 0, 10, 20));
    QWidget *left = child(panel, Align::Left, QRect(0, 0, 50, 10));
    QWidget *top2 = child(panel, Align::Top, QRect(0, 0, 10, 40));
    QWidget *right = child(panel, Align::Right, QRect(0, 0, 60, 10));
    QWidget *client = child(panel, Align::Client, QRect());
    QWidget *free = child(panel, Align::None, QRect(5, 6, 7, 8));
    panel.show();
    QApplication::processEvents();

    // Top controls stack from y 0: 0–30, then 30–70. Bottom sits at 300 − 20 = 280. Left and right
    // fill y 70 to 280 (height 210), with right at 400 − 60 = 340. Client gets the rest: x 50,
    // width 400 − 50 − 60 = 290.
    EXPECT_EQ(top1->geometry(), QRect(0, 0, 400, 30));
    EXPECT_EQ(top2->geometry(), QRect(0, 30, 400, 40)) << "equal positions stack in creation order";
    EXPECT_EQ(bottom->geometry(), QRect(0, 280, 400, 20));
    EXPECT_EQ(left->geometry(), QRect(0, 70, 50, 210));
    EXPECT_EQ(right->geometry(), QRect(340, 70, 60, 210));
    EXPECT_EQ(client->geometry(), QRect(50, 70, 290, 210));
    EXPECT_EQ(free->geometry(), QRect(5, 6, 7, 8));

    top1->hide();
    QApplication::processEvents();
    // With top1 hidden, top2 moves up to 0, and client grows to fill y 40 to 280, a height of 240.
    EXPECT_EQ(top2->geometry(), QRect(0, 0, 400, 40)) << "a hidden control takes no room";
    EXPECT_EQ(client->geometry(), QRect(50, 40, 290, 240));

    // Top controls stack by their current y. Moved to y 100 and shown again, top1 now comes after
    // top2.
    top1->setGeometry(0, 100, 400, 30);
    top1->show();
    QApplication::processEvents();
    EXPECT_EQ(top2->geometry(), QRect(0, 0, 400, 40)) << "a control standing lower stacks lower";
    EXPECT_EQ(top1->geometry(), QRect(0, 40, 400, 30));
}

TEST(Splitter, DraggingResizesTheControlItStandsBeside)
{
    Panel panel;
    panel.resize(400, 300);
    QWidget *left = child(panel, Align::Left, QRect(0, 0, 100, 10));
    QWidget *client = child(panel, Align::Client, QRect());
    // A 4-pixel splitter placed beside the 100-wide left control lands at x 100, and client starts
    // at 104.
    auto *splitter = new Splitter(Align::Left, 4, &panel);
    splitter->placeBeside(left);
    panel.show();
    QApplication::processEvents();
    EXPECT_EQ(splitter->geometry(), QRect(100, 0, 4, 300));
    EXPECT_EQ(client->geometry().left(), 104);
    EXPECT_EQ(splitter->neighbour(), left);

    QSignalSpy moved(splitter, &Splitter::moved);
    // Pressing at x 2 and dragging to 42 moves 40 pixels. Left becomes 140 wide, the splitter
    // moves to 140, client starts at 144, and moved fires once.
    QTest::mousePress(splitter, Qt::LeftButton, {}, QPoint(2, 50));
    QMouseEvent drag(QEvent::MouseMove, QPointF(42, 50), splitter->mapToGlobal(QPointF(42, 50)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(splitter, &drag);
    QTest::mouseRelease(splitter, Qt::LeftButton, {}, QPoint(42, 50));
    EXPECT_EQ(left->width(), 140);
    EXPECT_EQ(splitter->x(), 140);
    EXPECT_EQ(client->geometry().left(), 144);
    EXPECT_EQ(moved.count(), 1);

    // A move far past the edge stops at minExtent instead of giving a negative width.
    splitter->moveBy(-500);
    EXPECT_EQ(left->width(), splitter->minExtent()) << "never below the least size";

    // A bottom splitter resizes the bottom control, growing it upwards.
    QWidget *bottom = child(panel, Align::Bottom, QRect(0, 0, 10, 50));
    // Bottom is 50 high at y 250, so its splitter sits just above it at 246. moveBy(20) grows
    // bottom to 70 and lifts its top to 230.
    auto *lower = new Splitter(Align::Bottom, 4, &panel);
    lower->placeBeside(bottom);
    QApplication::processEvents();
    EXPECT_EQ(lower->geometry(), QRect(0, 246, 400, 4));
    lower->moveBy(20);
    EXPECT_EQ(bottom->geometry(), QRect(0, 230, 400, 70));
}

TEST(ControlProperties, ByNameOnControlsColumnsAndActions)
{
    Panel panel;
    panel.resize(300, 200);
    QWidget *box = child(panel, Align::None, QRect(1, 2, 30, 40));
    panel.show();

    struct Case {
        const char *name;
        QVariant value;
        QVariant expected;
    };
    // Names are matched regardless of case ("TOP"), and "enabled" turns 0 into false.
    for (const Case &c : {Case{"left", 11, 11}, Case{"TOP", 12, 12}, Case{"width", 50, 50}, Case{"height", 60, 60},
                          Case{"visible", false, false}, Case{"visible", true, true}, Case{"enabled", 0, false}}) {
        EXPECT_TRUE(setControlProperty(box, QString::fromLatin1(c.name), c.value)) << c.name;
        EXPECT_EQ(controlProperty(box, QString::fromLatin1(c.name)), c.expected) << c.name;
    }
    EXPECT_TRUE(setControlProperty(&panel, QStringLiteral("color"), QStringLiteral("green")));
    // "green" is the half-intensity green (0, 0x80, 0), not full green.
    EXPECT_EQ(panel.color(), QColor(0, 0x80, 0));
    EXPECT_TRUE(setControlProperty(&panel, QStringLiteral("caption"), QStringLiteral("合计")));
    EXPECT_EQ(panel.caption(), QStringLiteral("合计"));
    // An unknown name returns false from the setter and an invalid QVariant from the getter.
    EXPECT_FALSE(setControlProperty(&panel, QStringLiteral("nosuchthing"), 1));
    EXPECT_FALSE(controlProperty(&panel, QStringLiteral("nosuchthing")).isValid());

    Grid grid;
    ViewColumn *column = grid.addColumn(QStringLiteral("qty"), QStringLiteral("数量"));
    // On a column, "enabled" sets whether the column can be edited. Other names reach its caption
    // colour, caption, group index and data field.
    EXPECT_TRUE(setControlProperty(column, QStringLiteral("enabled"), false));
    EXPECT_FALSE(column->editing()) << "a column's enabled is its editing";
    EXPECT_TRUE(setControlProperty(column, QStringLiteral("captioncolor"), QStringLiteral("clRed")));
    EXPECT_EQ(column->captionColor(), QColor(Qt::red));
    EXPECT_TRUE(setControlProperty(column, QStringLiteral("caption"), QStringLiteral("件数")));
    EXPECT_TRUE(setControlProperty(column, QStringLiteral("groupindex"), 0));
    EXPECT_EQ(column->groupIndex(), 0);
    EXPECT_EQ(controlProperty(column, QStringLiteral("datafield")).toString(), QStringLiteral("qty"));
    EXPECT_TRUE(setControlProperty(&grid, QStringLiteral("cellselect"), false));
    EXPECT_FALSE(grid.cellSelect());
    EXPECT_TRUE(setControlProperty(&grid, QStringLiteral("scrollbars"), 2));
    EXPECT_EQ(grid.scrollBars(), 2);

    QAction action(QStringLiteral("保存"));
    // On a QAction, "caption" sets the text, and the string "0" counts as false for "visible".
    EXPECT_TRUE(setControlProperty(&action, QStringLiteral("caption"), QStringLiteral("另存")));
    EXPECT_EQ(action.text(), QStringLiteral("另存"));
    EXPECT_TRUE(setControlProperty(&action, QStringLiteral("visible"), QStringLiteral("0")));
    EXPECT_FALSE(action.isVisible());
}

TEST(ColorWords, OldToolkitColours)
{
    // Accepts a plain name, a name with a "cl" prefix, any letter case, and #rrggbb. An unknown
    // word gives an invalid QColor.
    EXPECT_EQ(colorFromWord(QStringLiteral("red")), QColor(0xFF, 0, 0));
    EXPECT_EQ(colorFromWord(QStringLiteral("clYellow")), QColor(0xFF, 0xFF, 0));
    EXPECT_EQ(colorFromWord(QStringLiteral("gray")), QColor(0x80, 0x80, 0x80));
    EXPECT_EQ(colorFromWord(QStringLiteral("Blue")), QColor(0, 0, 0xFF));
    EXPECT_EQ(colorFromWord(QStringLiteral("#102030")), QColor(0x10, 0x20, 0x30));
    EXPECT_FALSE(colorFromWord(QStringLiteral("nocolour")).isValid());
}

TEST(CellMarkers, TheLastMarkerInTheListWins)
{
    struct Case {
        QString text;
        QColor color;
    };
    // Text without a marker gives no colour. With both the red and silver markers, red wins even
    // though silver comes later in the text. A tab in the text turns the red result into yellow.
    const QString red(QChar(28)), silver(QChar(30)), lime(QChar(29)), money(QChar(31));
    for (const Case &c : {Case{QStringLiteral("plain"), QColor()}, Case{QStringLiteral("a") + silver, QColor(0xC0, 0xC0, 0xC0)},
                          Case{red + QStringLiteral("b") + silver, QColor(0xFF, 0, 0)},
                          Case{lime + money, QColor(0xC0, 0xDC, 0xC0)},
                          Case{QStringLiteral("x\ty") + red, QColor(0xFF, 0xFF, 0)}})
        EXPECT_EQ(cellMarkerColor(c.text), c.color) << qPrintable(c.text);
}

} // namespace
