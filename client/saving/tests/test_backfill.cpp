// Back-fill through the save pipeline: goods-receipt lines (211) that point
// at a line of the demo purchase order (1, line 2: 200 pieces of M002) add
// what they receive to that line, in pieces, and take it back when edited or
// deleted; sales-issue lines (221) do the same with what they issue into the
// lines of a sales order.

#include "savefixture.h"

#include <QDate>

using namespace kt::saving;
using namespace kt::saving::testing;
using kt::dataset::TClientDataSet;

namespace {

// The document whose lines fill the order lines they point at: its type,
// the warehouse its lines name, the order it points at and the order lines'
// field it fills.
struct Flow {
    int type;
    const char *party;
    int order;
    const char *filled;
};
constexpr Flow kReceipt{211, "in_party_number", 1, "received_quantity"};
constexpr Flow kIssue{221, "out_party_number", 50, "issued_quantity"};

class BackFillSaving : public SaveFixture {
protected:
    // The lines fill the order lines they point at: a plain sum (1) or
    // through the unit factors (2, as shipped).
    void backFillType(int type)
    {
        ASSERT_TRUE(dm.kt_backfill.locate(QStringLiteral("order_type_number;table_number;backfill_field_name"),
                                          QVariantList{flow.type, 2, QLatin1String(flow.filled)}));
        set(dm.kt_backfill, {{QStringLiteral("backfill_type_number"), type}});
    }

    // A verified sales order (50) with the demo purchase order's lines 2 and
    // 3 (200 and 100 pieces of M002), for issues to point at, and 100 pieces
    // of M002 received into the raw-material store to issue from.
    void salesOrder()
    {
        DocumentModel *stock = openNew(kReceipt.type);
        ASSERT_TRUE(stock) << messages().toStdString();
        addLine(*stock, {{QStringLiteral("material_number"), 2},
                         {QStringLiteral("in_party_number"), 1},
                         {QStringLiteral("order_quantity"), 100.0},
                         {QStringLiteral("unit_number"), 1},
                         {QStringLiteral("order_unit_number"), 1},
                         {QStringLiteral("order_factor1"), 1.0},
                         {QStringLiteral("order_factor2"), 1.0}});
        ASSERT_EQ(saveData(*stock), 1) << messages().toStdString();
        sql(QStringLiteral(
            "insert into im_order_head (order_number, order_type_number, order_id, order_date, customer_number, f_verify, f_delete)"
            " values (50, 202, 'XS202406010001', '2024-06-01', 1, 1, 0)"));
        sql(QStringLiteral(
            "insert into im_order_item (order_number, item_number, item_index, order_type_number, material_number, order_quantity,"
            " order_unit_number, order_factor1, order_factor2, unit_number, unit_price, f_delete)"
            " select 50, item_number, item_index, 202, material_number, order_quantity, order_unit_number, order_factor1, order_factor2,"
            " unit_number, unit_price, 0 from im_order_item where order_number=1 and item_number in (2, 3)"));
    }

    // A new document of M002 into or out of the raw-material store pointing at an order line.
    DocumentModel *receipt(double quantity, int unit, double factor2, int orderItem = 2)
    {
        DocumentModel *d = openNew(flow.type);
        EXPECT_TRUE(d) << messages().toStdString();
        if (!d)
            return nullptr;
        addLine(*d, {{QStringLiteral("material_number"), 2},
                     {QLatin1String(flow.party), 1},
                     {QStringLiteral("order_quantity"), quantity},
                     {QStringLiteral("unit_number"), 1},
                     {QStringLiteral("order_unit_number"), unit},
                     {QStringLiteral("order_factor1"), 1.0},
                     {QStringLiteral("order_factor2"), factor2},
                     {QStringLiteral("mapping_order_number"), flow.order},
                     {QStringLiteral("mapping_item_number"), orderItem}});
        return d;
    }

    QString received(int item = 2)
    {
        return rows(QStringLiteral("select coalesce(%1, 0) from im_order_item where order_number=%2 and item_number=%3")
                        .arg(QLatin1String(flow.filled))
                        .arg(flow.order)
                        .arg(item))
            .value(0);
    }

    Flow flow = kReceipt;

