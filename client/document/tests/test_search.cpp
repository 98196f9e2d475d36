// Searching in the purchase order as a user does: typing into the material
// cells and the vendor editor, the pop-up of matches, picking with the
// keyboard, escaping, emptying, and the panel of a search without matches.

#include "documentfixture.h"

#include "client/document/popupdrag.h"
#include "client/document/searchpopup.h"
#include "platform/widgets/dbeditor.h"
#include "platform/widgets/datasetrows.h"
#include "platform/widgets/grid.h"
#include "platform/widgets/panel.h"
#include "platform/widgets/valueeditor.h"
#include "platform/widgets/verticalgrid.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeView>

using namespace kt::document;
using namespace kt::document::testing;
using kt::dataset::TClientDataSet;

namespace {

// Helpers reach into an order window by object name and drive it with real key and mouse events;
// popup and noResult return null until a search has made them.
class Search : public DocumentFixture {
protected:
    // The order's lines live in the table named item.
    static TClientDataSet &lines(TKTOrder &w) { return table(w, "item"); }

    static QLineEdit *editCell(TKTOrder &w, int row, const char *column) { return kt::document::testing::editCell(grid(w, "grid_items"), row, column); }

    static kt::widgets::Grid *popup(TKTOrder &w) { return w.findChild<kt::widgets::Grid *>(QStringLiteral("Grid_Search")); }
    static QFrame *noResult(TKTOrder &w) { return w.findChild<QFrame *>(QStringLiteral("Panel_Search_None")); }
    // Reads the material_name column of each pop-up row as displayed; with no pop-up yet, the loop
    // condition stops at once and the list is empty.
    static QStringList shownNames(TKTOrder &w)
    {
        QStringList names;
        kt::widgets::Grid *grid = popup(w);
        for (int row = 0; grid && row < grid->rows()->rowCount(); ++row)
            names << grid->displayText(row, grid->columnByField(QStringLiteral("material_name")));
        return names;
    }

    // Opens a new order with one empty line, ready for typing.
    TKTOrder *newOrderWithALine()
    {
        TKTOrder *w = openNew(201);
        EXPECT_TRUE(w) << messages().toStdString();
        if (!w)
            return nullptr;
        main->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(main.get()));
        EXPECT_TRUE(clickToolButton(*w, "btn_append_row"));
        return w;
    }

    // Types into a cell of the line and picks the match `downs` rows below
    // the first with the keyboard.
    static void pickByKeyboard(TKTOrder &w, const char *column, const QString &text, int downs)
    {
        // Select all first so the text replaces the cell's content. The first Down, sent to the
        // editor, moves the focus into the pop-up on its first row, and each further Down steps
        // from there, so downs of 1 picks the second match. An ASSERT that fails here returns only
        // from this helper.
        QLineEdit *editor = editCell(w, 0, column);
        ASSERT_TRUE(editor);
        editor->selectAll();
        typeText(editor, text);
        ASSERT_TRUE(popup(w) && popup(w)->isVisible()) << text.toStdString();
        QTest::keyClick(editor, Qt::Key_Down);
        for (int i = 0; i < downs; ++i)
            QTest::keyClick(popup(w)->view(), Qt::Key_Down);
        QTest::keyClick(popup(w)->view(), Qt::Key_Return);
    }

    // Materials of the test besides the starter company's, by code and name.
    void addMaterials(const QList<QPair<QString, QString>> &materials)
    {
        // Numbers start at 101 because number is increased before use; all inserts go in one sql
        // call joined by semicolons, each with unit 1.
        QStringList statements;
        int number = 100;
        for (const auto &[id, name] : materials)
            statements << QStringLiteral("insert into dd_material_master (material_number, material_id, material_name, unit_number) "
                                         "values (%1, '%2', '%3', 1)")
                              .arg(++number)
                              .arg(id, name);
        sql(statements.join(QLatin1Char(';')));
    }

};

} // namespace

