// A newcomer's purchase, through the windows: an order written, saved and
// verified (its manager told), goods received from it with 从采购订单生成, the
// received quantity changed, the receipt deleted, the order's open quantity
// read back in the order list after every step, and both documents' change
// logs showing what was changed.

#include "documentfixture.h"

#include "platform/widgets/dbeditor.h"

#include <QAbstractItemView>

using namespace kt::document;
using namespace kt::document::testing;
using kt::dataset::TClientDataSet;

namespace {

// Each test begins with the main window activated by activateMain.
class OrderReceipt : public DocumentFixture {
protected:
    void SetUp() override
    {
        DocumentFixture::SetUp();
        activateMain();
    }

    // The change log of a document as its 修改记录 button shows it: operator,
    // line and text per row. The log window floats over the document, is
    // read again with 刷新 and closed.
    QStringList changeLog(TKTOrder &w)
    {
        EXPECT_TRUE(clickToolButton(w, "btn_change_log"));
        // After the click, fChild_form holds the log window. When it is null, an empty list is
        // returned, so callers fail their size assertions instead of dereferencing null.
        TKTOrder *log = w.fChild_form;
        EXPECT_TRUE(log && log->isVisible()) << messages().toStdString();
        if (!log)
            return {};
        // The log window is itself a TKTOrder whose order type number is 332.
        EXPECT_EQ(log->model().iOrder_type_number, 332);
        EXPECT_TRUE(clickToolButton(*log, "btn_reload"));
        // listRows joins the named fields of each row with '|'. This is why callers look for the
        // prefix "系统管理员|1|".
        const QStringList out = listRows(*log, {"employee_name", "item_number", "monitor_str"});
        EXPECT_TRUE(clickToolButton(*log, "btn_close"));
        return out;
    }

    int receivedOf(const QString &orderId)
    {
        const QStringList r = rows(QStringLiteral("select i.received_quantity from im_order_item as i join im_order_head as h on h.order_number = i.order_number"
                                                  " where h.order_id='%1'")
                                       .arg(orderId));
        return r.size() == 1 ? r.first().toDouble() : -1;
    }
};

} // namespace

