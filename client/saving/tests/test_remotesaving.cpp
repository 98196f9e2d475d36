// Two clients of one application server on one document: the second save is
// refused and the first one's save stays whole.

#include "client/shell/tests/shellfixture.h"

#include "client/model/documentmodel.h"
#include "client/saving/savepipeline.h"
#include "client/sessiondata/ktdm.h"
#include "client/sessiondata/maindata.h"
#include "client/sessiondata/startupload.h"
#include "client/shell/signin.h"
#include "database/tests/printqstring.h"
#include "server/tests/ktserverprocess.h"

using kt::dataset::TClientDataSet;
using kt::model::DocumentModel;

namespace {

// The server works on a database file of its own, or on a database of the test PostgreSQL server.
class RemoteSaving : public kt::shell::testing::ClientFixture, public ::testing::WithParamInterface<kt::db::Engine> {
protected:
    // TearDown runs before ClientFixture::TearDown. The session globals KTDM and MainDataSets
    // point at this fixture's dm and mainData, so they are cleared before those members are
    // destroyed with the fixture.
    void TearDown() override
    {
        kt::sessiondata::KTDM = nullptr;
        kt::sessiondata::MainDataSets = nullptr;
        ClientFixture::TearDown();
    }

    // openOrder attaches the save side to a fresh model before it opens anything, then opens the
    // given document of order type 201. Any result of openExisting other than 1 turns into a null
    // pointer, which the test asserts on together with the presenter's messages.
    static std::unique_ptr<DocumentModel> openOrder(int number)
    {
        auto d = std::make_unique<DocumentModel>();
        kt::saving::attachSaveSide(*d);
        return d->openExisting(201, number) == 1 ? std::move(d) : nullptr;
    }

    static void setField(DocumentModel &w, const char *field, const QVariant &value)
    {
        // setField finds the head through aCds_Table at index iMaster_table. After edit, setValue
        // and post, the change stays pending in the model until the next saveData writes it.
        TClientDataSet &head = *w.aCds_Table[size_t(w.iMaster_table)];
        head.edit();
        head.fieldByName(QLatin1String(field))->setValue(value);
        head.post();
    }

    // headRow reads order 1's stored head straight from the database as
    // remark|tax_rate|modify_number. It gives an empty string when no row comes back, so a lost
    // head also fails the comparison.
    QString headRow()
    {
        TClientDataSet ds;
        EXPECT_EQ(kt::data::GetData(ds, QStringLiteral("select remark, tax_rate, modify_number from im_order_head where order_number=1")), 1);
        return ds.isEmpty() ? QString()
                            : ds.field(0)->asString() + QLatin1Char('|') + ds.field(1)->asString() + QLatin1Char('|') + ds.field(2)->asString();
    }

    kt::sessiondata::TKTDM dm;
    kt::sessiondata::MainData mainData;
};

} // namespace

TEST_P(RemoteSaving, TheSecondOfTwoClientsOnOneDocumentIsRefused)
{
    std::unique_ptr<kt::server::testing::ServerProcess> serverProcess;
    // The PostgreSql run needs the test database, and the test stops with its reason when none is
    // available. The other engine starts the server with no argument.
    if (GetParam() == kt::db::Engine::PostgreSql) {
        QString why;
        const auto database = kt::server::testing::postgresDatabase(&why);
        ASSERT_TRUE(database) << why.toStdString();
        serverProcess = std::make_unique<kt::server::testing::ServerProcess>(*database);
    } else {
        serverProcess = std::make_unique<kt::server::testing::ServerProcess>();
    }
    kt::server::testing::ServerProcess &server = *serverProcess;
    ASSERT_TRUE(server.start()) << server.failure().toStdString();
    // connection.ini points the sign-in at the local server on the port the started process
    // reports.
    writeFile(QStringLiteral("connection.ini"),
              QStringLiteral("[Connection1]\r\nConnectType=2\r\nHost=127.0.0.1\r\nServerPort=%1\r\nAgentPort=1229\r\n").arg(server.port()));
    kt::shell::SignInContext context;
    context.connectionIni = dir.filePath(QStringLiteral("connection.ini"));
    ASSERT_EQ(kt::shell::signIn(QStringLiteral("admin"), QStringLiteral("admin"), context), 1) << presenter.messages.join('\n').toStdString();
    // The globals are set only after signIn succeeds. loadStartupData and both openOrder calls
    // below rely on them.
    kt::sessiondata::KTDM = &dm;
    kt::sessiondata::MainDataSets = &mainData;
    kt::sessiondata::loadStartupData(mainData, dm, [](int) {});

    // Each user works through a connection of his own.
    const std::shared_ptr<kt::data::TDA> firstClient = Session().da[0];
    // Session().da[0] is the connection used by the open and save calls that follow, so the test
    // keeps both connections and switches da[0] before each call. The second connection comes from
    // the server process, is released into a shared pointer and stays alive until the test ends.
    const std::shared_ptr<kt::data::TDA> secondClient(server.client().release());
    std::unique_ptr<DocumentModel> first = openOrder(1);
    ASSERT_TRUE(first) << presenter.messages.join('\n').toStdString();
    Session().da[0] = secondClient;
    std::unique_ptr<DocumentModel> second = openOrder(1);
    ASSERT_TRUE(second) << presenter.messages.join('\n').toStdString();

    setField(*first, "remark", QStringLiteral("甲改的"));
    setField(*second, "tax_rate", 6.0);
    Session().da[0] = firstClient;
    // The first save must succeed so that the second one meets a head that changed after it was
    // opened. The server log is printed with the messages to help trace a failure.
    ASSERT_EQ(kt::saving::saveData(*first), 1) << presenter.messages.join(QLatin1Char(10)).toStdString() << server.log().toStdString();
    Session().da[0] = secondClient;
    // The second save returns -1, and the presenter's last message carries the refusal after its
    // first '|' field.
    EXPECT_EQ(kt::saving::saveData(*second), -1);
    ASSERT_FALSE(presenter.messages.isEmpty());
    EXPECT_EQ(presenter.messages.last().section(QLatin1Char('|'), 1), QStringLiteral("本单据刚被修改，请重新打开此单据"));
    // The expected value "甲改的|13|1" holds the first client's remark and a tax rate still at 13,
    // because the second client's 6.0 never reached the database. modify_number is 1 after the
    // single accepted save.
    EXPECT_EQ(headRow(), QStringLiteral("甲改的|13|1"));

    // Both models are released and firstClient is put back before the server is stopped. terminate
    // is expected to report 0.
    first.reset();
    second.reset();
    Session().da[0] = firstClient;
    EXPECT_EQ(server.terminate(), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, RemoteSaving, ::testing::Values(kt::db::Engine::Firebird, kt::db::Engine::PostgreSql),
                         [](const ::testing::TestParamInfo<kt::db::Engine> &info) { return kt::db::engineName(info.param).toStdString(); });
