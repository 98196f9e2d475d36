#pragma once

// The menu page of a signed-in administrator over a database with the
// shipped menu. The window openers only record what they were asked to open.

#include "shellfixture.h"

#include "client/sessiondata/ktdm.h"
#include "client/shell/mainlist.h"
#include "client/shell/mainwindow.h"
#include "client/shell/menuwidgets.h"
#include "client/shell/signin.h"
#include "client/shell/windowopeners.h"

#include <QCoreApplication>
#include <QTest>
#include <memory>

namespace kt::shell::testing {

struct OpenedWindow {
    QString kind; // the window kind, or "message" / "floating"
    int type = 0;
    int number = 0; // the document or the talking employee

    bool operator==(const OpenedWindow &) const = default;
    friend std::ostream &operator<<(std::ostream &os, const OpenedWindow &w)
    {
        return os << w.kind.toStdString() << ' ' << w.type << ' ' << w.number;
    }
};

class MenuPageFixture : public ClientFixture {
protected:
    schema::StarterContent starterContent() const override { return schema::StarterContent::WithDocuments; }

    void SetUp() override
    {
        ClientFixture::SetUp();
        SignInContext context;
        context.connectionIni = dir.filePath(QStringLiteral("connection.ini"));
        ASSERT_EQ(signIn(QStringLiteral("admin"), QStringLiteral("admin"), context), 1) << presenter.messages.join('\n').toStdString();
        sessiondata::KTDM = &dm;
        WindowOpeners &openers = windowOpeners();
        openers.openWindow = [this](const QString &kind, int type, QWidget *) { opened.push_back({kind, type, 0}); };
        openers.openMessageWindow = [this](int type, int employee, bool) { opened.push_back({QStringLiteral("message"), type, employee}); };
        openers.openFloatingDocument = [this](int type, int number, QWidget *, QPoint) {
            opened.push_back({QStringLiteral("floating"), type, number});
        };
    }

    void TearDown() override
    {
        main.reset();
        sessiondata::KTDM = nullptr;
        windowOpeners() = WindowOpeners{};
        ClientFixture::TearDown();
    }

    // Loads the company, rights and metadata as the start-up does (so after
    // the test's own changes to the database) and builds the page at that size.
    TMain_List *start(QSize pageSize = QSize(1280, 760))
    {
        main = std::make_unique<TMainFrmOne>();
        main->initMain(dm);
        main->showNormal();
        page = new TMain_List(main.get());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        main->resize(pageSize + (main->size() - page->parentWidget()->size()));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        page->initData();
        return page;
    }

    template <typename W = QWidget> W *control(const QString &name) const { return page->findChild<W *>(name); }

    void click(const QString &name)
    {
        QWidget *w = control(name);
        ASSERT_TRUE(w) << name.toStdString();
        QTest::mouseClick(w, Qt::LeftButton);
    }

    // The entry numbers of one kind of slot of a block, in slot order.
    std::vector<int> slotNumbers(int block, int type) const
    {
        std::vector<int> numbers;
        for (const TKTBlock &b : page->blocks())
            if (b.main_number == block)
                for (const TKTList &slot : b.aKTList)
                    if (slot.type_number == type)
                        numbers.push_back(slot.main_number);
        return numbers;
    }

    // The first column of a query, as integers.
    std::vector<int> numbers(const QString &sql)
    {
        dataset::TClientDataSet ds;
        std::vector<int> values;
        if (data::GetData(ds, sql) == 1)
            for (ds.first(); !ds.eof(); ds.next())
                values.push_back(ds.field(0)->asInteger());
        return values;
    }

    sessiondata::TKTDM dm;
    std::unique_ptr<TMainFrmOne> main;
    TMain_List *page = nullptr;
    std::vector<OpenedWindow> opened;
};

} // namespace kt::shell::testing
