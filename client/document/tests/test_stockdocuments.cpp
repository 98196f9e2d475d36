// The stock documents and queries of the starter company in their windows:
// goods receipt, sales issue and transfer open new, show their columns and
// default a picked material's warehouses; the balance, FIFO and list queries
// open, refresh and show what the stock tables hold.

#include "documentfixture.h"

#include "platform/widgets/grid.h"

#include <QAction>
#include <QDate>

using namespace kt::document;
using namespace kt::document::testing;
using kt::dataset::TClientDataSet;

namespace {

// Pairs a dataset field with the caption its grid column must show. The field is read as Latin-1
// and the caption as UTF-8.
struct Column {
    const char *field, *caption;
};

class StockDocuments : public DocumentFixture {
protected:
    // A field with no column compares an empty QString with the caption, so a missing column fails
    // with the field name in the message instead of dereferencing null.
    static void expectColumns(kt::widgets::Grid &g, std::initializer_list<Column> columns)
    {
        for (const Column &c : columns) {
            const kt::widgets::ViewColumn *column = g.columnByField(QLatin1String(c.field));
            EXPECT_EQ(column ? column->caption() : QString(), QString::fromUtf8(c.caption)) << c.field;
        }
    }
};

} // namespace

// For each of the three stock documents, opens a new window and checks its caption with the 【新建】
// suffix, which partner editor the head has, the ten toolbar actions and their texts, and which
// line columns are present or absent. It then enters two lines by picking M004 from the search
// pop-up.
TEST_F(StockDocuments, ANewDocumentShowsItsColumnsAndAPickedMaterialTakesTheDefaultWarehouses)
{
    // One stock document type, with what its new window must show and what picking a material must
    // default.
    struct Case {
        int type;
        const char *caption;
        // Exactly one of the two partner checks below expects an editor, or neither does when this
        // is nullptr, as for the transfer.
        const char *partner; // the head's vendor or customer editor, or nullptr
        std::initializer_list<Column> columns;
        // Fields that must have no column in the line grid.
        std::initializer_list<const char *> absent;
        // The warehouses a picked material gives a line that has none.
        std::initializer_list<std::pair<const char *, int>> warehouses;
    };
    // A receipt has only the in warehouse, an issue only the out warehouse, and a transfer has
    // both but no price or amount columns.
    const Case cases[] = {
        {211, "采购入库单", "edt_vendor",
         {{"material_id", "物料编码"}, {"material_name", "物料名称"}, {"order_unit_number", "单位"}, {"in_party_number", "入库仓库"},
          {"order_quantity", "数量"}, {"unit_price", "单价"}, {"total_value_er", "金额"}},
         {"out_party_number"},
         {{"in_party_number", 1}}},
        {221, "销售出库单", "edt_customer",
         {{"material_id", "物料编码"}, {"material_name", "物料名称"}, {"order_unit_number", "单位"}, {"out_party_number", "出库仓库"},
          {"order_quantity", "数量"}, {"unit_price", "单价"}, {"total_value_er", "金额"}},
         {"in_party_number"},
         {{"out_party_number", 1}}},
        {231, "调拨单", nullptr,
         {{"material_id", "物料编码"}, {"material_name", "物料名称"}, {"order_unit_number", "单位"}, {"out_party_number", "调出仓库"},
          {"in_party_number", "调入仓库"}, {"order_quantity", "数量"}},
         {"unit_price", "total_value_er"},
         {{"out_party_number", 1}, {"in_party_number", 2}}},
    };
    // The mouse clicks and typed keys below go to the active window, so the main window must be
    // active before any document opens.
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        TKTOrder *w = openNew(c.type);
        ASSERT_TRUE(w) << messages().toStdString();
        EXPECT_EQ(w->windowCaption(), QString::fromUtf8(c.caption) + QStringLiteral("【新建】"));
        // findComByName gives a positive number only when the component exists, so this compares
        // "has a vendor editor" with "the case names edt_vendor".
        EXPECT_EQ(w->findComByName(QStringLiteral("edt_vendor")) > 0, c.partner && QByteArray(c.partner) == "edt_vendor");
        EXPECT_EQ(w->findComByName(QStringLiteral("edt_customer")) > 0, c.partner && QByteArray(c.partner) == "edt_customer");
        for (const auto &[name, text] : {std::pair{"btn_save", "保存"}, {"btn_verify", "审核"}, {"btn_unverify", "取消审核"}, {"btn_delete", "删除"},
                                         {"btn_new", "新单"}, {"btn_copy_new", "复制新单"}, {"btn_prior", "上一单"}, {"btn_next", "下一单"},
                                         {"btn_export", "导出"}, {"btn_print", "打印"}}) {
            // com gives nullptr for an unknown name, and qobject_cast gives nullptr for a
            // non-action, so either way the check fails with the button name.
            auto *button = qobject_cast<QAction *>(com(*w, name));
            EXPECT_TRUE(button && button->text() == QString::fromUtf8(text)) << name;
        }
        kt::widgets::Grid *lines = grid(*w, "grid_items");
        ASSERT_TRUE(lines);
        expectColumns(*lines, c.columns);
        for (const char *field : c.absent)
            EXPECT_FALSE(lines->columnByField(QLatin1String(field))) << field;

        // Two lines whose material is picked by its code: the first without
        // warehouses gets the defaults, the second keeps the other warehouse
        // chosen before.
        TClientDataSet &items = table(*w, "item");
        // Each line is appended with the toolbar button before its material cell is edited.
        for (const int line : {0, 1}) {
            SCOPED_TRACE(line);
            ASSERT_TRUE(clickToolButton(*w, "btn_append_row"));
            const auto expected = [line](int number) { return line == 0 ? number : 3 - number; };
            // Only the second line gets warehouses before the material is picked, which shows that
            // picking keeps warehouses a line already has.
            if (line == 1) {
                QVariantMap chosen;
                for (const auto &[field, number] : c.warehouses)
                    chosen.insert(QLatin1String(field), expected(number));
                set(items, chosen);
            }
            QLineEdit *code = editCell(lines, line, "col_material_id");
            ASSERT_TRUE(code);
            typeText(code, QStringLiteral("M004"));
            // Typing the code opens the Grid_Search pop-up. Down moves into it and Return on its
            // view picks the row.
            auto *popup = w->findChild<kt::widgets::Grid *>(QStringLiteral("Grid_Search"));
            ASSERT_TRUE(popup && popup->isVisible()) << messages().toStdString();
            QTest::keyClick(code, Qt::Key_Down);
            QTest::keyClick(popup->view(), Qt::Key_Return);
            ASSERT_EQ(items.recNo(), line + 1);
            EXPECT_EQ(items.fieldByName(QStringLiteral("material_number"))->asInteger(), 4);
            EXPECT_EQ(items.fieldByName(QStringLiteral("order_unit_number"))->asInteger(), 3);
            // The three stock mapping dimensions must be filled with 0, not left null, because a
            // null would fail the first check even though asInteger reads it as 0.
            for (const char *dimension : {"stock_mapping_number1", "stock_mapping_number2", "stock_mapping_number3"}) {
                EXPECT_FALSE(items.fieldByName(QLatin1String(dimension))->isNull()) << dimension;
                EXPECT_EQ(items.fieldByName(QLatin1String(dimension))->asInteger(), 0) << dimension;
            }
            for (const auto &[field, number] : c.warehouses) {
                EXPECT_EQ(items.fieldByName(QLatin1String(field))->asInteger(), expected(number)) << field;
                // The grid shows warehouse 1 as 原料仓 and warehouse 2 as 成品仓, so this checks the
                // lookup text as well as the stored number.
                EXPECT_EQ(lines->displayText(line, lines->columnByField(QLatin1String(field))),
                          expected(number) == 1 ? QStringLiteral("原料仓") : QStringLiteral("成品仓"))
                    << field;
            }
            EXPECT_EQ(lines->displayText(line, lines->columnByField(QStringLiteral("order_unit_number"))), QStringLiteral("千克"));
        }
        // Any message the presenter collected during this document fails the case.
        EXPECT_TRUE(presenter.messages.isEmpty()) << messages().toStdString();
    }
}

