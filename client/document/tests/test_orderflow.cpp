// The purchase order as a user goes through it: opened from the menu's
// opener, three lines added with the toolbar, saved (it gets its code),
// verified twice, found in the order list and opened again from there.

#include "documentfixture.h"

#include "client/document/openers.h"
#include "client/shell/windowopeners.h"

#include <QDate>
#include <QTabWidget>

using namespace kt::document::testing;
using kt::dataset::TClientDataSet;
using kt::document::TKTOrder;

namespace {

class OrderFlow : public DocumentFixture {
protected:
    void SetUp() override
    {
        DocumentFixture::SetUp();
        kt::document::installWindowOpeners();
    }
    void TearDown() override
    {
        kt::shell::windowOpeners() = {};
        DocumentFixture::TearDown();
    }
};

} // namespace

TEST_F(OrderFlow, ANewOrderIsSavedVerifiedListedAndOpenedAgain)
{
    kt::shell::windowOpeners().openWindow(QStringLiteral("kt_order"), 201, nullptr);
    TKTOrder *order = current();
    ASSERT_TRUE(order);
    ASSERT_EQ(order->windowCaption(), QStringLiteral("采购订单【新建】"));
    set(table(*order, "head"), {{QStringLiteral("vendor_number"), 2}});
    TClientDataSet &items = table(*order, "item");
    for (int material = 1; material <= 3; ++material) {
        click(*order, "btn_append_row");
        set(items, {{QStringLiteral("material_number"), material}, {QStringLiteral("order_quantity"), 10.0 * material},
                    {QStringLiteral("order_unit_number"), 1}, {QStringLiteral("unit_number"), 1}, {QStringLiteral("order_factor1"), 1.0},
                    {QStringLiteral("order_factor2"), 1.0}, {QStringLiteral("unit_price"), 2.0},
                    {QStringLiteral("total_value_er"), 20.0 * material}});
    }

    click(*order, "btn_save");
    const QString code = QStringLiteral("CG") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("0001");
    EXPECT_EQ(table(*order, "head").fieldByName(QStringLiteral("order_id"))->asString(), code) << messages().toStdString();
    EXPECT_EQ(order->model().iDocStat, 2);
    const int number = order->model().iOrder_number;
    EXPECT_GT(number, 1);
    EXPECT_EQ(rows(QStringLiteral("select count(*) from im_order_item where order_number=%1").arg(number)), QStringList{QStringLiteral("3")});

    click(*order, "btn_verify");
    click(*order, "btn_verify");
    EXPECT_EQ(rows(QStringLiteral("select verify_class_number, f_verify from im_order_head where order_number=%1").arg(number)),
              QStringList{QStringLiteral("2|1")})
        << messages().toStdString();
    EXPECT_EQ(order->windowCaption(), QStringLiteral("采购订单【已审核】"));
    EXPECT_TRUE(order->close());

    kt::shell::windowOpeners().openWindow(QStringLiteral("kt_query"), 301, nullptr);
    TKTOrder *list = current();
    ASSERT_TRUE(list);
    TClientDataSet &rows = table(*list, "list");
    ASSERT_TRUE(rows.locate(QStringLiteral("order_id"), code)) << "the saved order is in the list";
    EXPECT_DOUBLE_EQ(rows.fieldByName(QStringLiteral("main_item_value_er"))->asFloat(), 120.0);
    click(*list, "btn_open");
    TKTOrder *again = current();
    ASSERT_TRUE(again);
    EXPECT_NE(again, list);
    EXPECT_EQ(again->model().iOrder_number, number);
    EXPECT_EQ(table(*again, "item").recordCount(), 3);
    EXPECT_EQ(again->windowCaption(), QStringLiteral("采购订单【已审核】"));
}
