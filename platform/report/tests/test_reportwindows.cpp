// The preview and the designer driven as a user drives them: mouse clicks
// and drags on the page, typing into the property panel, the field list,
// the toolbar buttons and the keyboard.

#include "platform/report/bandkinds.h"
#include "platform/report/paper.h"
#include "platform/report/reportdesigner.h"
#include "platform/report/reportengine.h"
#include "platform/report/reportpreview.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QRadioButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace kt::report;

namespace {

// ---- what the windows show ----

std::shared_ptr<TableDataset> headRows()
{
    // Dataset head has three columns and exactly one row, with the date held as a QDate.
    return std::make_shared<TableDataset>(
        QStringLiteral("head"), QStringList{QStringLiteral("单号"), QStringLiteral("客户"), QStringLiteral("日期")},
        std::vector<QVariantList>{{QStringLiteral("XS-001"), QStringLiteral("华丰商贸"), QDate(2024, 3, 5)}});
}

std::shared_ptr<TableDataset> itemRows()
{
    // Row i holds the name 商品i, quantity i and amount i × 12.5. Row 60, for example, has amount
    // 750. Sixty rows fill more than one page.
    auto items = std::make_shared<TableDataset>(
        QStringLiteral("item"), QStringList{QStringLiteral("商品"), QStringLiteral("数量"), QStringLiteral("金额")});
    for (int i = 1; i <= 60; ++i)
        items->addRow({QStringLiteral("商品%1").arg(i), i, i * 12.5});
    return items;
}

ReportObject text(const QString &name, const QRectF &rect, const QString &content)
{
    ReportObject object;
    object.name = name;
    object.rect = rect;
    object.text = content;
    return object;
}

// A sales slip: title in the page header, the slip's number in the master
// band, goods in the detail band, page numbers at the bottom.
ReportTemplate salesSlip()
{
    ReportTemplate report;
    report.name = QStringLiteral("销售单");
    Band header = makeBand(BandKind::PageHeader, QStringLiteral("PageHeader1"), 15);
    ReportObject title = text(QStringLiteral("Title"), QRectF(60, 3, 70, 9), QStringLiteral("销售单"));
    title.font.pointSize = 16;
    title.font.bold = true;
    // Title gets hAlign 1, and Memo3 gets 2.
    title.hAlign = 1;
    header.objects.push_back(title);
    Band master = makeBand(BandKind::MasterData, QStringLiteral("MasterData1"), 10, {}, QStringLiteral("head"));
    master.objects.push_back(text(QStringLiteral("Memo1"), QRectF(10, 2, 50, 6), QStringLiteral("单号：")));
    Band detail = makeBand(BandKind::DetailData, QStringLiteral("DetailData1"), 7, {}, QStringLiteral("item"));
    ReportObject goods = text(QStringLiteral("Memo2"), QRectF(0, 0, 60, 7), QStringLiteral("[<item.\"商品\">]"));
    goods.frame = FrameAll;
    ReportObject amount = text(QStringLiteral("Memo3"), QRectF(60, 0, 30, 7), QStringLiteral("[<item.\"金额\">]"));
    amount.frame = FrameAll;
    amount.hAlign = 2;
    // Memo3 is shown with the format ",0.00". The panel test reads this back and then replaces it.
    amount.format = QStringLiteral(",0.00");
    detail.objects = {goods, amount};
    Band footer = makeBand(BandKind::PageFooter, QStringLiteral("PageFooter1"), 10);
    footer.objects.push_back(
        text(QStringLiteral("Memo4"), QRectF(0, 2, 190, 6), QStringLiteral("第 [Page#] 页 共 [TotalPages#] 页")));
    // The band order is PageHeader1, MasterData1, DetailData1, PageFooter1. The tests that add
    // bands count on these indices, 0 to 3.
    report.bands = {header, master, detail, footer};
    return report;
}

void addSampleData(ReportEngine &engine)
{
    // Both datasets and the function are registered before the designer is built. The field list
    // reads them from the engine.
    engine.addDataset(headRows());
    engine.addDataset(itemRows());
    ReportFunction upper;
    upper.declaration = QStringLiteral("function XCurrencyCN(n: real): String;");
    upper.category = QStringLiteral("金额");
    upper.description = QStringLiteral("金额的中文大写");
    // Whatever its arguments, the function returns the same fixed string.
    upper.call = [](std::span<const QVariant>) { return QVariant(QStringLiteral("壹元整")); };
    engine.addFunction(upper);
}

// ---- driving the windows ----

// Runs `answer` on the next modal window that opens (a message box, a dialog).
void onNextModal(std::function<void(QWidget *)> answer)
{
    // A modal window runs its own event loop and blocks the caller until it closes. So the answer
    // comes from a timer that fires inside that loop, checking every 10 ms for a visible modal
    // window.
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        // The timer stops before answer runs, so any window the answer opens is not handled a
        // second time. The timer has no parent and removes itself through deleteLater.
        timer->stop();
        timer->deleteLater();
        answer(modal);
    });
    timer->start();
}

// Presses the button of a dialog that shows `text`.
void pressButton(QWidget *dialog, const QString &text)
{
    // The first button whose text matches exactly is clicked. If none matches, a non-fatal failure
    // is recorded and the test goes on.
    for (QAbstractButton *button : dialog->findChildren<QAbstractButton *>())
        if (button->text() == text) {
            QTest::mouseClick(button, Qt::LeftButton);
            return;
        }
    ADD_FAILURE() << "no button " << text.toStdString();
}

// A mouse drag with the left button, in a few steps as a hand moves.
void drag(QWidget *widget, QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = {})
{
    // The move steps are a quarter, half, three quarters and all of the way. From (0, 0) to (40,
    // 8) the mouse passes through (10, 2), (20, 4), (30, 6) and (40, 8), then the button is
    // released at the target.
    QTest::mousePress(widget, Qt::LeftButton, modifiers, from);
    for (int step = 1; step <= 4; ++step)
        QTest::mouseMove(widget, from + (to - from) * step / 4);
    QTest::mouseRelease(widget, Qt::LeftButton, modifiers, to);
}