TEST_F(OrderReceipt, AnOrderIsReceivedFromChangedAndDeletedAndTheListAndTheLogsFollow)
{
    // A second administrator, of the role told of new orders (the purchaser's role is not).
    sql(QStringLiteral("insert into dd_employee (employee_number, employee_id, employee_name, dept_number, role_number) values (7, '0007', '审核员甲', 1, 1)"));

    // The order: 100 of M001 from 宏达五金, saved and verified.
    TKTOrder *order = openNew(201);
    ASSERT_TRUE(order) << messages().toStdString();
    // The vendor is picked by part of its name. The receipt later shows the full name 宏达五金.
    pickVendor(*order, QStringLiteral("宏达"));
    enterLine(*order, 0, QStringLiteral("M001"), QStringLiteral("100"), QStringLiteral("0.35"));
    save(*order);
    const QString orderId = text(table(*order, "head"), "order_id");
    const QString orderNumber = text(table(*order, "head"), "order_number");
    // The query must return exactly one message: to employee 7, the administrator inserted above,
    // about this order's number.
    EXPECT_EQ(rows(QStringLiteral("select receipt_employee_number, send_order_number from me_message")),
              QStringList{QStringLiteral("7|") + orderNumber})
        << "the other administrator, and only he, hears of the new order";
    // The order must be fully verified to be offered for receiving. The check below expects the
    // unverified order to be left out.
    verifyFully(*order);

    TKTOrder *list = openQuery(301);
    ASSERT_TRUE(list) << messages().toStdString();
    // openInList returns the order's open quantity as the list shows it. With nothing received yet
    // it is the full 100.
    EXPECT_EQ(openInList(*list, orderId), QStringLiteral("100"));

    // The receipt: 从采购订单生成 lists the verified order's open line; it is picked.
    TKTOrder *receipt = openNew(211);
    ASSERT_TRUE(receipt);
    QStringList offered, offeredAgain;
    QPointer<TKTOrder> picker;
    // The handler must be registered before the click, because the picker runs modally inside the
    // click. An ASSERT inside the lambda returns from the lambda only.
    onEachModal([&](TKTOrder &w) {
        picker = &w;
        EXPECT_EQ(w.model().iOrder_type_number, 331);
        // The offer is read before and after btn_reload, so the test can check that reloading
        // gives the same list.
        offered = listRows(w, {"order_id", "material_id", "open_quantity", "unit_price"});
        EXPECT_TRUE(clickToolButton(w, "btn_reload"));
        offeredAgain = listRows(w, {"order_id", "material_id", "open_quantity", "unit_price"});
        ASSERT_TRUE(table(w, "list").locate(QStringLiteral("order_id"), orderId));
        // Picking closes the picker. The QPointer then becomes null once the window is freed,
        // which is checked below.
        EXPECT_TRUE(clickToolButton(w, "btn_pick"));
    });
    ASSERT_TRUE(clickToolButton(*receipt, "btn_from_order"));
    // Lets pending events run before the results of the modal handler are checked.
    QApplication::processEvents();
    EXPECT_EQ(offered, QStringList{orderId + QStringLiteral("|M001|100|0.35")}) << "the unverified demonstration order is not offered";
    EXPECT_EQ(offeredAgain, offered);
    EXPECT_FALSE(picker) << "the pick window is freed";

    TClientDataSet &lines = table(*receipt, "item");
    ASSERT_EQ(lines.recordCount(), 1) << messages().toStdString();
    lines.first();
    EXPECT_EQ(QStringList({text(lines, "material_id"), text(lines, "order_quantity"), text(lines, "unit_price"), text(lines, "in_party_number"),
                           text(lines, "mapping_order_number"), text(lines, "mapping_item_number"), text(lines, "total_value_er")}),
              QStringList({QStringLiteral("M001"), QStringLiteral("100"), QStringLiteral("0.35"), QStringLiteral("1"), orderNumber, QStringLiteral("1"),
                           QStringLiteral("35")}));
    EXPECT_EQ(text(table(*receipt, "head"), "vendor_name"), QStringLiteral("宏达五金")) << "the receipt takes the order's vendor";

    // Received: 60, then 100, then nothing.
    typeIntoCell(*receipt, 0, "col_order_quantity", QStringLiteral("60"));
    // Saving a receipt of 60 raises the order's received quantity to 60, so the list shows 100 −
    // 60 = 40 still open.
    save(*receipt);
    EXPECT_EQ(receivedOf(orderId), 60);
    EXPECT_EQ(openInList(*list, orderId), QStringLiteral("40"));

    typeIntoCell(*receipt, 0, "col_order_quantity", QStringLiteral("100"));
    // The same line raised to 100 leaves nothing open.
    save(*receipt);
    EXPECT_EQ(receivedOf(orderId), 100);
    EXPECT_EQ(openInList(*list, orderId), QStringLiteral("0"));

    // The 60 was typed before the receipt was first saved: only the change to 100 is logged.
    const QStringList receiptLog = changeLog(*receipt);
    ASSERT_EQ(receiptLog.size(), 1) << receiptLog.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(receiptLog[0].startsWith(QStringLiteral("系统管理员|1|"))) << receiptLog[0].toStdString();
    // indexOf returns -1 when a text is missing, which would satisfy this comparison. The next
    // check therefore makes sure "数量:60" is present.
    EXPECT_LT(receiptLog[0].indexOf(QStringLiteral("数量:60")), receiptLog[0].indexOf(QStringLiteral("数量:100"))) << receiptLog[0].toStdString();
    EXPECT_GE(receiptLog[0].indexOf(QStringLiteral("数量:60")), 0) << receiptLog[0].toStdString();
    // The receipt's number is kept for the query on ss_monitor after the receipt is deleted.
    const QString receiptNumber = text(table(*receipt, "head"), "order_number");

    // The order's window shows what came in, read-only.
    TKTOrder *again = openExisting(201, orderNumber.toInt());
    ASSERT_TRUE(again);
    EXPECT_EQ(text(table(*again, "item"), "received_quantity"), QStringLiteral("100"));
    kt::widgets::Grid *orderLines = grid(*again, "grid_items");
    ASSERT_TRUE(orderLines && orderLines->columnByName(QStringLiteral("col_received_quantity")));

    // Messages are cleared so that the failure output below shows only what the deletion reported.
    presenter.messages.clear();
    ASSERT_TRUE(clickToolButton(*receipt, "btn_delete"));
    // Deleting the receipt takes its 100 back from the order, and the list again shows all 100
    // open.
    EXPECT_EQ(receivedOf(orderId), 0) << messages().toStdString();
    EXPECT_EQ(openInList(*list, orderId), QStringLiteral("100"));
    // Two log rows are expected for the deleted receipt's number, one more than the window showed
    // before the deletion.
    const QStringList deletedLog = rows(QStringLiteral("select doc_stat, monitor_str from ss_monitor where order_number=") + receiptNumber
                                        + QStringLiteral(" order by operate_datetime"));
    EXPECT_EQ(deletedLog.size(), 2) << deletedLog.join(QLatin1Char('\n')).toStdString();

    // The order's price changed after its verification was withdrawn.
    ASSERT_TRUE(clickToolButton(*again, "btn_unverify"));
    EXPECT_EQ(rows(QStringLiteral("select f_verify from im_order_head where order_number=") + orderNumber), QStringList{QStringLiteral("0")}) << messages().toStdString();
    again->close();
    again = openExisting(201, orderNumber.toInt());
    ASSERT_TRUE(again);
    typeIntoCell(*again, 0, "col_unit_price", QStringLiteral("0.4"));
    save(*again);
    // Saving the order must not reset received_quantity, which receipts maintain.
    EXPECT_EQ(receivedOf(orderId), 0) << "the order's save leaves what receipts brought in alone";
    const QStringList orderLog = changeLog(*again);
    ASSERT_EQ(orderLog.size(), 1) << orderLog.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(orderLog[0].startsWith(QStringLiteral("系统管理员|1|"))) << orderLog[0].toStdString();
    EXPECT_TRUE(orderLog[0].contains(QStringLiteral("单价")) && orderLog[0].contains(QStringLiteral("0.35")) && orderLog[0].contains(QStringLiteral("0.4")))
        << orderLog[0].toStdString();
}

