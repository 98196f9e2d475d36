// A customer's order through the windows: a sales order written with lines
// picked by material code, saved and verified; issues made from its open
// lines with 从销售订单生成, partly and then for the rest; what was issued
// written back into the order lines, read again in the order, in its list
// (305) and in the open lines (333) after every step, and given back when an
// issue is deleted.

#include "documentfixture.h"

#include <QAction>

using namespace kt::document;
using namespace kt::document::testing;
using kt::dataset::TClientDataSet;

namespace {

// Each test starts with the main window active. The helpers make documents only through windows,
// with the same typing, picking and buttons a user would use.
class SalesOrder : public DocumentFixture {
protected:
    void SetUp() override
    {
        DocumentFixture::SetUp();
        activateMain();
    }

    // A verified sales order of the customer typed, one line per material:
    // {code, quantity, price}. Its code, or empty.
    QString verifiedOrder(const QString &customer, const QList<QStringList> &lines)
    {
        // EXPECT is used instead of ASSERT because a gtest ASSERT can only return from a function
        // that returns void. On failure, the caller gets an empty code back instead.
        TKTOrder *order = openNew(202);
        EXPECT_TRUE(order) << messages().toStdString();
        if (!order)
            return {};
        pickVendor(*order, customer, "edt_customer");
        // Each entry must hold at least three strings: code, quantity, price. Entry i is typed
        // into grid row i.
        for (qsizetype i = 0; i < lines.size(); ++i)
            enterLine(*order, int(i), lines[i][0], lines[i][1], lines[i][2]);
        save(*order);
        verifyFully(*order);
        return text(table(*order, "head"), "order_id");
    }

    // The open lines as 销售订单未出库明细 shows them, read again with 刷新.
    QStringList openLines(TKTOrder &lines)
    {
        // Reloads first, so the rows reflect what was saved since the window opened. listRows()
        // gives one string per row with the fields joined by '|'.
        EXPECT_TRUE(clickToolButton(lines, "btn_reload"));
        return listRows(lines, {"order_id", "material_id", "order_quantity", "issued_quantity", "open_quantity", "customer_name"});
    }

    // What issues took out of each line of an order, by line.
    QStringList issuedOf(const QString &orderId)
    {
        // coalesce makes a line that nothing has been issued from read 0 instead of empty. An
        // order with two lines and nothing issued yet gives "1|0" and "2|0".
        return rows(QStringLiteral("select i.item_index, coalesce(i.issued_quantity, 0) from im_order_item as i"
                                   " join im_order_head as h on h.order_number = i.order_number"
                                   " where h.order_id='%1' order by i.item_index")
                        .arg(orderId));
    }

    // A new issue with the open lines of the given materials picked with
    // 从销售订单生成; what the pick window offered comes back in offered.
    TKTOrder *issueFrom(const QString &orderId, const QStringList &materials, QStringList *offered)
    {
        // The pick window is modal, so its callback is registered before 从销售订单生成 is clicked. The
        // whole pick happens during that click, and the new issue is returned with whatever lines
        // the pick added.
        TKTOrder *issue = openNew(221);
        EXPECT_TRUE(issue) << messages().toStdString();
        if (!issue)
            return nullptr;
        onEachModal([this, orderId, materials, offered](TKTOrder &w) {
            EXPECT_EQ(w.model().iOrder_type_number, 333);
            if (offered)
                *offered = listRows(w, {"order_id", "material_id", "open_quantity", "unit_price"});
            // The order's lines of the materials are selected, the cursor on the first of them.
            kt::widgets::Grid *g = grid(w, "grid_list");
            TClientDataSet &list = table(w, "list");
            QList<int> wanted;
            int row = 0;
            // row counts dataset rows in list order, the same data-row numbers that
            // indexOfDataRow() and selectedDataRows() use. Only rows of the given order and
            // materials are kept.
            for (list.first(); !list.eof(); list.next(), ++row)
                if (text(list, "order_id") == orderId && materials.contains(text(list, "material_id")))
                    wanted << row;
            // If nothing matches, the window is closed without a pick, so the issue comes back
            // with no lines and the test's own checks fail as well.
            if (!g || wanted.isEmpty()) {
                ADD_FAILURE() << "no open line of " << materials.join(QLatin1Char(',')).toStdString();
                EXPECT_TRUE(clickToolButton(w, "btn_close"));
                return;
            }
            // setRecNo() is one-based, so data row 0 becomes record 1. This puts the cursor on the
            // first wanted line before picking.
            list.setRecNo(wanted.first() + 1);
            for (const int r : wanted)
                g->view()->selectionModel()->select(g->model()->indexOfDataRow(r), QItemSelectionModel::Select | QItemSelectionModel::Rows);
            EXPECT_EQ(g->selectedDataRows(), wanted);
            EXPECT_TRUE(clickToolButton(w, "btn_pick"));
        });
        EXPECT_TRUE(clickToolButton(*issue, "btn_from_order"));
        QApplication::processEvents();
        return issue;
    }
};

} // namespace

