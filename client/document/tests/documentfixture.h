#pragma once

// A signed-in client with its main window over a database that holds the
// shipped document types (materials 101, customers 102, purchase order 201,
// its query 301, one demo order). Every load query the window runs is kept.

#include "../../shell/tests/shellfixture.h"

#include "client/data/tda_firebird.h"
#include "database/tests/printqstring.h"
#include "client/document/ktorder.h"
#include "client/sessiondata/ktdm.h"
#include "client/shell/mainwindow.h"
#include "client/shell/signin.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>

namespace kt::document::testing {

class RecordingBackend : public data::TDA_FireBird {
public:
    RecordingBackend() { iConnectType = 3; } // the embedded database of connection.ini
    QStringList queries;
    int XGetData(dataset::TClientDataSet &ds, const QString &sql) override
    {
        queries << sql;
        return TDA_FireBird::XGetData(ds, sql);
    }
    // The queries that read a table of the system, by the name after "from".
    QStringList queriesOf(const QString &table) const
    {
        QStringList found;
        for (const QString &q : queries)
            if (q.contains(QStringLiteral("from ") + table + QLatin1Char(' ')) || q.endsWith(QStringLiteral("from ") + table))
                found << q;
        return found;
    }
};

class DocumentFixture : public shell::testing::ClientFixture {
protected:
    schema::StarterContent starterContent() const override { return schema::StarterContent::WithDocuments; }

    void SetUp() override
    {
        ClientFixture::SetUp();
        shell::SignInContext context;
        context.connectionIni = dir.filePath(QStringLiteral("connection.ini"));
        ASSERT_EQ(shell::signIn(QStringLiteral("admin"), QStringLiteral("admin"), context), 1) << presenter.messages.join('\n').toStdString();
        backend = std::make_shared<RecordingBackend>();
        backend->sDBName = database.database;
        backend->sSaPasswd = database.password;
        Session().da[0] = backend;
        sessiondata::KTDM = &dm;
        main = std::make_unique<shell::TMainFrmOne>();
        main->initMain(dm);
        backend->queries.clear();
    }

    void TearDown() override
    {
        main.reset();
        sessiondata::KTDM = nullptr;
        ClientFixture::TearDown();
    }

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

    // Rows of the window's error log (ss_error) that mention a text.
    int errorLogLines(const QString &containing)
    {
        dataset::TClientDataSet log;
        EXPECT_EQ(data::GetData(log, QStringLiteral("select error_message from ss_error")), 1);
        int n = 0;
        for (log.first(); !log.eof(); log.next())
            n += log.fieldByName(QStringLiteral("error_message"))->asString().contains(containing) ? 1 : 0;
        return n;
    }

    // Rights editors stamp ss_setup; every change here gets a later stamp than the one before.
    void changeRights(const QString &statements)
    {
        sql(statements + QStringLiteral(";update ss_setup set last_pv_datetime = dateadd(%1 minute to current_timestamp)").arg(++stamps));
    }
    int stamps = 0;

    std::shared_ptr<RecordingBackend> backend;
    sessiondata::TKTDM dm;
    std::unique_ptr<shell::TMainFrmOne> main;
    QList<QPointer<TKTOrder>> windows;
};

} // namespace kt::document::testing
