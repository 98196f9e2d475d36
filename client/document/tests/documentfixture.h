#pragma once

// A signed-in client with its main window over a database that holds the
// shipped document types (materials 101, customers 102, purchase order 201,
// its query 301, one demo order). Every load query the window runs is kept.

#include "client/model/tests/modelfixture.h"

#include "client/document/ktorder.h"
#include "client/shell/mainwindow.h"
#include "platform/widgets/celldelegate.h"
#include "platform/widgets/dbeditor.h"
#include "platform/widgets/grid.h"
#include "platform/widgets/tests/fixtures.h"
#include "platform/widgets/valueeditor.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>

namespace kt::document::testing {

using model::testing::RecordingBackend;

class DocumentFixture : public model::testing::SignedInFixture {
protected:
    // The main window loads the session's data, as the program does.
    void loadSession() override
    {
        main = std::make_unique<shell::TMainFrmOne>();
        main->initMain(dm);
    }

    void TearDown() override
    {
        main.reset();
        SignedInFixture::TearDown();
    }

    static dataset::TClientDataSet &table(TKTOrder &w, const char *name) { return SignedInFixture::table(w.model(), name); }

    // A column of a dataset's current row.
    static QString text(dataset::TClientDataSet &ds, const char *field) { return ds.fieldByName(QLatin1String(field))->asString(); }
    static int number(dataset::TClientDataSet &ds, const char *field) { return ds.fieldByName(QLatin1String(field))->asInteger(); }

    // The main window shown and active, for tests that click and type into it.
    void activateMain()
    {
        main->show();
        main->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    }

    // A window's component by name, and the grid of that name; nullptr when it has none.
    static QObject *com(TKTOrder &w, const char *name)
    {
        const int number = w.findComByName(QLatin1String(name));
        return number > 0 ? w.aCom[size_t(number)].com : nullptr;
    }
    static widgets::Grid *grid(TKTOrder &w, const char *name) { return qobject_cast<widgets::Grid *>(com(w, name)); }

    // The rows of a window's list (or of another of its tables), one "a|b|c"
    // text of the given fields per row.
    static QStringList listRows(TKTOrder &w, std::initializer_list<const char *> fields, const char *tableName = "list")
    {
        dataset::TClientDataSet &list = table(w, tableName);
        QStringList out;
        for (list.first(); !list.eof(); list.next()) {
            QStringList values;
            for (const char *field : fields)
                values << list.fieldByName(QLatin1String(field))->asString();
            out << values.join(QLatin1Char('|'));
        }
        return out;
    }

    // A window opened the way the openers do: created, filled, hosted in a tab.
    TKTOrder *openNew(int type) { return open([type](TKTOrder &w) { return w.initAppendDoc(type); }); }
    TKTOrder *openExisting(int type, int number) { return open([=](TKTOrder &w) { return w.initModifyDoc(type, number); }); }
    TKTOrder *openQuery(int type) { return open([type](TKTOrder &w) { return w.initQuery(type); }); }

    TKTOrder *open(const std::function<int(TKTOrder &)> &entry)
    {
        auto *w = new TKTOrder(main.get());
        w->initFormShowMdi(true);
        if (entry(*w) < 0) {
            w->closeFailed();
            return nullptr;
        }
        windows << w;
        return w;
    }

    // Clicks a toolbar button of a window with the mouse, as the user does;
    // false when the window has no such button on a toolbar.
    static bool clickToolButton(TKTOrder &w, const char *name)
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

    // The window of the current tab.
    TKTOrder *current() const
    {
        return qobject_cast<TKTOrder *>(main->hostedWindow(main->pageTag(main->mainPage()->currentIndex())));
    }

    // Runs the action of a window's component by name, as its button does.
    static int click(TKTOrder &w, const char *name)
    {
        const int number = w.findComByName(QLatin1String(name));
        EXPECT_GT(number, 0) << name;
        return w.model().locateComponent(number) ? w.variable_action(number) : -1;
    }

    // Types text the way an input method delivers it: key events carrying text.
    static void typeText(QWidget *widget, const QString &text) { widgets::testing::typeText(widget, text); }