TEST_F(SalesOrder, ANewOrderShowsItsColumnsAndButtonsAndNumbersItselfOnSave)
{
    TKTOrder *order = openNew(202);
    ASSERT_TRUE(order) << messages().toStdString();
    EXPECT_EQ(order->windowCaption(), QStringLiteral("销售订单【新建】"));
    for (const auto &[name, caption] : {std::pair{"btn_save", "保存"},
                                        {"btn_verify", "审核"},
                                        {"btn_unverify", "取消审核"},
                                        {"btn_delete", "删除"},
                                        {"btn_new", "新单"},
                                        {"btn_copy_new", "复制新单"},
                                        {"btn_prior", "上一单"},
                                        {"btn_next", "下一单"},
                                        {"btn_export", "导出"},
                                        {"btn_print", "打印"},
                                        {"btn_append_row", "新增行"}}) {
        // qobject_cast yields null if the component is not a QAction. The check then fails and
        // names the button.
        auto *button = qobject_cast<QAction *>(com(*order, name));
        EXPECT_TRUE(button && button->text() == QString::fromUtf8(caption)) << name;
    }
    kt::widgets::Grid *lines = grid(*order, "grid_items");
    ASSERT_TRUE(lines);
    for (const auto &[field, caption] : {std::pair{"material_id", "物料编码"},
                                         {"material_name", "物料名称"},
                                         {"order_unit_number", "单位"},
                                         {"order_quantity", "数量"},
                                         {"unit_price", "单价"},
                                         {"total_value_er", "金额"},
                                         {"issued_quantity", "已出库数量"}}) {
        // A field with no column gives null, and the comparison then fails against an empty
        // caption.
        const kt::widgets::ViewColumn *column = lines->columnByField(QLatin1String(field));
        EXPECT_EQ(column ? column->caption() : QString(), QString::fromUtf8(caption)) << field;
    }
    // These fields must have no column in a sales order's lines.
    for (const char *field : {"in_party_number", "out_party_number", "received_quantity"})
        EXPECT_FALSE(lines->columnByField(QLatin1String(field))) << field;

    // Two lines picked by their codes from the search pop-up; the footers add them up.
    pickVendor(*order, QStringLiteral("东方"), "edt_customer");
    EXPECT_EQ(text(table(*order, "head"), "customer_number"), QStringLiteral("1"));
    enterLine(*order, 0, QStringLiteral("M001"), QStringLiteral("100"), QStringLiteral("1.2"));
    enterLine(*order, 1, QStringLiteral("M003"), QStringLiteral("4"), QStringLiteral("25"));
    EXPECT_EQ(
        listRows(*order, {"item_index", "material_id", "material_name", "order_unit_number", "order_quantity", "total_value_er"}, "item"),
        QStringList({QStringLiteral("1|M001|六角螺栓 M8|1|100|120"), QStringLiteral("2|M003|纸箱 60×40|2|4|100")}));
    // The footer is 220.00: 100 × 1.2 = 120 plus 4 × 25 = 100.
    EXPECT_EQ(lines->footerText(lines->columnByField(QStringLiteral("total_value_er"))), QStringLiteral("220.00"));
    // A quantity typed again: the shown footer follows the line, and back.
    typeIntoCell(*order, 0, "col_order_quantity", QStringLiteral("50"));
    // With 50 typed, the footer is 50 × 1.2 = 60 plus 100, which is 160.00.
    EXPECT_EQ(lines->footerText(lines->columnByField(QStringLiteral("total_value_er"))), QStringLiteral("160.00"));
    typeIntoCell(*order, 0, "col_order_quantity", QStringLiteral("100"));
    EXPECT_EQ(lines->footerText(lines->columnByField(QStringLiteral("total_value_er"))), QStringLiteral("220.00"));
    // Another tax rate: every line's price without tax follows.
    ASSERT_NO_FATAL_FAILURE(typeTaxRate(*order, QStringLiteral("13")));
    // The price without tax is the price divided by 1.13. That gives 1.2 / 1.13 ≈ 1.0619 and 25 /
    // 1.13 ≈ 22.1239, to four places.
    EXPECT_EQ(listRows(*order, {"item_tax_rate", "unit_price_notax"}, "item"),
              QStringList({QStringLiteral("13|1.0619"), QStringLiteral("13|22.1239")}));
    save(*order);
    const QString orderId = text(table(*order, "head"), "order_id");
    // A saved order gets a 14-character code that starts with "XS".
    EXPECT_TRUE(orderId.startsWith(QStringLiteral("XS")) && orderId.size() == 14) << orderId.toStdString();
    EXPECT_EQ(
        rows(QStringLiteral("select order_type_number, customer_number, tax_rate, main_item_value_er from im_order_head where order_id='")
             + orderId + QLatin1Char('\'')),
        QStringList{QStringLiteral("202|1|13|220")});
    verifyFully(*order);
    EXPECT_EQ(order->windowCaption(), QStringLiteral("销售订单【已审核】"));

    // 新单 starts the next order in the same window; it counts on.
    ASSERT_TRUE(clickToolButton(*order, "btn_new"));
    // 新单 resets the same window to a new document, with no lines and the default remark.
    EXPECT_EQ(order->model().iDocStat, 1);
    EXPECT_EQ(table(*order, "item").recordCount(), 0);
    EXPECT_EQ(text(table(*order, "head"), "remark"), QStringLiteral("新销售订单"));
    enterLine(*order, 0, QStringLiteral("M002"), QStringLiteral("10"), QStringLiteral("0.5"));
    save(*order);
    const QString nextId = text(table(*order, "head"), "order_id");
    // The next code shares its first 10 characters with the last one, and its last four digits are
    // one higher, so …0001 is followed by …0002.
    EXPECT_EQ(nextId.left(10), orderId.left(10));
    EXPECT_EQ(nextId.right(4).toInt(), orderId.right(4).toInt() + 1) << nextId.toStdString();
    EXPECT_TRUE(presenter.messages.isEmpty()) << messages().toStdString();
}