TEST_F(Search, ANewOrderLineFindsItsMaterialByKeyboardAndTheAmountFollows)
{
    // These are the same steps as newOrderWithALine, written out with ASSERT so the test stops at
    // the first failure.
    TKTOrder *w = openNew(201);
    ASSERT_TRUE(w) << messages().toStdString();
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    ASSERT_TRUE(clickToolButton(*w, "btn_append_row"));

    QLineEdit *code = editCell(*w, 0, "col_material_id");
    ASSERT_TRUE(code) << "the material code cell opens for typing";
    typeText(code, QStringLiteral("螺"));
    ASSERT_TRUE(popup(*w) && popup(*w)->isVisible()) << messages().toStdString();
    // Typing into the code cell matches on names; the three shown are the names holding the typed
    // text, in code order.
    EXPECT_EQ(shownNames(*w), (QStringList{QStringLiteral("六角螺栓 M8"), QStringLiteral("六角螺母 M8"), QStringLiteral("自攻螺钉")}))
        << "names holding the typed text, in code order";
    const QRect cell = grid(*w, "grid_items")->cellRect(0, grid(*w, "grid_items")->columnByName(QStringLiteral("col_material_id")));
    // The cell's bottom-left corner is mapped into main_panel, and the pop-up's y is compared in
    // that panel's coordinates.
    EXPECT_GE(popup(*w)->y(), grid(*w, "grid_items")->mapTo(w->main_panel, cell.bottomLeft()).y()) << "the pop-up opens under the cell";

    // Down into the matches, down to the second, Enter picks it.
    QTest::keyClick(code, Qt::Key_Down);
    // The first Down leaves the editor and gives the pop-up's view the focus; the check accepts
    // either the view's own focus flag or the application's focus widget.
    ASSERT_TRUE(popup(*w)->view()->hasFocus() || QApplication::focusWidget() == popup(*w)->view());
    QTest::keyClick(popup(*w)->view(), Qt::Key_Down);
    // One more Down moves to the second match and Return picks it: material 5, code M005, with
    // unit 1 set by the pick's formula.
    QTest::keyClick(popup(*w)->view(), Qt::Key_Return);
    EXPECT_FALSE(popup(*w)->isVisible());
    TClientDataSet &items = lines(*w);
    EXPECT_EQ(items.fieldByName(QStringLiteral("material_number"))->asInteger(), 5);
    EXPECT_EQ(items.fieldByName(QStringLiteral("material_id"))->asString(), QStringLiteral("M005"));
    EXPECT_EQ(items.fieldByName(QStringLiteral("unit_number"))->asInteger(), 1) << "the pick's formula brings the unit";

    // A quantity and a price make the amount and the footer's sum.
    QLineEdit *quantity = editCell(*w, 0, "col_order_quantity");
    ASSERT_TRUE(quantity);
    typeText(quantity, QStringLiteral("12"));
    // Return in the quantity cell moves the focus on to the price column.
    QTest::keyClick(quantity, Qt::Key_Return);
    EXPECT_EQ(grid(*w, "grid_items")->focusedColumn(), grid(*w, "grid_items")->columnByName(QStringLiteral("col_unit_price"))) << "Enter moves on to the price";
    QLineEdit *price = editCell(*w, 0, "col_unit_price");
    ASSERT_TRUE(price);
    // The price cell may already hold a value, so it is selected before typing.
    price->selectAll();
    typeText(price, QStringLiteral("0.5"));
    QTest::keyClick(price, Qt::Key_Return);
    // The amount is quantity times price: 12 × 0.5 = 6.0. The footers sum the single line to 6.00
    // and 12.00.
    EXPECT_DOUBLE_EQ(items.fieldByName(QStringLiteral("total_value_er"))->asFloat(), 6.0) << messages().toStdString();
    // This local hides the fixture's lines helper for the rest of the test, which is why items was
    // fetched earlier.
    kt::widgets::Grid *lines = grid(*w, "grid_items");
    EXPECT_EQ(lines->footerText(lines->columnByName(QStringLiteral("col_total_value_er"))), QStringLiteral("6.00"));
    EXPECT_EQ(lines->footerText(lines->columnByName(QStringLiteral("col_order_quantity"))), QStringLiteral("12.00"));
}