// Typing as a keyboard (and, for Chinese, an input method) does, one character at a time.
void type(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        // Characters below 0x80 are sent as key clicks. Any other character is sent as a key event
        // with Key_unknown whose text is that character.
        if (c.unicode() < 0x80)
            QTest::keyClick(widget, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), {});
    }
}

int mm(double millimetres)
{
    // Converts millimetres into screen pixels at kScreenPixelsPerMm, rounded to the nearest pixel.
    // The conversion takes no account of the designer's zoom.
    return qRound(millimetres * kScreenPixelsPerMm);
}

// With KT_REPORT_SCREENSHOTS naming a folder, the window's picture goes there.
void saveScreenshot(QWidget &window, const char *file)
{
    const QString folder = qEnvironmentVariable("KT_REPORT_SCREENSHOTS");
    // When the variable is unset or empty, nothing is saved.
    if (!folder.isEmpty())
        window.grab().save(folder + QLatin1Char('/') + QLatin1String(file));
}

struct DesignerTest : ::testing::Test {
    // The data goes into the engine before the designer is built from the sales slip. The window
    // must be active so that key clicks reach it. page_view is the widget that every mouse action
    // is sent to.
    void SetUp() override
    {
        addSampleData(engine);
        designer = std::make_unique<ReportDesigner>(salesSlip(), engine);
        designer->resize(1400, 900);
        designer->show();
        designer->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(designer.get()));
        view = designer->findChild<QWidget *>(QStringLiteral("page_view"));
        ASSERT_NE(view, nullptr);
    }

    void TearDown() override
    {
        // The modified flag is cleared before the designer is destroyed. The close test shows that
        // a modified designer asks whether to save.
        designer->setModified(false);
        designer.reset();
    }

    template <class T> T *part(const char *name) const
    {
        // Looks the widget or action up by its object name. When it is missing, the failure is
        // recorded and nullptr is returned.
        T *found = designer->findChild<T *>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    QAction *action(const char *name) const { return part<QAction>(name); }

    // A point of a band in page_view's pixels, `x`, `y` mm from its top-left corner.
    QPoint inBand(const QString &bandName, double x, double y) const
    {
        // Starts from the band's top-left pixel in page_view and adds the offsets at the default
        // scale. It therefore gives the right point only while the zoom is unchanged.
        return designer->bandViewRect(bandName).topLeft() + QPoint(mm(x), mm(y));
    }

    void clickObject(const QString &name, Qt::KeyboardModifiers modifiers = {})
    {
        // The click lands in the middle of the object's rectangle as drawn.
        QTest::mouseClick(view, Qt::LeftButton, modifiers, designer->objectViewRect(name).center());
    }

    const ReportObject &object(const QString &name)
    {
        // When no object has that name, a failure is recorded and a static empty object is
        // returned, so the reference stays valid.
        static ReportObject none;
        for (const Band &b : designer->currentTemplate().bands)
            for (const ReportObject &o : b.objects)
                if (o.name == name)
                    return o;
        ADD_FAILURE() << "no object " << name.toStdString();
        return none;
    }

    const Band &bandNamed(const QString &name)
    {
        for (const Band &b : designer->currentTemplate().bands)
            if (b.name == name)
                return b;
        static Band none;
        ADD_FAILURE() << "no band " << name.toStdString();
        return none;
    }

    // Returns an empty string when no band holds an object of that name.
    QString bandOf(const QString &objectName)
    {
        for (const Band &b : designer->currentTemplate().bands)
            for (const ReportObject &o : b.objects)
                if (o.name == objectName)
                    return b.name;
        return {};
    }

    // An item of the field list under a dataset, 函数 (through its category) or 变量.
    QTreeWidgetItem *fieldItem(const QString &parent, const QString &text) const
    {
        auto *tree = part<QTreeWidget>("field_tree");
        // The text must match exactly. An item qualifies when its parent or its grandparent has
        // the given text, so a function is found under its category, one level below 函数.
        for (QTreeWidgetItem *item : tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive))
            if (item->parent() && (item->parent()->text(0) == parent ||
                                   (item->parent()->parent() && item->parent()->parent()->text(0) == parent)))
                return item;
        ADD_FAILURE() << "no item " << text.toStdString() << " under " << parent.toStdString();
        return nullptr;
    }

    void doubleClickField(QTreeWidgetItem *item)
    {
        auto *tree = part<QTreeWidget>("field_tree");
        // The item is scrolled into view so that its rectangle lies within the viewport. It is
        // clicked once before the double click.
        tree->scrollToItem(item);
        const QPoint at = tree->visualItemRect(item).center();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
    }

    ReportEngine engine;
    std::unique_ptr<ReportDesigner> designer;
    QWidget *view = nullptr;
};

// ---- the designer ----

TEST_F(DesignerTest, ClickSelectsAnObjectAndDraggingMovesItInWholeMillimetres)
{
    // A freshly opened template is not marked as modified.
    EXPECT_FALSE(designer->isModified());
    clickObject(QStringLiteral("Memo1"));
    EXPECT_EQ(designer->selectedObject(), QStringLiteral("Memo1"));
    EXPECT_DOUBLE_EQ(part<QDoubleSpinBox>("edt_left")->value(), 10);
    EXPECT_EQ(part<QPlainTextEdit>("edt_object_text")->toPlainText(), QStringLiteral("单号："));

    // 20 mm to the right and a little over 3 mm down: the place snaps to whole millimetres.
    const QPoint from = designer->objectViewRect(QStringLiteral("Memo1")).center();
    // Memo1 starts at (10, 2). It moves 20 mm across and 3.3 mm down, and the corner snaps to (30,
    // 5), because 2 + 3.3 = 5.3.
    drag(view, from, from + QPoint(mm(20), mm(3.3)));
    EXPECT_EQ(object(QStringLiteral("Memo1")).rect, QRectF(30, 5, 50, 6));
    EXPECT_DOUBLE_EQ(part<QDoubleSpinBox>("edt_left")->value(), 30) << "the panel follows the drag";
    EXPECT_TRUE(designer->isModified());
    EXPECT_TRUE(designer->windowTitle().startsWith(QStringLiteral("报表设计")));

    // The whole drag is one step to undo.
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    // The drag sent four mouse moves, yet a single Ctrl+Z puts the rectangle back at (10, 2).
    EXPECT_EQ(object(QStringLiteral("Memo1")).rect, QRectF(10, 2, 50, 6));

    // Arrow keys move by a millimetre, Shift+arrow makes it larger.
    clickObject(QStringLiteral("Memo1"));
    QTest::keyClick(view, Qt::Key_Right);
    QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Right, Qt::ShiftModifier);
    // Right adds 1 to x, Down adds 1 to y, and Shift+Right adds 1 to the width, so (10, 2, 50, 6)
    // becomes (11, 3, 51, 6).
    EXPECT_EQ(object(QStringLiteral("Memo1")).rect, QRectF(11, 3, 51, 6));
}

