#pragma once

// A signed-in client over a fresh database that holds the shipped document
// types (materials 101, customers 102, purchase order 201, its query 301, one
// demo order), with the session's metadata and permissions loaded, and
// documents opened without any window. Every load query is kept.

#include "client/shell/tests/shellfixture.h"

#include "client/data/tda_firebird.h"
#include "client/model/documentmodel.h"
#include "client/sessiondata/ktdm.h"
#include "client/sessiondata/maindata.h"
#include "client/sessiondata/startupload.h"
#include "client/shell/signin.h"
#include "database/tests/printqstring.h"

namespace kt::model::testing {

// The embedded database of connection.ini, keeping every query it answers.
class RecordingBackend : public data::TDA_FireBird {
public:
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

// Signed in as admin; the session's data is loaded by loadSession(), which a
// fixture with a main window replaces.
class SignedInFixture : public shell::testing::ClientFixture {
protected:
    schema::StarterContent starterContent() const override { return schema::StarterContent::WithDocuments; }

    void SetUp() override
    {
        ClientFixture::SetUp();
        beforeSignIn();
        if (HasFatalFailure())
            return;
        shell::SignInContext context;
        context.web = tenancy() == schema::Tenancy::Enterprises;
        context.connectionIni = dir.filePath(QStringLiteral("connection.ini"));
        ASSERT_EQ(shell::signIn(QStringLiteral("admin"), QStringLiteral("admin"), context), 1) << presenter.messages.join('\n').toStdString();
        if (recordsQueries()) {
            backend = std::make_shared<RecordingBackend>();
            backend->sDBName = database.database;
            backend->sSaPasswd = database.password;
            Session().da[0] = backend;
        }
        sessiondata::KTDM = &dm;
        loadSession();
        if (backend)
            backend->queries.clear();
    }

    // A fixture that works through another connection writes its connection.ini here.
    virtual void beforeSignIn() {}
    // False: the signed-in back-end is kept, and no query is recorded.
    virtual bool recordsQueries() const { return true; }

    void TearDown() override
    {
        sessiondata::KTDM = nullptr;
        if (sessiondata::MainDataSets == &mainData)
            sessiondata::MainDataSets = nullptr;
        ClientFixture::TearDown();
    }

    virtual void loadSession()
    {
        sessiondata::MainDataSets = &mainData;
        sessiondata::loadStartupData(mainData, dm, [](int) {});
    }

    // Rows of the error journal (ss_error) that mention a text.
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

    // The working dataset of a document's table, by the name formulas use.
    static dataset::TClientDataSet &table(DocumentModel &d, const char *name)
    {
        const int t = d.findTableByName(QLatin1String(name));
        EXPECT_GT(t, 0) << name;
        return *d.aCds_Table[size_t(std::max(t, 0))];
    }

    static void set(dataset::TClientDataSet &ds, const QVariantMap &values)
    {
        if (ds.state() == dataset::DataSetState::Browse)
            ds.edit();
        for (auto it = values.begin(); it != values.end(); ++it)
            ds.fieldByName(it.key())->setValue(it.value());
        ds.post();
    }

    // The rows a query gives, one "a|b|c" text per row.
    QStringList rows(const QString &sql)
    {
        dataset::TClientDataSet ds;
        EXPECT_EQ(data::GetData(ds, sql), 1) << sql.toStdString();
        QStringList out;
        for (ds.first(); !ds.eof(); ds.next()) {
            QStringList values;
            for (int i = 0; i < ds.fieldCount(); ++i)
                values << (ds.field(i)->isNull() ? QStringLiteral("null") : ds.field(i)->asString());
            out << values.join(QLatin1Char('|'));
        }
        return out;
    }

    QString messages() const { return presenter.messages.join(QLatin1Char('\n')); }
    QString lastMessage() const { return presenter.messages.isEmpty() ? QString() : presenter.messages.last().section(QLatin1Char('|'), 1); }

    std::shared_ptr<RecordingBackend> backend;
    sessiondata::TKTDM dm;
    sessiondata::MainData mainData;
};

// What a test view records of the document it shows.
struct RecordingView : DocumentView {
    QStringList captions;
    int reportsSaved = 0;
    bool resultsOpen = false;
    void showCaption(const QString &caption) override { captions << caption; }
    void reportSaved() override { ++reportsSaved; }
    bool searchResultsOpen() const override { return resultsOpen; }
};

// Documents opened the way a window's entry points open them, without a window.
class ModelFixture : public SignedInFixture {
protected:
    DocumentModel *openNew(int type) { return open([type](DocumentModel &d) { return d.openNew(type); }); }
    DocumentModel *openExisting(int type, int number) { return open([=](DocumentModel &d) { return d.openExisting(type, number); }); }
    DocumentModel *openQuery(int type) { return open([type](DocumentModel &d) { return d.openQuery(type); }); }

    DocumentModel *open(const std::function<int(DocumentModel &)> &entry)
    {
        views.push_back(std::make_unique<RecordingView>());
        auto document = std::make_unique<DocumentModel>(views.back().get());
        prepareDocument(*document);
        if (entry(*document) < 0)
            return nullptr;
        documents.push_back(std::move(document));
        return documents.back().get();
    }

    RecordingView &viewOf(const DocumentModel &d) { return static_cast<RecordingView &>(d.view()); }

    // A fixture of the save side gives each document its script functions here.
    virtual void prepareDocument(DocumentModel &) {}

    void TearDown() override
    {
        documents.clear();
        SignedInFixture::TearDown();
    }

    std::vector<std::unique_ptr<RecordingView>> views;
    std::vector<std::unique_ptr<DocumentModel>> documents;
};

} // namespace kt::model::testing
