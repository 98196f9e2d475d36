// A newcomer's day in stock, through the windows: goods received, sold and
// moved to the other warehouse with keys and clicks, the balances and the
// FIFO ledger read back in their queries, and the data maintenance window
// putting wrong balances and matches right, or stopping when asked.

#include "documentfixture.h"

#include "client/saving/maintenanceprogress.h"
#include "platform/widgets/grid.h"

#include <QApplication>
#include <QDate>
#include <QPushButton>
#include <QTimer>

using namespace kt::document;
using namespace kt::document::testing;
using kt::dataset::TClientDataSet;

namespace {

class StockFlow : public DocumentFixture {
protected:

    // A new document of the type with one line of M001, saved with the toolbar.
    QString postOne(int type, const QString &quantity, const QString &price)
    {
        TKTOrder *w = openNew(type);
        EXPECT_TRUE(w) << messages().toStdString();
        if (!w)
            return {};
        enterLine(*w, 0, QStringLiteral("M001"), quantity, price);
        presenter.messages.clear();
        EXPECT_TRUE(clickToolButton(*w, "btn_save"));
        EXPECT_TRUE(presenter.messages.isEmpty()) << messages().toStdString();
        EXPECT_EQ(w->model().iDocStat, 2) << type << " is saved";
        return table(*w, "head").fieldByName(QStringLiteral("order_id"))->asString();
    }

    // Clicks the stop button of the maintenance progress window once it shows
    // (the window lets events through before the first material).
    struct StopWhenShown : QObject {
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            auto *progress = qobject_cast<kt::saving::TMaintenanceProgress *>(watched);
            if (progress && event->type() == QEvent::Show && !clicked) {
                clicked = true;
                QTimer::singleShot(0, progress, [progress] {
                    QTest::mouseClick(progress->findChild<QPushButton *>(QStringLiteral("btn_cancel")), Qt::LeftButton);
                });
            }
            return false;
        }
        bool clicked = false;
    };
};

} // namespace

TEST_F(StockFlow, ReceiveIssueAndTransferThenReadTheBalancesAndTheFifoLedger)
{
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    const QString receipt = postOne(211, QStringLiteral("100"), QStringLiteral("0.35"));
    const QString issue = postOne(221, QStringLiteral("30"), QStringLiteral("0.5"));
    const QString transfer = postOne(231, QStringLiteral("20"), QString());
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    EXPECT_EQ(receipt, QStringLiteral("RK") + today + QStringLiteral("0001"));
    EXPECT_EQ(issue, QStringLiteral("CK") + today + QStringLiteral("0001"));
    EXPECT_EQ(transfer, QStringLiteral("DB") + today + QStringLiteral("0001"));

    TKTOrder *balances = openQuery(311);
    ASSERT_TRUE(balances) << messages().toStdString();
    EXPECT_EQ(listRows(*balances, {"party_name", "material_id", "quantity"}),
              (QStringList{QStringLiteral("原料仓|M001|50"), QStringLiteral("成品仓|M001|20")}));
    kt::widgets::Grid *balanceGrid = grid(*balances, "grid_list");
    ASSERT_TRUE(balanceGrid);
    EXPECT_EQ(balanceGrid->footerText(balanceGrid->columnByField(QStringLiteral("quantity"))), QStringLiteral("70.00"));

    TKTOrder *ledger = openQuery(312);
    ASSERT_TRUE(ledger) << messages().toStdString();
    EXPECT_EQ(listRows(*ledger, {"material_id", "issue_order_id", "issue_item_number", "receipt_order_id", "receipt_item_number", "quantity", "unit_price"}),
              QStringList{QStringLiteral("M001|%1|1|%2|1|30|0.35").arg(issue, receipt)});

    // A second issue larger than what is left in the raw-material store is refused.
    TKTOrder *more = openNew(221);
    ASSERT_TRUE(more);
    enterLine(*more, 0, QStringLiteral("M001"), QStringLiteral("60"), QStringLiteral("0.5"));
    presenter.messages.clear();
    ASSERT_TRUE(clickToolButton(*more, "btn_save"));
    EXPECT_EQ(presenter.messages, QStringList{QStringLiteral("销售出库单【新建】| 物料：M001 六角螺栓 M8 8×30 镀锌 库存数量不足")});
    EXPECT_EQ(more->model().iDocStat, 1);
    ASSERT_TRUE(clickToolButton(*balances, "btn_reload"));
    EXPECT_EQ(listRows(*balances, {"party_name", "quantity"}), (QStringList{QStringLiteral("原料仓|50"), QStringLiteral("成品仓|20")}));
}

TEST_F(StockFlow, TheDataMaintenanceWindowPutsBalancesAndMatchesRightOrStopsWhenAsked)
{
    postOne(211, QStringLiteral("100"), QStringLiteral("0.35"));
    postOne(221, QStringLiteral("30"), QStringLiteral("0.5"));
    const QStringList goodMatches = rows(QStringLiteral("select issue_order_number, receipt_order_number, quantity from im_fifo"));
    ASSERT_EQ(goodMatches.size(), 1);

    // A balance and a match gone wrong, as after an interrupted repair.
    sql(QStringLiteral("update im_warehouse_stock set quantity = 7; update im_fifo set quantity = 3"));
    TKTOrder *w = openQuery(241);
    ASSERT_TRUE(w) << messages().toStdString();
    EXPECT_EQ(w->windowCaption(), QStringLiteral("数据维护"));
    EXPECT_EQ(listRows(*w, {"party_name", "material_id", "quantity", "line_quantity"}), QStringList{QStringLiteral("原料仓|M001|7|70")});

    // Stopped at once: nothing has changed.
    presenter.messages.clear();
    StopWhenShown stopper;
    qApp->installEventFilter(&stopper);
    ASSERT_TRUE(clickToolButton(*w, "btn_rebuild_fifo"));
    qApp->removeEventFilter(&stopper);
    EXPECT_TRUE(stopper.clicked);
    EXPECT_EQ(presenter.messages, (QStringList{QStringLiteral("数据维护|数据整理已取消"), QStringLiteral("数据维护|先进先出重算没有完成，请稍后重试。")}));
    EXPECT_EQ(rows(QStringLiteral("select quantity from im_fifo")), QStringList{QStringLiteral("3")});

    presenter.messages.clear();
    ASSERT_TRUE(clickToolButton(*w, "btn_check_stock"));
    EXPECT_EQ(presenter.messages, QStringList{QStringLiteral("数据维护|数据整理完成，请刷新查看。")});
    EXPECT_EQ(rows(QStringLiteral("select quantity from im_warehouse_stock")), QStringList{QStringLiteral("70")});
    EXPECT_EQ(rows(QStringLiteral("select issue_order_number, receipt_order_number, quantity from im_fifo")), goodMatches);
    ASSERT_TRUE(clickToolButton(*w, "btn_reload"));
    EXPECT_TRUE(table(*w, "list").isEmpty());

    // On data that agrees, the maintenance changes nothing.
    presenter.messages.clear();
    ASSERT_TRUE(clickToolButton(*w, "btn_check_stock"));
    EXPECT_EQ(presenter.messages, QStringList{QStringLiteral("数据维护|数据整理完成，请刷新查看。")});
    EXPECT_EQ(rows(QStringLiteral("select quantity from im_warehouse_stock")), QStringList{QStringLiteral("70")});
    EXPECT_EQ(rows(QStringLiteral("select issue_order_number, receipt_order_number, quantity from im_fifo")), goodMatches);
}