TEST_F(DesignerTest, ZoomedInTheMouseStillWorksInMillimetres)
{
    auto *zoomIn = part<QToolBar>("designer_toolbar")->widgetForAction(action("act_zoom_in"));
    QTest::mouseClick(zoomIn, Qt::LeftButton);
    QTest::mouseClick(zoomIn, Qt::LeftButton);
    // After two clicks the scale is 1.5625, which is 1.25², and the label shows 156%. The 190 mm
    // band is drawn that much wider.
    EXPECT_EQ(part<QLabel>("lbl_zoom")->text(), QStringLiteral("156%"));
    EXPECT_NEAR(designer->bandViewRect(QStringLiteral("MasterData1")).width(), mm(190 * 1.5625), 1);

    clickObject(QStringLiteral("Memo1"));
    ASSERT_EQ(designer->selectedObject(), QStringLiteral("Memo1"));
    const QPoint from = designer->objectViewRect(QStringLiteral("Memo1")).center();
    // At this scale, 10 mm across and −2 mm down take 1.5625 times as many pixels. Memo1 moves
    // from (10, 2) to (20, 0).
    drag(view, from, from + QPoint(mm(10 * 1.5625), mm(-2 * 1.5625)));
    EXPECT_EQ(object(QStringLiteral("Memo1")).rect, QRectF(20, 0, 50, 6));
}

TEST_F(DesignerTest, DraggedOntoAnotherBandAnObjectMovesIntoIt)
{
    const QPoint from = designer->objectViewRect(QStringLiteral("Memo1")).center();
    // The target point is 120 mm across and 3.5 mm down in DetailData1. Memo1 must change band,
    // keep its 50 by 6 mm size and end up centred at x ≈ 120.
    const QPoint to = inBand(QStringLiteral("DetailData1"), 120, 3.5);
    drag(view, from, to);
    EXPECT_EQ(bandOf(QStringLiteral("Memo1")), QStringLiteral("DetailData1"));
    const QRectF rect = object(QStringLiteral("Memo1")).rect;
    EXPECT_NEAR(rect.center().x(), 120, 1);
    EXPECT_GE(rect.top(), 0);
    EXPECT_EQ(rect.size(), QSizeF(50, 6));
}

TEST_F(DesignerTest, HandlesResizeAnObjectAndABandsLowerEdgeItsHeight)
{
    clickObject(QStringLiteral("Memo1"));
    const QRect shown = designer->objectViewRect(QStringLiteral("Memo1"));
    // The bottom-right handle is grabbed one pixel outside the corner and dragged by 10 and 2 mm.
    // The width goes from 50 to 60 and the height from 6 to 8.
    drag(view, shown.bottomRight() + QPoint(1, 1), shown.bottomRight() + QPoint(mm(10), mm(2)));
    EXPECT_EQ(object(QStringLiteral("Memo1")).rect, QRectF(10, 2, 60, 8));
    EXPECT_DOUBLE_EQ(part<QDoubleSpinBox>("edt_width")->value(), 60);

    // The left handle moves the left edge and keeps the right one.
    const QRect wider = designer->objectViewRect(QStringLiteral("Memo1"));
    // Moving the left edge 5 mm to the right gives left 15 and width 55, so the right edge stays
    // at 70.
    drag(view, QPoint(wider.left(), wider.center().y()), QPoint(wider.left() + mm(5), wider.center().y()));
    EXPECT_EQ(object(QStringLiteral("Memo1")).rect, QRectF(15, 2, 55, 8));

    const QRect body = designer->bandViewRect(QStringLiteral("MasterData1"));
    // The band's lower edge is grabbed one pixel below it, 150 mm across, and dragged 6 mm down.
    // The height goes from 10 to 16 mm.
    const QPoint edge(body.left() + mm(150), body.bottom() + 1);
    drag(view, edge, edge + QPoint(0, mm(6)));
    EXPECT_DOUBLE_EQ(bandNamed(QStringLiteral("MasterData1")).height, 16);
    EXPECT_NEAR(designer->bandViewRect(QStringLiteral("MasterData1")).height(), mm(16), 1)
        << "the band is drawn at its new height";
}

