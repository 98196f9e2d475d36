#pragma once

// A signed-in client with its main window over a database that holds the
// shipped document types (materials 101, customers 102, purchase order 201,
// its query 301, one demo order). Every load query the window runs is kept.

#include "client/model/tests/modelfixture.h"

#include "client/document/ktorder.h"
#include "client/shell/mainwindow.h"

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QToolBar>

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

    // A window opened the way the openers do: created, filled, hosted in a tab.
    TKTOrder *openNew(int type) { return open([type](TKTOrder &w) { return w.initAppendDoc(type); }); }
    TKTOrder *openExisting(int type, int number) { return open([=](TKTOrder &w) { return w.initModifyDoc(type, number); }); }
    TKTOrder *openQuery(int type) { return open([type](TKTOrder &w) { return w.initQuery(type); }); }

    TKTOrder *open(const std::function<int(TKTOrder &)> &entry)
    {
        auto *w = new TKTOrder(main.get());
        if (entry(*w) < 0) {
            delete w;
            return nullptr;
        }
        w->initFormShowMdi(true);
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
