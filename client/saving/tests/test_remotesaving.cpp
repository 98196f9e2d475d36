// Two clients of one application server on one document: the second save is
// refused and the first one's save stays whole.

#include "client/shell/tests/shellfixture.h"

#include "client/document/documentsaver.h"
#include "client/document/ktorder.h"
#include "client/saving/savepipeline.h"
#include "client/sessiondata/ktdm.h"
#include "client/shell/mainwindow.h"
#include "client/shell/signin.h"
#include "database/tests/printqstring.h"
#include "server/tests/ktserverprocess.h"

using kt::dataset::TClientDataSet;
using kt::document::TKTOrder;

namespace {

class RemoteSaving : public kt::shell::testing::ClientFixture {
protected:
    void TearDown() override
    {
        main.reset();
        kt::sessiondata::KTDM = nullptr;
        kt::document::documentSaver() = {};
        ClientFixture::TearDown();
    }

    static void setField(TKTOrder &w, const char *field, const QVariant &value)
    {
        TClientDataSet &head = *w.aCds_Table[size_t(w.iMaster_table)];
        head.edit();
        head.fieldByName(QLatin1String(field))->setValue(value);
        head.post();
    }

    QString headRow()
    {
        TClientDataSet ds;
        EXPECT_EQ(kt::data::GetData(ds, QStringLiteral("select remark, tax_rate, modify_number from im_order_head where order_number=1")), 1);
        return ds.isEmpty() ? QString()
                            : ds.field(0)->asString() + QLatin1Char('|') + ds.field(1)->asString() + QLatin1Char('|') + ds.field(2)->asString();
    }

    kt::sessiondata::TKTDM dm;
    std::unique_ptr<kt::shell::TMainFrmOne> main;
};

} // namespace

TEST_F(RemoteSaving, TheSecondOfTwoClientsOnOneDocumentIsRefused)
{
    kt::server::testing::ServerProcess server;
    ASSERT_TRUE(server.start()) << server.failure().toStdString();
    writeFile(QStringLiteral("connection.ini"),
              QStringLiteral("[Connection1]\r\nConnectType=2\r\nHost=127.0.0.1\r\nServerPort=%1\r\nAgentPort=1229\r\n").arg(server.port()));
    kt::shell::SignInContext context;
    context.connectionIni = dir.filePath(QStringLiteral("connection.ini"));
    ASSERT_EQ(kt::shell::signIn(QStringLiteral("admin"), QStringLiteral("admin"), context), 1) << presenter.messages.join('\n').toStdString();
    kt::sessiondata::KTDM = &dm;
    main = std::make_unique<kt::shell::TMainFrmOne>();
    main->initMain(dm);
    kt::saving::installDocumentSaver();

    // Each user works through a connection of his own.
    const std::shared_ptr<kt::data::TDA> firstClient = Session().da[0];
    const std::shared_ptr<kt::data::TDA> secondClient(server.client().release());
    auto *first = new TKTOrder(main.get());
    ASSERT_EQ(first->initModifyDoc(201, 1), 1) << presenter.messages.join('\n').toStdString();
    Session().da[0] = secondClient;
    auto *second = new TKTOrder(main.get());
    ASSERT_EQ(second->initModifyDoc(201, 1), 1) << presenter.messages.join('\n').toStdString();

    setField(*first, "remark", QStringLiteral("甲改的"));
    setField(*second, "tax_rate", 6.0);
    Session().da[0] = firstClient;
    ASSERT_EQ(first->saveData(), 1) << presenter.messages.join('\n').toStdString();
    Session().da[0] = secondClient;
    EXPECT_EQ(second->saveData(), -1);
    ASSERT_FALSE(presenter.messages.isEmpty());
    EXPECT_EQ(presenter.messages.last().section(QLatin1Char('|'), 1), QStringLiteral("本单据刚被修改，请重新打开此单据"));
    EXPECT_EQ(headRow(), QStringLiteral("甲改的|13|1"));

    delete first;
    delete second;
    Session().da[0] = firstClient;
    EXPECT_EQ(server.terminate(), 0);
}