TEST_F(Search, TheExactValueComesFirstAndAtMostTenMatchesShow)
{
    // Twelve names hold "ab": the one that is "ab" and, in code order, the rest.
    QList<QPair<QString, QString>> materials{{QStringLiteral("T00"), QStringLiteral("ab")},
                                             {QStringLiteral("T01"), QStringLiteral("xaby")},
                                             {QStringLiteral("T02"), QStringLiteral("abc")}};
    // With T11 to T19 and S00 there are thirteen added names holding ab, more than the ten shown,
    // so three drop out.
    for (int i = 1; i <= 9; ++i)
        materials.append({QStringLiteral("T1%1").arg(i), QStringLiteral("ab-%1").arg(i)});
    materials.prepend({QStringLiteral("S00"), QStringLiteral("zab")}); // first by code, but only a word match
    addMaterials(materials);
    TKTOrder *w = newOrderWithALine();
    ASSERT_TRUE(w);

    QLineEdit *name = editCell(*w, 0, "col_material_name");
    ASSERT_TRUE(name);
    typeText(name, QStringLiteral("ab"));
    const QStringList shown = shownNames(*w);
    ASSERT_EQ(shown.size(), 10) << shown.join(QLatin1Char(',')).toStdString();
    // The exact name ab comes first and the others follow by code, so S00 zab comes before T01
    // xaby and T02 abc.
    EXPECT_EQ(shown.mid(0, 4), (QStringList{QStringLiteral("ab"), QStringLiteral("zab"), QStringLiteral("xaby"), QStringLiteral("abc")}));
}

TEST_F(Search, WordsMatchInAnyOrderAndMatchesInOtherColumnsComeLast)
{
    addMaterials({{QStringLiteral("M8-01"), QStringLiteral("平垫片")}});
    TKTOrder *w = newOrderWithALine();
    ASSERT_TRUE(w);
    QLineEdit *name = editCell(*w, 0, "col_material_name");
    ASSERT_TRUE(name);

    const struct {
        QString typed;
        QStringList shown;
    } cases[] = {
        // 不锈钢垫圈 and 平垫片 hold M8 in their specification and code only.
        {QStringLiteral("M8"), {QStringLiteral("六角螺栓 M8"), QStringLiteral("六角螺母 M8"), QStringLiteral("不锈钢垫圈"), QStringLiteral("平垫片")}},
        {QStringLiteral("M8 螺母"), {QStringLiteral("六角螺母 M8")}},
        {QStringLiteral("螺母 M8"), {QStringLiteral("六角螺母 M8")}},
    };
    // Each typed text replaces the one before because the editor is selected first; the two word
    // orders must give the same single match.
    for (const auto &c : cases) {
        name->selectAll();
        typeText(name, c.typed);
        EXPECT_EQ(shownNames(*w), c.shown) << c.typed.toStdString();
    }
}

TEST_F(Search, CodeAndNameOfOneMaterialSearchTogether)
{
    TKTOrder *w = newOrderWithALine();
    ASSERT_TRUE(w);
    QLineEdit *code = editCell(*w, 0, "col_material_id");
    ASSERT_TRUE(code);
    // M00 matches six materials by code.
    typeText(code, QStringLiteral("M00"));
    EXPECT_EQ(shownNames(*w).size(), 6);

    // On to the name of the same line while the matches show: both narrow the search.
    QLineEdit *name = editCell(*w, 0, "col_material_name");
    ASSERT_TRUE(name);
    // Typing into the name of the same line while the pop-up shows keeps the code text as a
    // condition, so 螺母 narrows six matches to one.
    typeText(name, QStringLiteral("螺母"));
    EXPECT_EQ(shownNames(*w), QStringList{QStringLiteral("六角螺母 M8")});
    // Return in the editor picks the first match directly, without going into the pop-up, and the
    // pick overwrites the partial code M00 with M005.
    QTest::keyClick(name, Qt::Key_Return);
    TClientDataSet &items = lines(*w);
    EXPECT_EQ(items.fieldByName(QStringLiteral("material_number"))->asInteger(), 5);
    EXPECT_EQ(text(items, "material_name"), QStringLiteral("六角螺母 M8"));
    EXPECT_EQ(text(items, "material_id"), QStringLiteral("M005")) << "the pick's formula fills the code the words were typed into";
}

