// The purchase order as a user goes through it: opened from the menu's
// opener, three lines added with the toolbar, saved (it gets its code),
// verified twice, found in the order list and opened again from there —
// on the workstation's own database file, and through the application
// server on a PostgreSQL database.

#include "documentfixture.h"

#include "client/document/openers.h"
#include "client/shell/windowopeners.h"
#include "server/tests/ktserverprocess.h"

#include <QDate>
#include <QTabWidget>

using namespace kt::document::testing;
using kt::dataset::TClientDataSet;
using kt::document::TKTOrder;

namespace {

// The two setups each test below runs in. Workstation uses the fixture's own database and records
// its queries. ServerOnPostgreSql starts a server process on a PostgreSQL database and connects
// the client to it.
enum class Edition { Workstation, ServerOnPostgreSql };

// The server member is set only in the ServerOnPostgreSql edition. TearDown tests it before
// stopping the process.
class OrderFlow : public DocumentFixture, public ::testing::WithParamInterface<Edition> {
protected:
    void SetUp() override
    {
        DocumentFixture::SetUp();
        // Registers the document openers, so that openWindow with kt_order or kt_query finds a
        // window to open.
        kt::document::installWindowOpeners();
    }
    void TearDown() override
    {
        // Empties the opener registry, so that no test inherits the openers installed here.
        kt::shell::windowOpeners() = {};
        DocumentFixture::TearDown();
        // The server is stopped only after the fixture's own teardown, and its exit code is
        // expected to be 0.
        if (server)
            EXPECT_EQ(server->terminate(), 0);
    }
    void beforeSignIn() override
    {
        if (GetParam() != Edition::ServerOnPostgreSql)
            return;
        QString why;
        // When no database can be had, why holds the reason and the assertion reports it.
        const auto database = kt::server::testing::postgresDatabase(&why);
        ASSERT_TRUE(database) << why.toStdString();
        server = std::make_unique<kt::server::testing::ServerProcess>(*database);
        ASSERT_TRUE(server->start()) << server->failure().toStdString();
        writeFile(QStringLiteral("connection.ini"),
                  QStringLiteral("[Connection1]\r\nConnectType=2\r\nHost=127.0.0.1\r\nServerPort=%1\r\n").arg(server->port()));
    }
    // Only the workstation edition asks the fixture to record queries.
    bool recordsQueries() const override { return GetParam() == Edition::Workstation; }

    std::unique_ptr<kt::server::testing::ServerProcess> server;
};

} // namespace

TEST_P(OrderFlow, ANewOrderIsSavedVerifiedListedAndOpenedAgain)
{
    // Only the server edition checks the session's first data access before any window opens.
    if (GetParam() == Edition::ServerOnPostgreSql)
        ASSERT_EQ(Session().da[0]->sqlDialect(), 4) << "the client works through the server on PostgreSQL";
    // The window is opened with no parent, and current() then yields the newest document window.
    kt::shell::windowOpeners().openWindow(QStringLiteral("kt_order"), 201, nullptr);
    TKTOrder *order = current();
    ASSERT_TRUE(order);
    ASSERT_EQ(order->windowCaption(), QStringLiteral("采购订单【新建】"));
    set(table(*order, "head"), {{QStringLiteral("vendor_number"), 2}});
    // Each click on btn_append_row appends a line, and set fills the current line. total_value_er
    // is quantity times price: for material 3, 30 × 2.0 = 60, so the three lines total 20 + 40 +
    // 60 = 120.
    TClientDataSet &items = table(*order, "item");
    for (int material = 1; material <= 3; ++material) {
        click(*order, "btn_append_row");
        set(items, {{QStringLiteral("material_number"), material}, {QStringLiteral("order_quantity"), 10.0 * material},
                    {QStringLiteral("order_unit_number"), 1}, {QStringLiteral("unit_number"), 1}, {QStringLiteral("order_factor1"), 1.0},
                    {QStringLiteral("order_factor2"), 1.0}, {QStringLiteral("unit_price"), 2.0},
                    {QStringLiteral("total_value_er"), 20.0 * material}});
    }

    click(*order, "btn_save");
    // The expected code is CG, then today's date as yyyyMMdd, then the sequence 0001. The test
    // expects this order to be the first one coded today.
    const QString code = QStringLiteral("CG") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("0001");
    EXPECT_EQ(table(*order, "head").fieldByName(QStringLiteral("order_id"))->asString(), code) << messages().toStdString();
    EXPECT_EQ(order->model().iDocStat, 2);
    const int number = order->model().iOrder_number;
    EXPECT_GT(number, 1);
    // rows() returns one string per result row, so a count query gives a one-element list.
    EXPECT_EQ(rows(QStringLiteral("select count(*) from im_order_item where order_number=%1").arg(number)), QStringList{QStringLiteral("3")});

    // The two verify clicks are expected to leave verify_class_number at 2 and f_verify at 1.
    // rows() joins the columns with '|'.
    click(*order, "btn_verify");
    click(*order, "btn_verify");
    EXPECT_EQ(rows(QStringLiteral("select verify_class_number, f_verify from im_order_head where order_number=%1").arg(number)),
              QStringList{QStringLiteral("2|1")})
        << messages().toStdString();
    EXPECT_EQ(order->windowCaption(), QStringLiteral("采购订单【已审核】"));
    EXPECT_TRUE(order->close());

    // The order list opens as a new window, so current() now returns the list and not the closed
    // order.
    kt::shell::windowOpeners().openWindow(QStringLiteral("kt_query"), 301, nullptr);
    TKTOrder *list = current();
    ASSERT_TRUE(list);
    // From here on, the name rows means this dataset and hides the fixture's rows() helper.
    TClientDataSet &rows = table(*list, "list");
    ASSERT_TRUE(rows.locate(QStringLiteral("order_id"), code)) << "the saved order is in the list";
    // 120 is the sum of the three line totals entered above.
    EXPECT_DOUBLE_EQ(rows.fieldByName(QStringLiteral("main_item_value_er"))->asFloat(), 120.0);
    // btn_open opens the located order in a window of its own, separate from the list.
    click(*list, "btn_open");
    TKTOrder *again = current();
    ASSERT_TRUE(again);
    EXPECT_NE(again, list);
    EXPECT_EQ(again->model().iOrder_number, number);
    EXPECT_EQ(table(*again, "item").recordCount(), 3);
    EXPECT_EQ(again->windowCaption(), QStringLiteral("采购订单【已审核】"));
}

// The name generator gives readable suffixes, Workstation and ServerOnPostgreSql, in place of the
// indices 0 and 1.
INSTANTIATE_TEST_SUITE_P(Editions, OrderFlow, ::testing::Values(Edition::Workstation, Edition::ServerOnPostgreSql),
                         [](const ::testing::TestParamInfo<Edition> &info) {
                             return info.param == Edition::Workstation ? std::string("Workstation") : std::string("ServerOnPostgreSql");
                         });