    // Opens a grid cell's editor as a user does: a click on the cell when
    // another is current, then F2 (a click on the current cell would open it
    // only after the double-click interval). The editor's line, or nullptr.
    static QLineEdit *editCell(widgets::Grid *grid, int row, const char *column)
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
    static void typeIntoCell(TKTOrder &w, int row, const char *column, const QString &value)
    {
        QLineEdit *cell = editCell(grid(w, "grid_items"), row, column);
        ASSERT_TRUE(cell) << column;
        cell->selectAll();
        typeText(cell, value);
        QTest::keyClick(cell, Qt::Key_Return);
    }

    // A new line: the material picked by its code from the search pop-up,
    // then the quantity and, where given, the price.
    void enterLine(TKTOrder &w, int row, const QString &code, const QString &quantity, const QString &price)
    {
        ASSERT_TRUE(clickToolButton(w, "btn_append_row"));
        QLineEdit *material = editCell(grid(w, "grid_items"), row, "col_material_id");
        ASSERT_TRUE(material);
        typeText(material, code);
        auto *popup = w.findChild<widgets::Grid *>(QStringLiteral("Grid_Search"));
        ASSERT_TRUE(popup && popup->isVisible()) << messages().toStdString();
        QTest::keyClick(material, Qt::Key_Down);
        QTest::keyClick(popup->view(), Qt::Key_Return);
        typeIntoCell(w, row, "col_order_quantity", quantity);
        if (!price.isEmpty())
            typeIntoCell(w, row, "col_unit_price", price);
    }

    // Picks a vendor (or what another editor of the head searches) by typing and Enter.
    static void pickVendor(TKTOrder &w, const QString &typed, const char *editor = "edt_vendor")
    {
        auto *vendor = qobject_cast<kt::widgets::DBEditor *>(com(w, editor));
        ASSERT_TRUE(vendor);
        auto *line = vendor->findChild<QLineEdit *>();
        QTest::mouseClick(line, Qt::LeftButton);
        line->selectAll();
        typeText(line, typed);
        QTest::keyClick(line, Qt::Key_Return);
    }

    // Saves with the toolbar; the window shows a stored document afterwards.
    void save(TKTOrder &w)
    {
        presenter.messages.clear();
        ASSERT_TRUE(clickToolButton(w, "btn_save"));
        EXPECT_TRUE(presenter.messages.isEmpty()) << messages().toStdString();
        EXPECT_EQ(w.model().iDocStat, 2);
    }

    // Both verification levels of the order, one 审核 each: verified only after the second.
    void verifyFully(TKTOrder &w)
    {
        const QString number = text(table(w, "head"), "order_number");
        const QString sql = QStringLiteral("select verify_class_number, f_verify from im_order_head where order_number=") + number;
        ASSERT_TRUE(clickToolButton(w, "btn_verify"));
        EXPECT_EQ(rows(sql), QStringList{QStringLiteral("1|null")}) << messages().toStdString();
        ASSERT_TRUE(clickToolButton(w, "btn_verify"));
        EXPECT_EQ(rows(sql), QStringList{QStringLiteral("2|1")}) << messages().toStdString();
    }

    // Double-clicks a data row of a grid.
    static void doubleClickRow(widgets::Grid *grid, int row)
    {
        const QModelIndex index = grid->model()->indexOfDataRow(row, 0);
        QTest::mouseDClick(grid->view()->viewport(), Qt::LeftButton, {}, grid->view()->visualRect(index).center());
    }

    // Answers every modal document window that comes up, as the user would.
    void onEachModal(std::function<void(TKTOrder &)> handler)
    {
        modalHandler = std::move(handler);
        lastModal = nullptr;
        if (modalWatch)
            return;
        modalWatch = new QTimer(main.get());
        modalWatch->setInterval(5);
        QObject::connect(modalWatch, &QTimer::timeout, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal || modal == lastModal)
                return;
            if (auto *w = modal->findChild<TKTOrder *>(); w && w->isVisible()) {
                lastModal = modal;
                modalHandler(*w);
            }
        });
        modalWatch->start();
    }

    std::function<void(TKTOrder &)> modalHandler;
    QTimer *modalWatch = nullptr;
    QPointer<QWidget> lastModal;

    std::unique_ptr<shell::TMainFrmOne> main;
    QList<QPointer<TKTOrder>> windows;
};

} // namespace kt::document::testing