TEST_F(SalesOrder, IssuesMadeFromTheOrderWriteBackWhatTheyTookAndTheListsShowTheRest)
{
    // Enough in 原料仓 for every issue below: a receipt of 200 M001 and 100 M002.
    TKTOrder *receipt = openNew(211);
    ASSERT_TRUE(receipt) << messages().toStdString();
    enterLine(*receipt, 0, QStringLiteral("M001"), QStringLiteral("200"), QStringLiteral("0.3"));
    enterLine(*receipt, 1, QStringLiteral("M002"), QStringLiteral("100"), QStringLiteral("0.1"));
    save(*receipt);
    receipt->close();

    const QString orderId = verifiedOrder(QStringLiteral("东方"), {{QStringLiteral("M001"), QStringLiteral("100"), QStringLiteral("1.2")},
                                                                   {QStringLiteral("M002"), QStringLiteral("50"), QStringLiteral("0.5")}});
    ASSERT_FALSE(orderId.isEmpty());
    TKTOrder *list = openQuery(305);
    ASSERT_TRUE(list) << messages().toStdString();
    EXPECT_EQ(list->windowCaption(), QStringLiteral("销售订单查询"));
    // The order list shows 150 open: 100 M001 plus 50 M002, with nothing issued yet.
    EXPECT_EQ(openInList(*list, orderId), QStringLiteral("150"));
    // 打开 on the list's row opens the order in a tab.
    const int tabs = main->mainPage()->count();
    ASSERT_TRUE(table(*list, "list").locate(QStringLiteral("order_id"), orderId));
    ASSERT_TRUE(clickToolButton(*list, "btn_open"));
    // 打开 adds exactly one tab to the main page, and the new current window holds the listed order.
    ASSERT_EQ(main->mainPage()->count(), tabs + 1);
    TKTOrder *opened = current();
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->model().iOrder_type_number, 202);
    EXPECT_EQ(text(table(*opened, "head"), "order_id"), orderId);
    EXPECT_EQ(text(table(*opened, "head"), "customer_name"), QStringLiteral("东方机械厂"));
    opened->close();
    TKTOrder *open = openQuery(333);
    ASSERT_TRUE(open) << messages().toStdString();
    EXPECT_EQ(open->windowCaption(), QStringLiteral("销售订单未出库明细"));
    // Each open line reads order, material, ordered, issued, open, customer. Here, open is the
    // ordered quantity less the issued one.
    EXPECT_EQ(openLines(*open),
              QStringList({orderId + QStringLiteral("|M001|100|0|100|东方机械厂"), orderId + QStringLiteral("|M002|50|0|50|东方机械厂")}));

    // The first issue takes the M001 line, and 60 of its 100 leave.
    QStringList offered;
    TKTOrder *first = issueFrom(orderId, {QStringLiteral("M001")}, &offered);
    ASSERT_TRUE(first);
    // The pick window offers both of the order's lines, with their open quantities and prices,
    // even though only M001 is picked.
    EXPECT_EQ(offered, QStringList({orderId + QStringLiteral("|M001|100|1.2"), orderId + QStringLiteral("|M002|50|0.5")}));
    TClientDataSet &lines = table(*first, "item");
    ASSERT_EQ(lines.recordCount(), 1) << messages().toStdString();
    lines.first();
    EXPECT_EQ(listRows(*first, {"material_id", "order_quantity", "unit_price", "out_party_number", "total_value_er", "mapping_item_number"},
                       "item"),
              QStringList{QStringLiteral("M001|100|1.2|1|120|1")});
    EXPECT_EQ(text(table(*first, "head"), "customer_name"), QStringLiteral("东方机械厂")) << "the issue takes the order's customer";
    typeIntoCell(*first, 0, "col_order_quantity", QStringLiteral("60"));
    save(*first);
    EXPECT_EQ(issuedOf(orderId), QStringList({QStringLiteral("1|60"), QStringLiteral("2|0")}));
    EXPECT_EQ(openInList(*list, orderId), QStringLiteral("90"));
    EXPECT_EQ(openLines(*open),
              QStringList({orderId + QStringLiteral("|M001|100|60|40|东方机械厂"), orderId + QStringLiteral("|M002|50|0|50|东方机械厂")}));

    // The order shows what left, read-only.
    const int orderNumber =
        rows(QStringLiteral("select order_number from im_order_head where order_id='") + orderId + QLatin1Char('\'')).value(0).toInt();
    TKTOrder *order = openExisting(202, orderNumber);
    ASSERT_TRUE(order);
    EXPECT_EQ(listRows(*order, {"material_id", "issued_quantity"}, "item"),
              QStringList({QStringLiteral("M001|60"), QStringLiteral("M002|")}));
    kt::widgets::Grid *orderLines = grid(*order, "grid_items");
    ASSERT_TRUE(orderLines && orderLines->columnByName(QStringLiteral("col_issued_quantity")));
    order->close();

    // The second issue takes the rest of both lines.
    TKTOrder *second = issueFrom(orderId, {QStringLiteral("M001"), QStringLiteral("M002")}, &offered);
    ASSERT_TRUE(second);
    // Only the 100 − 60 = 40 left of M001 is offered now, next to the untouched 50 of M002.
    EXPECT_EQ(offered, QStringList({orderId + QStringLiteral("|M001|40|1.2"), orderId + QStringLiteral("|M002|50|0.5")}));
    EXPECT_EQ(listRows(*second, {"material_id", "order_quantity", "total_value_er"}, "item"),
              QStringList({QStringLiteral("M001|40|48"), QStringLiteral("M002|50|25")}));
    save(*second);
    EXPECT_EQ(issuedOf(orderId), QStringList({QStringLiteral("1|100"), QStringLiteral("2|50")}));
    EXPECT_EQ(openInList(*list, orderId), QStringLiteral("0"));
    // With both lines fully issued, the list shows 0 and the open lines show no row for the order.
    EXPECT_EQ(openLines(*open), QStringList{}) << "an order issued in full offers nothing";

    // The first issue deleted: its 60 are open again.
    presenter.messages.clear();
    // The first issue's window is still open. Deleting it there gives its 60 back, so M001 stands
    // at 100 − 60 = 40 issued.
    ASSERT_TRUE(clickToolButton(*first, "btn_delete"));
    EXPECT_EQ(issuedOf(orderId), QStringList({QStringLiteral("1|40"), QStringLiteral("2|50")})) << messages().toStdString();
    EXPECT_EQ(openInList(*list, orderId), QStringLiteral("60"));
    EXPECT_EQ(openLines(*open), QStringList{orderId + QStringLiteral("|M001|100|40|60|东方机械厂")});
    // Stock is 200 − 40 = 160 M001 and 100 − 50 = 50 M002, since only the second issue remains.
    EXPECT_EQ(
        rows(QStringLiteral("select material_number, quantity from im_warehouse_stock where warehouse_number=1 order by material_number")),
        QStringList({QStringLiteral("1|160"), QStringLiteral("2|50")}))
        << "the stock follows the issues";
    EXPECT_EQ(errorLogLines(QString()), 0) << "nothing went into the error journal";
}

