#pragma once

// Working a document window as a person does: toolbar buttons clicked with
// the mouse, cells opened and typed into, materials and partners picked from
// the search pop-up, rows of its lists read back. Shared by the window tests
// and by the whole-day test that drives the client program.

#include "client/document/ktorder.h"
#include "platform/widgets/celldelegate.h"
#include "platform/widgets/dbeditor.h"
#include "platform/widgets/grid.h"
#include "platform/widgets/tests/fixtures.h"
#include "platform/widgets/valueeditor.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <functional>
#include <gtest/gtest.h>

namespace kt::document::testing {

// The working dataset of a window's table, by the name formulas use.
inline dataset::TClientDataSet &documentTable(TKTOrder &w, const char *name)
{
    const int t = w.model().findTableByName(QLatin1String(name));
    EXPECT_GT(t, 0) << name;
    return *w.model().aCds_Table[size_t(std::max(t, 0))];
}

// A column of a dataset's current row.
inline QString fieldText(dataset::TClientDataSet &ds, const char *field) { return ds.fieldByName(QLatin1String(field))->asString(); }

// A window's component by name, and the grid of that name; nullptr when it has none.
inline QObject *com(TKTOrder &w, const char *name)
{
    const int number = w.findComByName(QLatin1String(name));
    return number > 0 ? w.aCom[size_t(number)].com : nullptr;
}
inline widgets::Grid *grid(TKTOrder &w, const char *name) { return qobject_cast<widgets::Grid *>(com(w, name)); }

// The rows of a window's list (or of another of its tables), one "a|b|c"
// text of the given fields per row.
inline QStringList listRows(TKTOrder &w, std::initializer_list<const char *> fields, const char *tableName = "list")
{
    dataset::TClientDataSet &list = documentTable(w, tableName);
    QStringList out;
    for (list.first(); !list.eof(); list.next()) {
        QStringList values;
        for (const char *field : fields)
            values << list.fieldByName(QLatin1String(field))->asString();
        out << values.join(QLatin1Char('|'));
    }
    return out;
}

// Clicks a toolbar button of a window with the mouse, as the user does;
// false when the window has no such button on a toolbar.
inline bool clickToolButton(TKTOrder &w, const char *name)
{
    const int number = w.findComByName(QLatin1String(name));
    auto *action = number > 0 ? qobject_cast<QAction *>(w.aCom[size_t(number)].com) : nullptr;
    if (!action)
        return false;
    for (QObject *owner : action->associatedObjects())
        if (auto *bar = qobject_cast<QToolBar *>(owner); bar && bar->widgetForAction(action)) {
            QTest::mouseClick(bar->widgetForAction(action), Qt::LeftButton);
            return true;
        }
    return false;
}

// Types text the way an input method delivers it: key events carrying text.
inline void typeText(QWidget *widget, const QString &text) { widgets::testing::typeText(widget, text); }

// Opens a grid cell's editor as a user does: a click on the cell when
// another is current, then F2 (a click on the current cell would open it
// only after the double-click interval). The editor's line, or nullptr.
inline QLineEdit *editCell(widgets::Grid *grid, int row, const char *column)
{
    widgets::ViewColumn *c = grid ? grid->columnByName(QLatin1String(column)) : nullptr;
    EXPECT_TRUE(c) << column;
    if (!c)
        return nullptr;
    const QModelIndex index = grid->model()->indexOfDataRow(row, grid->columnIndex(c));
    if (grid->view()->currentIndex() != index)
        QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {}, grid->view()->visualRect(index).center());
    widgets::ValueEditor *editor = grid->delegate()->activeEditor();
    if (!editor || !editor->isVisible() || grid->delegate()->activeIndex() != index) {
        QTest::keyClick(grid->view()->viewport(), Qt::Key_F2);
        editor = grid->delegate()->activeEditor();
    }
    return editor && editor->isVisible() ? editor->findChild<QLineEdit *>() : nullptr;
}