TEST_F(DesignerTest, TypingIntoThePanelChangesTheSelectedObject)
{
    clickObject(QStringLiteral("Memo3"));
    auto *editor = part<QPlainTextEdit>("edt_object_text");
    QTest::mouseClick(editor->viewport(), Qt::LeftButton);
    // Ctrl+A selects the old text, so the typing replaces it rather than adding to it.
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    type(editor, QStringLiteral("合计：[SUM(<item.\"金额\">)]"));
    EXPECT_EQ(object(QStringLiteral("Memo3")).text, QStringLiteral("合计：[SUM(<item.\"金额\">)]"));

    auto *format = part<QComboBox>("edt_object_format");
    EXPECT_EQ(format->currentText(), QStringLiteral(",0.00"));
    // The format box is editable. Its text is selected first so that the new format replaces
    // ",0.00".
    format->lineEdit()->selectAll();
    type(format->lineEdit(), QStringLiteral("0.##"));
    EXPECT_EQ(object(QStringLiteral("Memo3")).format, QStringLiteral("0.##"));

    auto *width = part<QDoubleSpinBox>("edt_width");
    width->selectAll();
    type(width, QStringLiteral("45"));
    EXPECT_DOUBLE_EQ(object(QStringLiteral("Memo3")).rect.width(), 45);
    // The width typed into the panel is used at once for the page view, at mm(45) pixels under the
    // default zoom.
    EXPECT_EQ(designer->objectViewRect(QStringLiteral("Memo3")).width(), mm(45)) << "the page shows the new width";

    // A name of its own is taken; one already in use is refused with a message.
    auto *name = part<QLineEdit>("edt_object_name");
    name->selectAll();
    type(name, QStringLiteral("Amount"));
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_EQ(designer->selectedObject(), QStringLiteral("Amount"));
    // DetailData1 holds Memo2 and then Memo3, so back() is the renamed object.
    EXPECT_EQ(bandNamed(QStringLiteral("DetailData1")).objects.back().name, QStringLiteral("Amount"));
    QString refusal;
    // The refusal box is modal, so its answer is set up before the Return that opens it. The
    // answer reads the message and closes the box.
    onNextModal([&](QWidget *box) {
        refusal = static_cast<QMessageBox *>(box)->text();
        box->close();
    });
    name->selectAll();
    type(name, QStringLiteral("Memo2"));
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_TRUE(refusal.contains(QStringLiteral("Memo2")));
    // After the refusal, the field shows the name the object has kept.
    EXPECT_EQ(name->text(), QStringLiteral("Amount"));
    // The first undo reverses only the rename.
    action("act_undo")->trigger();
    EXPECT_EQ(bandNamed(QStringLiteral("DetailData1")).objects.back().name, QStringLiteral("Memo3"));
    clickObject(QStringLiteral("Memo3"));

    // Typing in the text was one step: one undo brings the whole old text back.
    action("act_undo")->trigger();
    // Three more undos reverse the width, then the format, then the text. This shows that each
    // typed edit was stored as a single step, even though the characters were typed one at a time.
    action("act_undo")->trigger();
    action("act_undo")->trigger();
    EXPECT_EQ(object(QStringLiteral("Memo3")).text, QStringLiteral("[<item.\"金额\">]"));
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("[<item.\"金额\">]"));
}

TEST_F(DesignerTest, ObjectToolsPlaceAnObjectWhereTheBandIsClicked)
{
    // Each tool has its default size. A line is 40 mm long and 0 mm tall.
    const struct {
        const char *tool;
        ObjectKind kind;
        QSizeF size;
    } cases[] = {
        {"act_add_text", ObjectKind::Text, {30, 6}},
        {"act_add_line", ObjectKind::Line, {40, 0}},
        {"act_add_rect", ObjectKind::Rect, {40, 15}},
        {"act_add_picture", ObjectKind::Picture, {25, 25}},
        {"act_add_barcode", ObjectKind::Barcode, {45, 15}},
    };
    auto *tools = part<QToolBar>("object_tools");
    // Each tool clicks 1 mm further right, at x + 0.2 and 2.2 mm down, and the object is placed at
    // the whole millimetres (x, 2). The objects therefore do not land on top of one another.
    double x = 100;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tool);
        QTest::mouseClick(tools->widgetForAction(action(c.tool)), Qt::LeftButton);
        EXPECT_TRUE(action(c.tool)->isChecked());
        QTest::mouseClick(view, Qt::LeftButton, {}, inBand(QStringLiteral("PageHeader1"), x + 0.2, 2.2));
        const QString placed = designer->selectedObject();
        ASSERT_FALSE(placed.isEmpty());
        EXPECT_EQ(bandOf(placed), QStringLiteral("PageHeader1"));
        EXPECT_EQ(object(placed).kind, c.kind);
        EXPECT_EQ(object(placed).rect, QRectF(QPointF(x, 2), c.size));
        EXPECT_TRUE(action("act_select")->isChecked()) << "after placing, the mouse selects again";
        x += 1;
    }
    // Placing a text puts the keyboard into its text.
    QTest::mouseClick(tools->widgetForAction(action("act_add_text")), Qt::LeftButton);
    QTest::mouseClick(view, Qt::LeftButton, {}, inBand(QStringLiteral("MasterData1"), 80, 1));
    // Placing a text gives the keyboard focus to its editor, so the typing goes to whatever widget
    // has focus.
    type(QApplication::focusWidget(), QStringLiteral("客户"));
    EXPECT_EQ(object(designer->selectedObject()).text, QStringLiteral("客户"));
}