// Opens all five stock queries over empty tables, fills the stock tables straight through SQL,
// then reloads each window and compares its columns, rows and footer sum with what was inserted.
TEST_F(StockDocuments, TheStockQueriesRefreshToWhatTheStockTablesHold)
{
    struct Case {
        int type;
        const char *caption;
        std::initializer_list<Column> columns;
        std::initializer_list<const char *> fields; // of the rows compared
        QStringList rows;
        // The footer must show the column's sum with two decimals. For the balances that is 100 -
        // 2 + 5 = 103.00, and for FIFO it is 70 + 30 + 5 = 105.00.
        const char *sumField, *sum; // a footer sum, or nullptr
    };
    const Case cases[] = {
        {311, "库存余额",
         {{"party_name", "仓库"}, {"material_id", "物料编码"}, {"material_name", "物料名称"}, {"material_1", "规格"}, {"unit_name", "单位"},
          {"quantity", "数量"}},
         {"warehouse_number", "party_name", "material_number", "material_id", "material_1", "unit_name", "quantity"},
         {QStringLiteral("1|原料仓|1|M001|8×30 镀锌|个|100"), QStringLiteral("1|原料仓|4|M004||千克|-2"),
          QStringLiteral("2|成品仓|3|M003||箱|5")},
         "quantity", "103.00"},
        {312, "先进先出明细",
         {{"material_id", "物料编码"}, {"material_name", "物料名称"}, {"issue_date", "出库日期"}, {"issue_order_id", "出库单号"},
          {"issue_item_number", "出库行"}, {"receipt_date", "入库日期"}, {"receipt_order_id", "入库单号"}, {"receipt_item_number", "入库行"},
          {"quantity", "数量"}, {"unit_price", "入库单价"}},
         {"material_id", "material_name", "issue_order_id", "issue_item_number", "receipt_order_id", "receipt_item_number", "quantity",
          "unit_price"},
         {QStringLiteral("M001|六角螺栓 M8|CK202406050001|1|RK202406010001|1|70|0.3"),
          QStringLiteral("M001|六角螺栓 M8|CK202406050001|1|RK202406020001|1|30|0.4"),
          QStringLiteral("M002|不锈钢垫圈|CK202406050001|2|RK202406020001|2|5|0.1")},
         "quantity", "105.00"},
        {321, "采购入库单查询", {{"order_id", "单号"}, {"vendor_name", "供应商"}}, {"order_id", "vendor_name"},
         {QStringLiteral("RK202406020001|光明电器"), QStringLiteral("RK202406010001|宏达五金")}, nullptr, nullptr},
        {322, "销售出库单查询", {{"order_id", "单号"}, {"customer_name", "客户"}}, {"order_id", "customer_name"},
         {QStringLiteral("CK202406050001|东方机械厂")}, nullptr, nullptr},
        {323, "调拨单查询", {{"order_id", "单号"}, {"main_item_count", "行数"}}, {"order_id", "main_item_count"},
         {QStringLiteral("DB202406060001|1")}, nullptr, nullptr},
    };
    // Every window opens over empty stock tables first.
    QList<TKTOrder *> windows;
    // Opening before any data exists means the rows compared later can only come from the reload.
    for (const Case &c : cases) {
        TKTOrder *w = openQuery(c.type);
        ASSERT_TRUE(w) << c.type << messages().toStdString();
        EXPECT_EQ(w->windowCaption(), QString::fromUtf8(c.caption));
        EXPECT_TRUE(table(*w, "list").isEmpty()) << c.type;
        windows << w;
    }

    // Two receipts, an issue FIFO matched to both, a transfer and a deleted
    // receipt; balances in both warehouses, one of them used up.
    const QString head = QStringLiteral("insert into im_order_head (order_number, order_type_number, order_id, order_date, vendor_number, customer_number, "
                       "main_item_count, f_delete) values ");
    const QString item = QStringLiteral("insert into im_order_item (order_number, item_number, order_type_number, material_number, quantity, unit_price, "
                       "f_delete) values ");
    const QString fifo = QStringLiteral("insert into im_fifo (issue_date, issue_order_number, issue_item_number, receipt_date, receipt_order_number, "
                       "receipt_item_number, material_number, quantity) values ");
    const QString stock = QStringLiteral("insert into im_warehouse_stock (warehouse_number, material_number, stock_mapping_number1, stock_mapping_number2, "
                        "stock_mapping_number3, quantity) values ");
    // The statements run as one batch separated by semicolons. The expected balance rows leave out
    // the zero stock of material 2. The receipt list leaves out order 14, marked deleted, and
    // lists the newer receipt first. The FIFO rows are expected in an order other than the one
    // they were inserted in.
    sql(QStringList{
        head + QStringLiteral("(10, 211, 'RK202406010001', '2024-06-01', 1, null, 1, 0)"),
        head + QStringLiteral("(11, 211, 'RK202406020001', '2024-06-02', 2, null, 2, 0)"),
        head + QStringLiteral("(12, 221, 'CK202406050001', '2024-06-05', null, 1, 2, 0)"),
        head + QStringLiteral("(13, 231, 'DB202406060001', '2024-06-06', null, null, 1, 0)"),
        head + QStringLiteral("(14, 211, 'RK202406070001', '2024-06-07', 1, null, 1, 1)"),
        item + QStringLiteral("(10, 1, 211, 1, 70, 0.3, 0)"),
        item + QStringLiteral("(11, 1, 211, 1, 50, 0.4, 0)"),
        item + QStringLiteral("(11, 2, 211, 2, 5, 0.1, 0)"),
        fifo + QStringLiteral("('2024-06-05', 12, 2, '2024-06-02', 11, 2, 2, 5)"),
        fifo + QStringLiteral("('2024-06-05', 12, 1, '2024-06-02', 11, 1, 1, 30)"),
        fifo + QStringLiteral("('2024-06-05', 12, 1, '2024-06-01', 10, 1, 1, 70)"),
        stock + QStringLiteral("(2, 3, 0, 0, 0, 5)"),
        stock + QStringLiteral("(1, 4, 0, 0, 0, -2)"),
        stock + QStringLiteral("(1, 2, 0, 0, 0, 0)"),
        stock + QStringLiteral("(1, 1, 0, 0, 0, 100)"),
    }
            .join(QLatin1Char(';')));

    // windows was filled in case order, so index i pairs each window with its case.
    for (qsizetype i = 0; i < windows.size(); ++i) {
        const Case &c = cases[i];
        TKTOrder &w = *windows[i];
        SCOPED_TRACE(c.type);
        kt::widgets::Grid *list = grid(w, "grid_list");
        ASSERT_TRUE(list);
        expectColumns(*list, c.columns);
        for (const char *button : {"btn_reload", "btn_export", "btn_close"})
            EXPECT_TRUE(qobject_cast<QAction *>(com(w, button))) << button;

        // Clearing the recorded queries first lets the next check prove that the click sent a new
        // read.
        backend->queries.clear();
        click(w, "btn_reload");
        EXPECT_FALSE(backend->queries.isEmpty()) << "the list is read again";
        EXPECT_EQ(listRows(w, c.fields), c.rows);
        if (c.sumField) {
            EXPECT_EQ(list->footerText(list->columnByField(QLatin1String(c.sumField))), QString::fromUtf8(c.sum));
        }
        EXPECT_TRUE(presenter.messages.isEmpty()) << messages().toStdString();
    }
    // The error journal is read once at the end, so an error from any of the five windows fails
    // this check.
    EXPECT_EQ(errorLogLines(QString()), 0) << "nothing went into the error journal";
}