    static int editFirstLine(DocumentModel &d, const QVariantMap &values)
    {
        TClientDataSet &items = table(d, "item");
        items.first();
        set(items, values);
        return saveData(d);
    }
};

} // namespace

TEST_F(BackFillSaving, ReceivedAndIssuedQuantitiesAddUpOnTheOrderLineAndGoBackWhenChangedOrDeleted)
{
    for (const Flow &f : {kReceipt, kIssue}) {
        SCOPED_TRACE(f.type);
        flow = f;
        if (f.type == kIssue.type)
            salesOrder();
        backFillType(1);
        DocumentModel *w = receipt(8, 1, 1);
        ASSERT_TRUE(w);
        ASSERT_EQ(saveData(*w), 1) << messages().toStdString();
        EXPECT_EQ(received(), QStringLiteral("8"));
        ASSERT_EQ(editFirstLine(*w, {{QStringLiteral("order_quantity"), 10.0}}), 1) << messages().toStdString();
        EXPECT_EQ(received(), QStringLiteral("10"));

        // A second receipt against the same line adds to it, not over it.
        DocumentModel *second = receipt(5, 1, 1);
        ASSERT_EQ(saveData(*second), 1) << messages().toStdString();
        EXPECT_EQ(received(), QStringLiteral("15"));

        // Pointing the line at another order line moves its quantity there.
        ASSERT_EQ(editFirstLine(*w, {{QStringLiteral("mapping_item_number"), 3}}), 1) << messages().toStdString();
        EXPECT_EQ(received(2), QStringLiteral("5"));
        EXPECT_EQ(received(3), QStringLiteral("10"));

        ASSERT_EQ(saveData(*w, SaveRequest::Delete), 1) << messages().toStdString();
        EXPECT_EQ(received(3), QStringLiteral("0"));
        EXPECT_EQ(received(2), QStringLiteral("5"));
        // The order line's own values are never written from a receipt or an
        // issue, nor the other flow's field.
        EXPECT_EQ(rows(QStringLiteral("select order_quantity from im_order_item where order_number=%1 and item_number=2").arg(f.order)),
                  QStringList{QStringLiteral("200")});
        EXPECT_EQ(rows(QStringLiteral("select count(*) from im_order_item where order_number=%1 and coalesce(%2, 0) <> 0")
                           .arg(f.order)
                           .arg(QLatin1String(f.type == kIssue.type ? kReceipt.filled : kIssue.filled))),
                  QStringList{QStringLiteral("0")});
    }
}

TEST_F(BackFillSaving, CasesFillALineInPiecesThroughTheFactorsOrStopTheSave)
{
    struct Case {
        const char *name;
        const char *arrange;  // SQL run first, or nullptr
        double factor2;       // pieces per case on the receipt line
        int repointTo;        // the order line the saved receipt is pointed at next, or 0
        QString message;      // of the refused save; empty: saved
        const char *received; // the order line's received quantity at the end
    };
    const Case cases[] = {
        {"8 cases of 12 pieces", nullptr, 12, 0, {}, "96"},
        {"an order line without factors", "update im_order_item set order_factor1=0 where order_number=1 and item_number=2", 12, 0,
         QStringLiteral("采购订单未设置单位转换比例，不能创建对应入库单"), "0"},
        {"re-pointed at another order line", nullptr, 12, 3, QStringLiteral("未设置单据映射，不能保存单据"), "96"},
    };
    backFillType(2);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sql(QStringLiteral("update im_order_item set received_quantity=null, order_factor1=1 where order_number=1"));
        if (c.arrange)
            sql(QString::fromUtf8(c.arrange));
        presenter.messages.clear();
        DocumentModel *w = receipt(8, 2, c.factor2);
        ASSERT_TRUE(w);
        int result = saveData(*w);
        if (c.repointTo) {
            ASSERT_EQ(result, 1) << messages().toStdString();
            result = editFirstLine(*w, {{QStringLiteral("mapping_item_number"), c.repointTo}});
        }
        EXPECT_EQ(result, c.message.isEmpty() ? 1 : -1);
        EXPECT_EQ(lastMessage(), c.message);
        EXPECT_EQ(received(), QLatin1String(c.received));
        EXPECT_EQ(received(3), QStringLiteral("0"));
    }
}
