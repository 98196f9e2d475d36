#pragma once

// A signed-in client with its main window over a database that holds the
// shipped document types (materials 101, customers 102, purchase order 201,
// its query 301, one demo order). Every load query the window runs is kept.

#include "client/model/tests/modelfixture.h"
#include "windowdriving.h"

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

    static dataset::TClientDataSet &table(TKTOrder &w, const char *name) { return documentTable(w, name); }

    // A column of a dataset's current row.
    static QString text(dataset::TClientDataSet &ds, const char *field) { return fieldText(ds, field); }
    static int number(dataset::TClientDataSet &ds, const char *field) { return ds.fieldByName(QLatin1String(field))->asInteger(); }

    // The main window shown and active, for tests that click and type into it.
    void activateMain()
    {
        main->show();
        main->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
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

    // Answers every modal document window that comes up, as the user would.
    void onEachModal(std::function<void(TKTOrder &)> handler) { modals.onEach(main.get(), std::move(handler)); }

    ModalAnswerer modals;
    std::unique_ptr<shell::TMainFrmOne> main;
    QList<QPointer<TKTOrder>> windows;
};

} // namespace kt::document::testing