TEST_F(Search, EscapeGivesBackTheShownValueAndAnEmptiedEditorClearsTheMaterial)
{
    TKTOrder *w = newOrderWithALine();
    ASSERT_TRUE(w);
    // One Down below the first of the 螺 matches picks material 5.
    pickByKeyboard(*w, "col_material_id", QStringLiteral("螺"), 1);
    TClientDataSet &items = lines(*w);
    ASSERT_EQ(items.fieldByName(QStringLiteral("material_number"))->asInteger(), 5);

    QLineEdit *code = editCell(*w, 0, "col_material_id");
    ASSERT_TRUE(code);
    EXPECT_EQ(code->text(), QStringLiteral("M005")) << "the editor shows the pick";
    code->selectAll();
    typeText(code, QStringLiteral("垫"));
    ASSERT_TRUE(popup(*w)->isVisible());
    // Escape closes the pop-up and drops the typed text: the field and the key keep M005 and 5.
    QTest::keyClick(code, Qt::Key_Escape);
    EXPECT_FALSE(popup(*w)->isVisible());
    EXPECT_EQ(text(items, "material_id"), QStringLiteral("M005"));
    EXPECT_EQ(items.fieldByName(QStringLiteral("material_number"))->asInteger(), 5) << "the key is untouched";
    // The cell editor is fetched again, since the one used before may not be the one the cell
    // shows now.
    code = editCell(*w, 0, "col_material_id");
    ASSERT_TRUE(code);
    EXPECT_EQ(code->text(), QStringLiteral("M005"));

    code->selectAll();
    // Backspace on the selected text empties the editor. This hides the pop-up and clears both the
    // code and the material_number key.
    QTest::keyClick(code, Qt::Key_Backspace);
    EXPECT_FALSE(popup(*w)->isVisible());
    EXPECT_TRUE(text(items, "material_id").isEmpty());
    EXPECT_TRUE(items.fieldByName(QStringLiteral("material_number"))->isNull()) << "emptying clears the key too";
    EXPECT_TRUE(messages().isEmpty()) << messages().toStdString();
}

TEST_F(Search, WithoutMatchesANewMaterialCanBeMadeAndComesBackToTheLine)
{
    TKTOrder *w = newOrderWithALine();
    ASSERT_TRUE(w);
    QLineEdit *name = editCell(*w, 0, "col_material_name");
    ASSERT_TRUE(name);
    // A name with no match shows the no-result panel instead of the pop-up, with a label and a
    // button to make a new material.
    typeText(name, QStringLiteral("铜垫圈"));
    ASSERT_TRUE(noResult(*w) && noResult(*w)->isVisible());
    EXPECT_FALSE(popup(*w)->isVisible());
    EXPECT_EQ(w->findChild<QLabel *>(QStringLiteral("Grid_Search_New_Label"))->text(), QStringLiteral("没有符合的搜索结果"));
    auto *create = w->findChild<QPushButton *>(QStringLiteral("Grid_Search_new_Button"));
    ASSERT_TRUE(create && create->isVisible());
    EXPECT_EQ(create->text(), QStringLiteral("新建物料资料"));
    // Return in the editor moves the focus to the button. Space then presses it, which opens a
    // child window of order type 101 and hides the panel.
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_TRUE(create->hasFocus()) << "Enter goes to the new button";

    QTest::keyClick(create, Qt::Key_Space);
    QPointer<TKTOrder> material = w->fChild_form;
    ASSERT_TRUE(material) << messages().toStdString();
    ASSERT_EQ(material->model().iOrder_type_number, 101);
    EXPECT_FALSE(noResult(*w)->isVisible());

    // The new material, typed into its window and saved.
    auto typeIntoRow = [&](const char *rowName, const QString &value) {
        // Finds the named row of the material window's vertical grid, focuses it and starts
        // editing. It then types into whichever line edit got the focus and commits with Return;
        // an ASSERT that fails here leaves only the lambda.
        auto *row = qobject_cast<kt::widgets::VerticalGridRow *>(material->aCom[size_t(material->findComByName(QLatin1String(rowName)))].com);
        ASSERT_TRUE(row) << rowName;
        auto *grid = qobject_cast<kt::widgets::VerticalGrid *>(row->parent());
        ASSERT_TRUE(grid);
        grid->focusRow(row);
        grid->editFocusedRow();
        auto *line = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        ASSERT_TRUE(line) << rowName;
        typeText(line, value);
        QTest::keyClick(line, Qt::Key_Return);
    };
    typeIntoRow("row_material_id", QStringLiteral("M100"));
    typeIntoRow("row_material_name", QStringLiteral("铜垫圈 M8"));
    // Saving writes the material to dd_material_master and carries it back to the order line that
    // started the search.
    ASSERT_TRUE(clickToolButton(*material, "btn_save"));
    EXPECT_EQ(rows(QStringLiteral("select material_name from dd_material_master where material_id='M100'")),
              QStringList{QStringLiteral("铜垫圈 M8")})
        << messages().toStdString();

    TClientDataSet &items = lines(*w);
    EXPECT_EQ(text(items, "material_id"), QStringLiteral("M100"));
    EXPECT_EQ(text(items, "material_name"), QStringLiteral("铜垫圈 M8"));
    // The new material gets a fresh number above 6.
    EXPECT_GT(items.fieldByName(QStringLiteral("material_number"))->asInteger(), 6);
}