TEST_F(DesignerTest, FieldListInsertsAtTheCursorOfTheSelectedText)
{
    auto *tree = part<QTreeWidget>("field_tree");
    QStringList roots;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        roots << tree->topLevelItem(i)->text(0);
    // The datasets come first, in the order they were added, followed by 函数 and 变量. head has
    // exactly its three columns as children.
    EXPECT_EQ(roots, (QStringList{QStringLiteral("head"), QStringLiteral("item"), QStringLiteral("函数"), QStringLiteral("变量")}));
    EXPECT_EQ(tree->topLevelItem(0)->childCount(), 3);
    // The function's item shows its declaration without the leading function keyword and the
    // closing semicolon. Its description is in the tooltip.
    QTreeWidgetItem *function = fieldItem(QStringLiteral("函数"), QStringLiteral("XCurrencyCN(n: real): String"));
    ASSERT_NE(function, nullptr);
    EXPECT_TRUE(function->toolTip(0).contains(QStringLiteral("金额的中文大写")));

    clickObject(QStringLiteral("Memo1"));
    const struct {
        QString parent, item, inserted;
    } cases[] = {
        {QStringLiteral("head"), QStringLiteral("客户"), QStringLiteral("[<head.\"客户\">]")},
        {QStringLiteral("函数"), QStringLiteral("XCurrencyCN(n: real): String"), QStringLiteral("[XCurrencyCN()]")},
        {QStringLiteral("变量"), QStringLiteral("Page#"), QStringLiteral("[Page#]")},
    };
    // The cursor stays at the end of Memo1's text, so each double click appends its insertion
    // after the previous one.
    QString expected = QStringLiteral("单号：");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.item.toStdString());
        doubleClickField(fieldItem(c.parent, c.item));
        expected += c.inserted;
        EXPECT_EQ(object(QStringLiteral("Memo1")).text, expected);
    }

    // At the cursor, not at the end: in front of what is there.
    auto *editor = part<QPlainTextEdit>("edt_object_text");
    // With the cursor moved to the start, [Date] goes in front of the existing text.
    editor->moveCursor(QTextCursor::Start);
    doubleClickField(fieldItem(QStringLiteral("变量"), QStringLiteral("Date")));
    EXPECT_TRUE(object(QStringLiteral("Memo1")).text.startsWith(QStringLiteral("[Date]单号：")));

    // Lines have no text: nothing changes.
    QTest::mouseClick(part<QToolBar>("object_tools")->widgetForAction(action("act_add_line")), Qt::LeftButton);
    // The click with the line tool places a new line and selects it. The double click must then
    // leave the template exactly as it was.
    QTest::mouseClick(view, Qt::LeftButton, {}, inBand(QStringLiteral("PageHeader1"), 5, 12));
    const ReportTemplate before = designer->currentTemplate();
    doubleClickField(fieldItem(QStringLiteral("head"), QStringLiteral("日期")));
    EXPECT_EQ(designer->currentTemplate(), before);
}

TEST_F(DesignerTest, AFieldDroppedOnABandBecomesATextBoundToIt)
{
    auto *tree = part<QTreeWidget>("field_tree");
    QTreeWidgetItem *item = fieldItem(QStringLiteral("item"), QStringLiteral("数量"));
    ASSERT_NE(item, nullptr);
    // The data comes from the tree's own model, the same data a drag out of the field list would
    // carry.
    std::unique_ptr<QMimeData> carried(tree->model()->mimeData({tree->indexFromItem(item)}));
    ASSERT_NE(carried, nullptr);

    const QPointF at = inBand(QStringLiteral("DetailData1"), 95, 0.5);
    // The enter, move and drop events are sent straight to page_view, and each of the first two
    // must be accepted. The drop point, 95 mm across and 0.5 mm down, becomes a top-left corner of
    // (95, 0).
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, carried.get(), Qt::LeftButton, {});
    QApplication::sendEvent(view, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDragMoveEvent move(at.toPoint(), Qt::CopyAction, carried.get(), Qt::LeftButton, {});
    QApplication::sendEvent(view, &move);
    EXPECT_TRUE(move.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, carried.get(), Qt::LeftButton, {});
    QApplication::sendEvent(view, &drop);

    const QString placed = designer->selectedObject();
    ASSERT_FALSE(placed.isEmpty());
    EXPECT_EQ(bandOf(placed), QStringLiteral("DetailData1"));
    EXPECT_EQ(object(placed).text, QStringLiteral("[<item.\"数量\">]"));
    EXPECT_EQ(object(placed).rect.topLeft(), QPointF(95, 0));
}

TEST_F(DesignerTest, DeleteRemovesTheSelectedObjectsOrBand)
{
    clickObject(QStringLiteral("Memo2"));
    // Ctrl+click adds Memo3 to the selection. selectedObject reports the object clicked last.
    clickObject(QStringLiteral("Memo3"), Qt::ControlModifier);
    EXPECT_EQ(designer->selectedObject(), QStringLiteral("Memo3"));
    QTest::keyClick(view, Qt::Key_Delete);
    // One Delete removes every selected object, not only the one reported.
    EXPECT_TRUE(bandNamed(QStringLiteral("DetailData1")).objects.empty()) << "both selected objects are gone";
    EXPECT_TRUE(designer->selectedObject().isEmpty());

    clickObject(QStringLiteral("Memo1"));
    QTest::mouseClick(part<QToolBar>("designer_toolbar")->widgetForAction(action("act_delete")), Qt::LeftButton);
    EXPECT_TRUE(bandNamed(QStringLiteral("MasterData1")).objects.empty());

    // A click on an empty spot of a band selects the band; Delete takes it away.
    QTest::mouseClick(view, Qt::LeftButton, {}, inBand(QStringLiteral("DetailData1"), 150, 3));
    // At 150 mm, DetailData1 has no object, since its texts end at 90 mm. The click selects the
    // band, and the panel shows the band's height of 7 mm.
    EXPECT_TRUE(part<QDoubleSpinBox>("edt_band_height")->isVisible());
    EXPECT_DOUBLE_EQ(part<QDoubleSpinBox>("edt_band_height")->value(), 7);
    QTest::keyClick(view, Qt::Key_Delete);
    EXPECT_EQ(designer->currentTemplate().bands.size(), 3u);
    // Four bands become three, and the removed band has no rectangle on the page anymore.
    EXPECT_TRUE(designer->bandViewRect(QStringLiteral("DetailData1")).isEmpty());
}

