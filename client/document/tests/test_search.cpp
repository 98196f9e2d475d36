// Searching in the purchase order as a user does: typing into the material
// cells and the vendor editor, the pop-up of matches, picking with the
// keyboard, escaping, emptying, and the panel of a search without matches.

#include "documentfixture.h"

#include "client/document/searchpopup.h"
#include "platform/widgets/dbeditor.h"
#include "platform/widgets/datasetrows.h"
#include "platform/widgets/grid.h"
#include "platform/widgets/panel.h"
#include "platform/widgets/valueeditor.h"

#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>

using namespace kt::document;
using namespace kt::document::testing;
using kt::dataset::TClientDataSet;

namespace {

// Types text the way an input method delivers it: key events carrying text.
void typeText(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

class Search : public DocumentFixture {
protected:
    static kt::widgets::Grid *linesGrid(TKTOrder &w) { return qobject_cast<kt::widgets::Grid *>(w.aCom[14].com); }
    static TClientDataSet &lines(TKTOrder &w) { return table(w, "item"); }

    // Opens a cell's editor as a user does: a click on the cell when the
    // focus is elsewhere, then F2. (A click on the current cell would open it
    // only after the double-click interval.)
    static QLineEdit *editCell(TKTOrder &w, int row, const char *column)
    {
        kt::widgets::Grid *grid = linesGrid(w);
        kt::widgets::ViewColumn *c = grid->columnByName(QLatin1String(column));
        const QModelIndex index = grid->model()->indexOfDataRow(row, grid->columnIndex(c));
        if (grid->view()->currentIndex() != index)
            QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {}, grid->view()->visualRect(index).center());
        kt::widgets::ValueEditor *editor = grid->delegate()->activeEditor();
        if (!editor || !editor->isVisible() || grid->delegate()->activeIndex() != index) {
            QTest::keyClick(grid->view()->viewport(), Qt::Key_F2);
            editor = grid->delegate()->activeEditor();
        }
        return editor && editor->isVisible() ? editor->findChild<QLineEdit *>() : nullptr;
    }

    static kt::widgets::Grid *popup(TKTOrder &w) { return w.findChild<kt::widgets::Grid *>(QStringLiteral("Grid_Search")); }
    static QFrame *noResult(TKTOrder &w) { return w.findChild<QFrame *>(QStringLiteral("Panel_Search_None")); }
    static QStringList shownNames(TKTOrder &w)
    {
        QStringList names;
        kt::widgets::Grid *grid = popup(w);
        for (int row = 0; grid && row < grid->rows()->rowCount(); ++row)
            names << grid->displayText(row, grid->columnByField(QStringLiteral("material_name")));
        return names;
    }
};

} // namespace

TEST_F(Search, ANewOrderLineFindsItsMaterialByKeyboardAndTheAmountFollows)
{
    TKTOrder *w = openNew(201);
    ASSERT_TRUE(w) << messages().toStdString();
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    ASSERT_TRUE(clickToolButton(*w, "btn_append_row"));

    QLineEdit *code = editCell(*w, 0, "col_material_id");
    ASSERT_TRUE(code) << "the material code cell opens for typing";
    typeText(code, QStringLiteral("螺"));
    ASSERT_TRUE(popup(*w) && popup(*w)->isVisible()) << messages().toStdString();
    EXPECT_EQ(shownNames(*w), (QStringList{QStringLiteral("六角螺栓 M8"), QStringLiteral("六角螺母 M8"), QStringLiteral("自攻螺钉")}))
        << "names holding the typed text, in code order";
    const QRect cell = linesGrid(*w)->cellRect(0, linesGrid(*w)->columnByName(QStringLiteral("col_material_id")));
    EXPECT_GE(popup(*w)->y(), linesGrid(*w)->mapTo(w->main_panel, cell.bottomLeft()).y()) << "the pop-up opens under the cell";

    // Down into the matches, down to the second, Enter picks it.
    QTest::keyClick(code, Qt::Key_Down);
    ASSERT_TRUE(popup(*w)->view()->hasFocus() || QApplication::focusWidget() == popup(*w)->view());
    QTest::keyClick(popup(*w)->view(), Qt::Key_Down);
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
    QTest::keyClick(quantity, Qt::Key_Return);
    QLineEdit *price = editCell(*w, 0, "col_unit_price");
    ASSERT_TRUE(price);
    price->selectAll();
    typeText(price, QStringLiteral("0.5"));
    QTest::keyClick(price, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(items.fieldByName(QStringLiteral("total_value_er"))->asFloat(), 6.0) << messages().toStdString();
    kt::widgets::Grid *grid = linesGrid(*w);
    EXPECT_EQ(grid->footerText(grid->columnByName(QStringLiteral("col_total_value_er"))), QStringLiteral("6.00"));
    EXPECT_EQ(grid->footerText(grid->columnByName(QStringLiteral("col_order_quantity"))), QStringLiteral("12.00"));
}