TEST_F(Search, TheVendorEditorFindsItsVendor)
{
    TKTOrder *w = openNew(201);
    ASSERT_TRUE(w);
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    // The vendor editor is reached through the window's component list by name; text goes into its
    // inner line edit after a click gives it the focus.
    auto *vendor = qobject_cast<kt::widgets::DBEditor *>(w->aCom[size_t(w->findComByName(QStringLiteral("edt_vendor")))].com);
    ASSERT_TRUE(vendor);
    auto *line = vendor->findChild<QLineEdit *>();
    ASSERT_TRUE(line);
    QTest::mouseClick(line, Qt::LeftButton);
    typeText(line, QStringLiteral("光明"));
    ASSERT_TRUE(popup(*w)->isVisible());
    // Return in the editor picks the first match: vendor 2, whose name fills both the head field
    // and the editor.
    QTest::keyClick(line, Qt::Key_Return);
    TClientDataSet &head = table(*w, "head");
    EXPECT_EQ(head.fieldByName(QStringLiteral("vendor_number"))->asInteger(), 2);
    EXPECT_EQ(text(head, "vendor_name"), QStringLiteral("光明电器"));
    EXPECT_EQ(line->text(), QStringLiteral("光明电器"));
}

TEST_F(Search, AnEditRunsTheColumnsFormulaOnceAndNothingWhileReactionsAreOff)
{
    // The quantity's formula leaves a mark in the order's remark each time it runs.
    ASSERT_TRUE(dm.kt_component.locate(QStringLiteral("order_type_number;component_name"), QVariantList{201, QStringLiteral("col_order_quantity")}));
    set(dm.kt_component, {{QStringLiteral("variable_formula"), QStringLiteral("XSetValue('head', 'remark', XFieldAsString('head', 'remark') + 'x'); result := 1;")}});
    // The component row for col_order_quantity of order type 201 was given the formula before this
    // window is opened.
    TKTOrder *w = newOrderWithALine();
    ASSERT_TRUE(w);
    TClientDataSet &head = table(*w, "head");
    // This is the remark as the new order starts it, so each run of the formula shows as one added
    // x.
    const QString remark = text(head, "remark");

    QLineEdit *quantity = editCell(*w, 0, "col_order_quantity");
    ASSERT_TRUE(quantity);
    typeText(quantity, QStringLiteral("3"));
    QTest::keyClick(quantity, Qt::Key_Return);
    // One edit adds exactly one x: the formula ran once, not once per change.
    EXPECT_EQ(text(head, "remark"), remark + QStringLiteral("x"));

    {
        // GatePause holds the model's reactions for its scope. The edit still reaches the field as
        // 4, and after the scope ends the remark still has one x, so the paused formula is not run
        // later.
        kt::model::DocumentModel::GatePause off(w->model());
        quantity = editCell(*w, 0, "col_order_quantity");
        ASSERT_TRUE(quantity);
        quantity->selectAll();
        typeText(quantity, QStringLiteral("4"));
        QTest::keyClick(quantity, Qt::Key_Return);
    }
    EXPECT_EQ(lines(*w).fieldByName(QStringLiteral("order_quantity"))->asFloat(), 4.0);
    EXPECT_EQ(text(head, "remark"), remark + QStringLiteral("x")) << "no formula while reactions are off";
}