TEST_F(DesignerTest, PageSetupToLandscapeWidensThePage)
{
    const int before = designer->bandViewRect(QStringLiteral("MasterData1")).width();
    // The dialog is modal, so its answer is set up before the trigger that opens it.
    onNextModal([](QWidget *dialog) {
        QTest::mouseClick(dialog->findChild<QRadioButton *>(QStringLiteral("rb_landscape")), Qt::LeftButton);
        auto *left = dialog->findChild<QDoubleSpinBox *>(QStringLiteral("edt_margin_left"));
        left->selectAll();
        type(left, QStringLiteral("15"));
        pressButton(dialog, QStringLiteral("确定"));
    });
    action("act_page_setup")->trigger();
    const PageSetup &page = designer->currentTemplate().page;
    EXPECT_TRUE(page.landscape);
    // Landscape is kept as a flag. The stored width and height stay 210 and 297.
    EXPECT_DOUBLE_EQ(page.width, 210);
    EXPECT_DOUBLE_EQ(page.height, 297);
    EXPECT_DOUBLE_EQ(page.marginLeft, 15);
    // The band fills 297 mm minus the 15 mm left margin and a 10 mm margin on the right, which is
    // 272 mm.
    EXPECT_EQ(designer->bandViewRect(QStringLiteral("MasterData1")).width(), mm(297 - 15 - 10));
    EXPECT_GT(designer->bandViewRect(QStringLiteral("MasterData1")).width(), before);

    // A5 from the list gives its size; cancelling keeps the page.
    onNextModal([](QWidget *dialog) {
        // The second entry of the paper list puts a width of 148 into the field. Cancel then
        // leaves the template at 210.
        dialog->findChild<QComboBox *>(QStringLiteral("cmb_paper"))->setCurrentIndex(1);
        EXPECT_DOUBLE_EQ(dialog->findChild<QDoubleSpinBox *>(QStringLiteral("edt_page_width"))->value(), 148);
        pressButton(dialog, QStringLiteral("取消"));
    });
    action("act_page_setup")->trigger();
    EXPECT_DOUBLE_EQ(designer->currentTemplate().page.width, 210);
}