TEST_F(SalesOrder, TheOpenLinesOfferedAreThoseOfTheIssuesCustomerAndOfVerifiedOrdersOnly)
{
    QStringList ids;
    for (const QString &customer : {QStringLiteral("东方"), QStringLiteral("华东")})
        ids << verifiedOrder(customer, {{QStringLiteral("M002"), QStringLiteral("50"), QStringLiteral("0.08")}});
    // An order never verified is not offered.
    TKTOrder *unverified = openNew(202);
    ASSERT_TRUE(unverified);
    pickVendor(*unverified, QStringLiteral("东方"), "edt_customer");
    enterLine(*unverified, 0, QStringLiteral("M001"), QStringLiteral("5"), QStringLiteral("1"));
    // This order is saved but never verified. It has M001, while the verified orders have M002,
    // and it must not appear in any case below.
    save(*unverified);

    const struct {
        QString customer; // typed into the issue's customer; empty: none chosen
        QStringList offered;
    } cases[] = {
        {QString(), ids},
        {QStringLiteral("东方"), {ids[0]}},
        {QStringLiteral("华东"), {ids[1]}},
    };
    for (const auto &c : cases) {
        // Names the case in any failure message. The no-customer case shows an empty name.
        SCOPED_TRACE(c.customer.toStdString());
        TKTOrder *issue = openNew(221);
        ASSERT_TRUE(issue);
        if (!c.customer.isEmpty())
            pickVendor(*issue, c.customer, "edt_customer");
        QStringList offered;
        // Each case only reads what is offered and closes the window without a pick.
        onEachModal([&](TKTOrder &w) {
            offered = listRows(w, {"order_id"});
            EXPECT_TRUE(clickToolButton(w, "btn_close"));
        });
        ASSERT_TRUE(clickToolButton(*issue, "btn_from_order"));
        QApplication::processEvents();
        EXPECT_EQ(offered, c.offered);
        // Since no line was picked, the issue stays without lines in every case.
        EXPECT_EQ(table(*issue, "item").recordCount(), 0) << "closing without a pick adds nothing";
    }
}