TEST(SearchPopupPlace, UnderTheEditorInsideTheAreaAndColumnsWidenedWithinSixHundredPixels)
{
    // The area is 800×600 and the pop-up 300×200. Below means the editor's top plus its height
    // plus 2: 100+22+2 = 124. At x 650 the pop-up would end at 950, so it moves to 800−300 = 500.
    // At y 450, placing it below would end at 674, past 600, so it goes above: 450−200−2 = 248. At
    // y 300 it ends at 524 and fits.
    const QSize area(800, 600), size(300, 200);
    const struct {
        QRect editor;
        QPoint expected;
    } places[] = {
        {QRect(100, 100, 120, 22), QPoint(100, 124)}, // below, two pixels apart
        {QRect(650, 100, 120, 22), QPoint(500, 124)}, // moved left to stay inside
        {QRect(100, 450, 120, 22), QPoint(100, 248)}, // above: no room below
        {QRect(100, 300, 120, 22), QPoint(100, 324)}, // fits below
    };
    for (const auto &p : places)
        EXPECT_EQ(searchPopupGeometry(p.editor, size, area).topLeft(), p.expected) << p.editor.y();
    // Each column takes the wider of its two widths while the total stays within 600. In the first
    // call 300+100+200 = 600 fits. In the second the start sum is 550, so the first column only
    // gets the 50 left (250 to 300) and the third stays at 100.
    EXPECT_EQ(searchColumnWidths({100, 100, 100}, {300, 0, 200}), (std::vector<int>{300, 100, 200}));
    EXPECT_EQ(searchColumnWidths({250, 200, 100}, {400, 0, 300}), (std::vector<int>{300, 200, 100})) << "600 pixels at most";
}

TEST(SearchPopupDrag, EdgesResizeAndTheRestMoves)
{
    const QSize size(300, 200);
    const struct {
        QPoint at;
        PopupDrag drag;
    } zones[] = {
        {QPoint(290, 100), PopupDrag::RightEdge},   {QPoint(150, 190), PopupDrag::BottomEdge}, {QPoint(5, 195), PopupDrag::BottomLeft},
        {QPoint(295, 195), PopupDrag::BottomRight}, {QPoint(150, 100), PopupDrag::Move},       {QPoint(2, 100), PopupDrag::None},
    };
    // Points near the right edge, the bottom edge and both bottom corners resize, the middle
    // moves, and a point 2 pixels from the left edge with no bottom does nothing.
    for (const auto &z : zones)
        EXPECT_EQ(popupDragAt(z.at, size), z.drag) << z.at.x() << "," << z.at.y();
    const QRect start(100, 100, 300, 200);
    EXPECT_EQ(draggedPopup(PopupDrag::Move, start, QPoint(10, -5)), QRect(110, 95, 300, 200));
    EXPECT_EQ(draggedPopup(PopupDrag::BottomRight, start, QPoint(40, 30)), QRect(100, 100, 340, 230));
    // Dragging the bottom-left corner moves the left edge: x goes from 100 to 80, the width from
    // 300 to 320, and the bottom grows by 10.
    EXPECT_EQ(draggedPopup(PopupDrag::BottomLeft, start, QPoint(-20, 10)), QRect(80, 100, 320, 210));
    // Dragging the right edge 500 to the left stops at a width of 60.
    EXPECT_EQ(draggedPopup(PopupDrag::RightEdge, start, QPoint(-500, 0)).width(), 60) << "never shrinks away";
}

TEST_F(Search, ThePopUpIsDraggedByItsCornerAndStillPicksAClickedRow)
{
    TKTOrder *w = newOrderWithALine();
    ASSERT_TRUE(w);
    QLineEdit *code = editCell(*w, 0, "col_material_id");
    ASSERT_TRUE(code);
    typeText(code, QStringLiteral("螺"));
    kt::widgets::Grid *grid = popup(*w);
    ASSERT_TRUE(grid && grid->isVisible());
    QWidget *rows = grid->view()->viewport();
    const QRect before = grid->geometry();

    // The lower right corner, dragged 60 to the right and 40 down.
    const QPoint corner = rows->mapFrom(grid, QPoint(before.width() - 4, before.height() - 4));
    QTest::mousePress(rows, Qt::LeftButton, {}, corner);
    QTest::mouseMove(rows, corner + QPoint(30, 20));
    QTest::mouseMove(rows, corner + QPoint(60, 40));
    QTest::mouseRelease(rows, Qt::LeftButton, {}, corner + QPoint(60, 40));
    // The top-left corner stays put and the size grows by the drag, 60 by 40.
    EXPECT_EQ(grid->geometry(), QRect(before.topLeft(), before.size() + QSize(60, 40)));
    auto *close = w->findChild<QToolButton *>(QStringLiteral("Grid_Search_Close_Button"));
    ASSERT_TRUE(close);
    EXPECT_EQ(close->geometry().topRight(), QPoint(grid->geometry().right() - 2, grid->geometry().top())) << "the close button goes along";

    // A click on the second match, then Enter, picks it.
    const QRect second = grid->view()->visualRect(grid->model()->indexOfDataRow(1, 0));
    // A click on the second match selects it and Return picks it: material 5, as in the keyboard
    // tests.
    QTest::mouseClick(rows, Qt::LeftButton, {}, second.center());
    QTest::keyClick(grid->view(), Qt::Key_Return);
    EXPECT_EQ(lines(*w).fieldByName(QStringLiteral("material_number"))->asInteger(), 5);
}