TEST_F(OrderReceipt, TheOpenLinesOfferedAreThoseOfTheReceiptsVendor)
{
    // Two verified orders of different vendors, each with one open line.
    QStringList ids;
    // Two orders, each with one line of 50 × M002 at 0.08, one for each vendor, and both fully
    // verified.
    for (const QString &vendor : {QStringLiteral("宏达"), QStringLiteral("新华")}) {
        TKTOrder *order = openNew(201);
        ASSERT_TRUE(order);
        pickVendor(*order, vendor);
        enterLine(*order, 0, QStringLiteral("M002"), QStringLiteral("50"), QStringLiteral("0.08"));
        save(*order);
        verifyFully(*order);
        ids << text(table(*order, "head"), "order_id");
    }
    // An empty vendor means none is chosen, so both orders are offered. 光明 has neither order, so
    // nothing is offered.
    const struct {
        QString vendor; // typed into the receipt's vendor; empty: none chosen
        QStringList offered;
    } cases[] = {
        {QString(), ids},
        {QStringLiteral("宏达"), {ids[0]}},
        {QStringLiteral("新华"), {ids[1]}},
        {QStringLiteral("光明"), {}},
    };
    for (const auto &c : cases) {
        // Each case uses a fresh receipt, so lines or vendors from one case cannot reach the next.
        TKTOrder *receipt = openNew(211);
        ASSERT_TRUE(receipt);
        if (!c.vendor.isEmpty())
            pickVendor(*receipt, c.vendor);
        QStringList offered;
        // The picker is closed without a pick, after its order codes are read.
        onEachModal([&](TKTOrder &w) {
            offered = listRows(w, {"order_id"});
            EXPECT_TRUE(clickToolButton(w, "btn_close"));
        });
        ASSERT_TRUE(clickToolButton(*receipt, "btn_from_order"));
        QApplication::processEvents();
        EXPECT_EQ(offered, c.offered) << c.vendor.toStdString();
        EXPECT_EQ(table(*receipt, "item").recordCount(), 0) << "closing without a pick adds nothing";
    }
}

TEST_F(OrderReceipt, WithdrawingTheVerificationInTheOpenWindowLetsTheLinesBeEditedAgain)
{
    // An order with no vendor picked is enough to test withdrawing verification.
    TKTOrder *order = openNew(201);
    ASSERT_TRUE(order);
    enterLine(*order, 0, QStringLiteral("M001"), QStringLiteral("100"), QStringLiteral("0.35"));
    save(*order);
    verifyFully(*order);
    EXPECT_EQ(order->windowCaption(), QStringLiteral("采购订单【已审核】"));
    ASSERT_TRUE(clickToolButton(*order, "btn_unverify"));
    // The caption of the same window changes to unverified, without reopening it.
    EXPECT_EQ(order->windowCaption(), QStringLiteral("采购订单【未审核】")) << messages().toStdString();
    typeIntoCell(*order, 0, "col_unit_price", QStringLiteral("0.4"));
    // The typed price is kept, which shows the lines accept edits again.
    EXPECT_EQ(text(table(*order, "item"), "unit_price"), QStringLiteral("0.4"));
}