TEST_F(DesignerTest, SaveHandsTheEditedTemplateToTheHost)
{
    std::vector<std::pair<ReportTemplate, bool>> saved;
    bool accept = false;
    // Each call to the handler is recorded with its save-as flag. The value of accept decides
    // whether the save counts.
    designer->setSaveHandler([&](const ReportTemplate &report, bool saveAs) {
        saved.emplace_back(report, saveAs);
        return accept;
    });
    clickObject(QStringLiteral("Memo1"));
    // The Right key moves Memo1 from 10 to 11 mm, which marks the template as modified.
    QTest::keyClick(view, Qt::Key_Right);
    ASSERT_TRUE(designer->isModified());

    QTest::keyClick(view, Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(saved.size(), 1u);
    // When the handler returns false, the designer keeps its modified mark.
    EXPECT_TRUE(designer->isModified()) << "the host refused: still modified";

    accept = true;
    QTest::keyClick(view, Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_FALSE(saved.back().second);
    // A plain save passes false and hands over the whole current template, including the move to
    // 11 mm.
    EXPECT_EQ(saved.back().first, designer->currentTemplate());
    EXPECT_DOUBLE_EQ(saved.back().first.findObject(QStringLiteral("Memo1"))->rect.left(), 11);
    EXPECT_FALSE(designer->isModified());

    // Save As calls the same handler, but with true.
    action("act_save_as")->trigger();
    ASSERT_EQ(saved.size(), 3u);
    EXPECT_TRUE(saved.back().second);
}

TEST_F(DesignerTest, ClosingAModifiedTemplateAsksWhetherToSave)
{
    int saves = 0;
    // The comma expression counts the call and then returns true, so every save is accepted.
    designer->setSaveHandler([&](const ReportTemplate &, bool) { return ++saves, true; });
    clickObject(QStringLiteral("Memo1"));
    QTest::keyClick(view, Qt::Key_Delete);

    QString question;
    onNextModal([&](QWidget *box) {
        question = static_cast<QMessageBox *>(box)->text();
        // 取消 keeps the designer open and does not save.
        pressButton(box, QStringLiteral("取消"));
    });
    designer->close();
    EXPECT_EQ(question, QStringLiteral("报表已修改，是否保存？"));
    EXPECT_TRUE(designer->isVisible()) << "取消 keeps the designer open";
    EXPECT_EQ(saves, 0);

    // 是 saves once, closes the window and clears the modified mark.
    onNextModal([](QWidget *box) { pressButton(box, QStringLiteral("是")); });
    designer->close();
    EXPECT_FALSE(designer->isVisible());
    EXPECT_EQ(saves, 1);
    EXPECT_FALSE(designer->isModified());

    // 否 closes without saving.
    designer->show();
    // Deleting Title makes the template modified again, so closing asks once more.
    clickObject(QStringLiteral("Title"));
    QTest::keyClick(view, Qt::Key_Delete);
    onNextModal([](QWidget *box) { pressButton(box, QStringLiteral("否")); });
    designer->close();
    EXPECT_FALSE(designer->isVisible());
    EXPECT_EQ(saves, 1);
}

TEST_F(DesignerTest, AddedDataBandAsksForItsDatasetAndGoesAfterItsMaster)
{
    onNextModal([](QWidget *dialog) {
        auto *input = qobject_cast<QInputDialog *>(dialog);
        ASSERT_NE(input, nullptr);
        // The input dialog offers the datasets by name, in the order they were added.
        EXPECT_EQ(input->comboBoxItems(), (QStringList{QStringLiteral("head"), QStringLiteral("item")}));
        input->setTextValue(QStringLiteral("item"));
        input->accept();
    });
    action("act_band_DetailData")->trigger();
    const auto &bands = designer->currentTemplate().bands;
    // The new DetailData band goes after DetailData1 and before the footer, at index 3.
    // PageFooter1 moves to index 4.
    ASSERT_EQ(bands.size(), 5u);
    EXPECT_EQ(bands[3].kind, BandKind::DetailData);
    EXPECT_EQ(bands[3].dataset, QStringLiteral("item"));
    EXPECT_EQ(bands[4].kind, BandKind::PageFooter);
    EXPECT_FALSE(designer->bandViewRect(bands[3].name).isEmpty()) << "the new band is on the page";

    // A Summary band goes in at 4, just before the footer, which moves to 5.
    action("act_band_Summary")->trigger();
    EXPECT_EQ(designer->currentTemplate().bands[5].kind, BandKind::PageFooter) << "the page footer stays last";
    EXPECT_EQ(designer->currentTemplate().bands[4].kind, BandKind::Summary);
}

TEST(BandPlacement, NewBandsGoWhereTheyArePrinted)
{
    // The band list is PH, M, D, S, PF, at indices 0 to 4.
    const std::vector<Band> bands{
        makeBand(BandKind::PageHeader, QStringLiteral("PH"), 10),
        makeBand(BandKind::MasterData, QStringLiteral("M"), 10, {}, QStringLiteral("head")),
        makeBand(BandKind::DetailData, QStringLiteral("D"), 10, {}, QStringLiteral("item")),
        makeBand(BandKind::Summary, QStringLiteral("S"), 10),
        makeBand(BandKind::PageFooter, QStringLiteral("PF"), 10),
    };
    const struct {
        BandKind kind;
        int anchor;
        int expected;
    } cases[] = {
        {BandKind::PageHeader, -1, 0},   {BandKind::ReportTitle, -1, 1}, {BandKind::MasterHeader, -1, 1},
        {BandKind::MasterData, -1, 3},   {BandKind::MasterFooter, -1, 3}, {BandKind::DetailHeader, -1, 2},
        {BandKind::DetailData, -1, 3},   {BandKind::DetailFooter, -1, 3}, {BandKind::GroupHeader, -1, 1},
        {BandKind::GroupHeader, 2, 2},   {BandKind::GroupFooter, 2, 3},   {BandKind::GroupFooter, 1, 3},
        {BandKind::Summary, -1, 3},      {BandKind::PageFooter, -1, 5},
    };
    // For example, a DetailHeader goes at 2, in front of D, and a PageFooter at 5, after every
    // band. A GroupFooter anchored at 2 goes at 3, and a GroupHeader given −1 goes at 1, after PH.
    for (const auto &c : cases)
        EXPECT_EQ(bandInsertPosition(bands, c.kind, c.anchor), c.expected)
            << bandKindTitle(c.kind).toStdString() << " anchored at " << c.anchor;
}

TEST_F(DesignerTest, PreviewShowsThePreparedReportOrTheEnginesComplaint)
{
    int pages = 0;
    QString label;
    // The preview opens as a modal window. Its page count and page label are read before it is
    // closed with its own button.
    onNextModal([&](QWidget *window) {
        auto *preview = qobject_cast<ReportPreview *>(window);
        ASSERT_NE(preview, nullptr);
        pages = int(preview->report().pages.size());
        label = preview->findChild<QLabel *>(QStringLiteral("lbl_page"))->text();
        saveScreenshot(*preview, "report_preview_from_designer.png");
        QTest::mouseClick(preview->findChild<QToolButton *>(QStringLiteral("btn_close")), Qt::LeftButton);
    });
    action("act_preview")->trigger();
    EXPECT_GE(pages, 2) << "sixty goods lines fill more than a page";
    EXPECT_EQ(label, QStringLiteral("第 1 页 共 %1 页").arg(pages));

    // A field the data does not have: the engine's message is shown.
    clickObject(QStringLiteral("Memo1"));
    auto *editor = part<QPlainTextEdit>("edt_object_text");
    editor->selectAll();
    type(editor, QStringLiteral("[<head.\"没有的字段\">]"));
    QString shown;
    onNextModal([&](QWidget *box) {
        shown = static_cast<QMessageBox *>(box)->text();
        box->close();
    });
    action("act_preview")->trigger();
    EXPECT_TRUE(shown.contains(QStringLiteral("没有的字段"))) << shown.toStdString();
}

TEST_F(DesignerTest, LooksLikeADesigner)
{
    clickObject(QStringLiteral("Memo3"));
    // Pending events are processed so that the selection is drawn before the window is grabbed.
    QApplication::processEvents();
    saveScreenshot(*designer, "report_designer.png");
    // The page is as wide as A4 at the default zoom and the panel shows the object.
    EXPECT_EQ(designer->bandViewRect(QStringLiteral("MasterData1")).width(), mm(190));
    EXPECT_TRUE(part<QPlainTextEdit>("edt_object_text")->isVisible());
    EXPECT_TRUE(part<QTreeWidget>("field_tree")->isVisible());
}

// ---- the preview ----

PreparedReport threePages()
{
    PreparedReport report;
    report.name = QStringLiteral("库存/盘点表");
    // Each page has a 16-point title and 20 framed lines, 8 mm apart from 30 mm down. The goods
    // are numbered across pages, so page 2 starts at 货品 21.
    for (int i = 1; i <= 3; ++i) {
        PreparedPage page;
        PreparedItem title;
        title.rect = QRectF(10, 10, 190, 10);
        title.text = QStringLiteral("盘点表 第 %1 页").arg(i);
        title.font.pointSize = 16;
        title.hAlign = 1;
        page.items.push_back(title);
        for (int row = 0; row < 20; ++row) {
            PreparedItem line;
            line.rect = QRectF(10, 30 + row * 8, 120, 8);
            line.text = QStringLiteral("货品 %1").arg((i - 1) * 20 + row + 1);
            line.frame = FrameAll;
            page.items.push_back(line);
        }
        report.pages.push_back(page);
    }
    return report;
}

struct PreviewTest : ::testing::Test {
    void SetUp() override
    {
        // The preview shows the three fixed pages, with no engine involved.
        preview = std::make_unique<ReportPreview>(threePages());
        preview->resize(1000, 800);
        preview->show();
        preview->activateWindow();
        // The window must be active so that key clicks reach the scroll area.
        ASSERT_TRUE(QTest::qWaitForWindowActive(preview.get()));
    }

    QToolButton *button(const char *name) const
    {
        auto *found = preview->findChild<QToolButton *>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    QString pageLabel() const { return preview->findChild<QLabel *>(QStringLiteral("lbl_page"))->text(); }

    std::unique_ptr<ReportPreview> preview;
};

TEST_F(PreviewTest, ButtonsAndKeysTurnThePages)
{
    EXPECT_EQ(preview->windowTitle(), QStringLiteral("打印预览"));
    EXPECT_EQ(pageLabel(), QStringLiteral("第 1 页 共 3 页"));
    // On the first page, both the first-page and previous-page buttons are disabled.
    EXPECT_FALSE(button("btn_prior")->isEnabled());
    EXPECT_FALSE(button("btn_first")->isEnabled());

    const struct {
        const char *button;
        Qt::Key key;
        // Each step either clicks a button or presses a key and gives the page index expected
        // after it, counted from 0. The second PageDown on the last page stays at 2.
        int page;
    } steps[] = {
        {"btn_next", Qt::Key_unknown, 1},  {"btn_next", Qt::Key_unknown, 2}, {"btn_first", Qt::Key_unknown, 0},
        {"btn_last", Qt::Key_unknown, 2},  {"btn_prior", Qt::Key_unknown, 1}, {nullptr, Qt::Key_PageDown, 2},
        {nullptr, Qt::Key_PageDown, 2},    {nullptr, Qt::Key_Home, 0},        {nullptr, Qt::Key_End, 2},
        {nullptr, Qt::Key_PageUp, 1},
    };
    QWidget *scroll = preview->findChild<QScrollArea *>(QStringLiteral("preview_scroll"));
    // The scroll area takes the keyboard focus so that PageUp, PageDown, Home and End reach it.
    scroll->setFocus();
    for (const auto &step : steps) {
        if (step.button)
            QTest::mouseClick(button(step.button), Qt::LeftButton);
        else
            QTest::keyClick(scroll, step.key);
        SCOPED_TRACE(step.button ? step.button : QKeySequence(step.key).toString().toStdString());
        EXPECT_EQ(preview->currentPage(), step.page);
        EXPECT_EQ(pageLabel(), QStringLiteral("第 %1 页 共 3 页").arg(step.page + 1));
        // Next is enabled only before page index 2, and previous only after index 0.
        EXPECT_EQ(button("btn_next")->isEnabled(), step.page < 2);
        EXPECT_EQ(button("btn_prior")->isEnabled(), step.page > 0);
    }
}

TEST_F(PreviewTest, ZoomButtonsCtrlWheelAndFitToWidth)
{
    auto *page = preview->findChild<QWidget *>(QStringLiteral("preview_page"));
    ASSERT_NE(page, nullptr);
    EXPECT_DOUBLE_EQ(preview->zoom(), 1);
    const int width = page->width();

    QTest::mouseClick(button("btn_zoom_in"), Qt::LeftButton);
    EXPECT_GT(preview->zoom(), 1);
    EXPECT_GT(page->width(), width);
    QTest::mouseClick(button("btn_zoom_out"), Qt::LeftButton);
    // One step in followed by two steps out leaves the zoom below 1.
    QTest::mouseClick(button("btn_zoom_out"), Qt::LeftButton);
    EXPECT_LT(preview->zoom(), 1);
    EXPECT_LT(page->width(), width);

    auto *scroll = preview->findChild<QScrollArea *>(QStringLiteral("preview_scroll"));
    const double before = preview->zoom();
    const QPointF at = scroll->viewport()->rect().center();
    // A wheel turn of 120 upward with Ctrl held is sent to the scroll area's viewport, centred in
    // it.
    QWheelEvent wheel(at, scroll->viewport()->mapToGlobal(at), {}, QPoint(0, 120), Qt::NoButton, Qt::ControlModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(scroll->viewport(), &wheel);
    EXPECT_GT(preview->zoom(), before) << "Ctrl+wheel up zooms in";

    QTest::mouseClick(button("btn_fit_width"), Qt::LeftButton);
    // Fit to width makes the page as wide as the viewport, within 2 pixels.
    EXPECT_NEAR(page->width(), scroll->viewport()->width(), 2) << "the page fills the width";
}

TEST_F(PreviewTest, ExportsWriteFilesAndPrintingTellsItWasDone)
{
    QTemporaryDir folder;
    QString error;
    const QString pdf = folder.filePath(QStringLiteral("盘点表.pdf"));
    ASSERT_TRUE(preview->exportPdf(pdf, &error)) << error.toStdString();
    QFile written(pdf);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // A PDF file starts with the bytes %PDF.
    EXPECT_TRUE(written.read(5).startsWith("%PDF"));

    const QString xlsx = folder.filePath(QStringLiteral("盘点表.xlsx"));
    ASSERT_TRUE(preview->exportXlsx(xlsx, &error)) << error.toStdString();
    QFile workbook(xlsx);
    ASSERT_TRUE(workbook.open(QIODevice::ReadOnly));
    // An xlsx file is a zip archive, so it starts with PK.
    EXPECT_TRUE(workbook.read(2) == "PK") << "an xlsx is a zip";

    error.clear();
    // Writing into a folder that does not exist fails and fills in the error.
    EXPECT_FALSE(preview->exportPdf(folder.filePath(QStringLiteral("没有的文件夹/a.pdf")), &error));
    EXPECT_FALSE(error.isEmpty());

    QSignalSpy printed(preview.get(), &ReportPreview::printed);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(folder.filePath(QStringLiteral("printed.pdf")));
    ASSERT_TRUE(preview->printTo(printer, &error)) << error.toStdString();
    // Printing to the PDF printer emits printed exactly once and writes a non-empty file.
    EXPECT_EQ(printed.count(), 1);
    EXPECT_GT(QFile(folder.filePath(QStringLiteral("printed.pdf"))).size(), 0);
}

TEST_F(PreviewTest, LooksLikePaper)
{
    QTest::mouseClick(button("btn_next"), Qt::LeftButton);
    QApplication::processEvents();
    saveScreenshot(*preview, "report_preview.png");
    auto *page = preview->findChild<QWidget *>(QStringLiteral("preview_page"));
    const QImage shown = page->grab().toImage();
    // White paper in the middle, grey desk at the edge.
    EXPECT_EQ(shown.pixelColor(shown.width() / 2, 40).rgb() & 0xffffff, 0xffffffu);
    EXPECT_EQ(shown.pixelColor(2, 2), deskColor());
}

} // namespace