TEST_F(Search, WithDirectSavingATypedNameWithoutMatchesWaitsAsANewMaterial)
{
    // Direct saving is switched on in the setup and the main data is re-read from dm; the name
    // column's component row is then marked f_search_and_edit.
    sql(QStringLiteral("update ss_setup set f_direct_save_material=1"));
    main->initMain(dm);
    ASSERT_TRUE(dm.kt_component.locate(QStringLiteral("order_type_number;component_name"), QVariantList{201, QStringLiteral("col_material_name")}));
    set(dm.kt_component, {{QStringLiteral("f_search_and_edit"), 1}});
    TKTOrder *w = newOrderWithALine();
    ASSERT_TRUE(w);
    const int component = w->findComByName(QStringLiteral("col_material_name"));
    QLineEdit *name = editCell(*w, 0, "col_material_name");
    ASSERT_TRUE(name);

    typeText(name, QStringLiteral("铜垫圈 M6"));
    EXPECT_FALSE(noResult(*w) && noResult(*w)->isVisible()) << "the name is the new material's, nothing to offer";
    // Lists the pending new-material entries with a positive table number as table, field, item
    // number and component numbers.
    const auto pending = [&] {
        QStringList entries;
        for (const kt::model::TKTSaveDDNew &e : w->model().aSave_DD_New)
            if (e.table_number > 0)
                entries << QStringLiteral("%1 %2 %3 %4").arg(e.table_number).arg(e.field_name).arg(e.item_number).arg(e.component_numbers);
        return entries;
    };
    const int item = lines(*w).fieldByName(QStringLiteral("item_number"))->asInteger();
    // One entry waits: table 2's material_number on this line's item, for the name column's
    // component.
    EXPECT_EQ(pending(), QStringList{QStringLiteral("2 material_number %1 [%2]").arg(item).arg(component)});

    name->selectAll();
    // Emptying the name removes the pending entry.
    QTest::keyClick(name, Qt::Key_Backspace);
    EXPECT_TRUE(pending().isEmpty()) << "an emptied name takes the new material back";
}

TEST_F(Search, TheSearchFilterFormulaNarrowsEachSearchOnceAndEmptyTextColumnsStayOut)
{
    // The filter formula adds a condition on material_number to the search SQL through its
    // [search_condition] placeholder.
    sql(QStringLiteral("update fm_order_table set search_filter_formula = "
                       "'XSetSqlCondition(''[search_condition]'', '' and a.material_number < 6''); result := 1;' "
                       "where order_type_number = 401"));
    TKTOrder *w = newOrderWithALine();
    ASSERT_TRUE(w);
    QLineEdit *name = editCell(*w, 0, "col_material_name");
    ASSERT_TRUE(name);
    const auto lastSearch = [&] {
        const QStringList searches = backend->queries.filter(QStringLiteral("ktorder_search_px"));
        return searches.isEmpty() ? QString() : searches.last();
    };
    typeText(name, QStringLiteral("螺"));
    // The condition is counted in the last search query, whatever that count is, so the next
    // search can be compared against it.
    const int conditions = int(lastSearch().count(QStringLiteral("a.material_number < 6")));
    EXPECT_GT(conditions, 0);
    typeText(name, QStringLiteral("母"));
    // A second character runs a new search with the same count, so each search starts from the
    // plain text and adds the condition once.
    EXPECT_EQ(int(lastSearch().count(QStringLiteral("a.material_number < 6"))), conditions) << "the condition does not pile up";
    EXPECT_EQ(shownNames(*w), QStringList{QStringLiteral("六角螺母 M8")});

    name->selectAll();
    typeText(name, QStringLiteral("纸箱"));
    // 纸箱 has one match with no specification, so the material_1 column is hidden while unit_name
    // stays visible.
    ASSERT_EQ(shownNames(*w), QStringList{QStringLiteral("纸箱 60×40")});
    kt::widgets::Grid *grid = popup(*w);
    EXPECT_FALSE(grid->columnByField(QStringLiteral("material_1"))->isVisible()) << "no specification to show";
    EXPECT_TRUE(grid->columnByField(QStringLiteral("unit_name"))->isVisible());
}