// Types a value into a line's cell of the line grid and leaves it with Enter.
inline void typeIntoCell(TKTOrder &w, int row, const char *column, const QString &value)
{
    QLineEdit *cell = editCell(grid(w, "grid_items"), row, column);
    ASSERT_TRUE(cell) << column;
    cell->selectAll();
    typeText(cell, value);
    QTest::keyClick(cell, Qt::Key_Return);
}

// A new line: the material picked by its code from the search pop-up,
// then the quantity and, where given, the price.
inline void enterLine(TKTOrder &w, int row, const QString &code, const QString &quantity, const QString &price)
{
    ASSERT_TRUE(clickToolButton(w, "btn_append_row"));
    QLineEdit *material = editCell(grid(w, "grid_items"), row, "col_material_id");
    ASSERT_TRUE(material);
    typeText(material, code);
    auto *popup = w.findChild<widgets::Grid *>(QStringLiteral("Grid_Search"));
    ASSERT_TRUE(popup && popup->isVisible()) << "no search pop-up for " << code.toStdString();
    QTest::keyClick(material, Qt::Key_Down);
    QTest::keyClick(popup->view(), Qt::Key_Return);
    typeIntoCell(w, row, "col_order_quantity", quantity);
    if (!price.isEmpty())
        typeIntoCell(w, row, "col_unit_price", price);
}

// Picks a vendor (or what another editor of the head searches) by typing and Enter.
inline void pickVendor(TKTOrder &w, const QString &typed, const char *editor = "edt_vendor")
{
    auto *vendor = qobject_cast<kt::widgets::DBEditor *>(com(w, editor));
    ASSERT_TRUE(vendor) << editor;
    auto *line = vendor->findChild<QLineEdit *>();
    QTest::mouseClick(line, Qt::LeftButton);
    line->selectAll();
    typeText(line, typed);
    QTest::keyClick(line, Qt::Key_Return);
}

// Types another tax rate into the order's head, as the user does.
inline void typeTaxRate(TKTOrder &w, const QString &rate)
{
    auto *taxRate = w.findChild<QWidget *>(QStringLiteral("edt_tax_rate"));
    auto *line = taxRate ? taxRate->findChild<QLineEdit *>() : nullptr;
    ASSERT_TRUE(line);
    line->setFocus();
    QTest::keyClick(line, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(line, rate);
    QTest::keyClick(line, Qt::Key_Return);
}

// The open quantity an order list shows for an order, read again with 刷新.
inline QString openInList(TKTOrder &list, const QString &orderId)
{
    EXPECT_TRUE(clickToolButton(list, "btn_reload"));
    dataset::TClientDataSet &rows = documentTable(list, "list");
    if (!rows.locate(QStringLiteral("order_id"), orderId))
        return QStringLiteral("not listed");
    return fieldText(rows, "open_quantity");
}

// Double-clicks a data row of a grid.
inline void doubleClickRow(widgets::Grid *grid, int row)
{
    const QModelIndex index = grid->model()->indexOfDataRow(row, 0);
    QTest::mouseDClick(grid->view()->viewport(), Qt::LeftButton, {}, grid->view()->visualRect(index).center());
}

// Answers every modal document window that comes up, as the user would.
class ModalAnswerer {
public:
    ModalAnswerer() = default;
    ModalAnswerer(const ModalAnswerer &) = delete;
    ModalAnswerer &operator=(const ModalAnswerer &) = delete;
    ~ModalAnswerer() { delete m_watch; } // its owner may outlive it

    void onEach(QObject *owner, std::function<void(TKTOrder &)> handler)
    {
        m_handler = std::move(handler);
        m_last = nullptr;
        if (m_watch)
            return;
        m_watch = new QTimer(owner);
        m_watch->setInterval(5);
        QObject::connect(m_watch, &QTimer::timeout, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal || modal == m_last)
                return;
            if (auto *w = modal->findChild<TKTOrder *>(); w && w->isVisible()) {
                m_last = modal;
                m_handler(*w);
            }
        });
        m_watch->start();
    }

private:
    std::function<void(TKTOrder &)> m_handler;
    QPointer<QTimer> m_watch;
    QPointer<QWidget> m_last;
};

} // namespace kt::document::testing
