// A working day of the starter company, through the client program's own
// windows. Each step is one run of the program (one sign-in), in the order
// scripts/tests/test_businessday.sh gives:
//
//   1 张采购 writes a purchase order of two materials typed by their codes;
//   2 the administrator reads the message that it waits, and verifies it;
//   3 张采购 reads that it was verified, receives part of it with
//     从采购订单生成, verifies the receipt and prints it to PDF;
//   4 the administrator sells to a customer and issues part of the sale
//     with 从销售订单生成; the stock and FIFO lists show the result;
//   5 after that restart every list and document still shows the same.
//
// The figures checked are worked out here from the numbers typed in.

#include "businessday.h"

#include "client/document/filedialogs.h"
#include "client/document/openers.h"
#include "client/document/tests/windowdriving.h"
#include "client/messaging/messageform.h"
#include "client/shell/menuwidgets.h"
#include "platform/report/reportpreview.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTabWidget>
#include <gtest/gtest.h>

using namespace kt::document;
using namespace kt::document::testing;
using kt::day::ClientRun;
using kt::dataset::TClientDataSet;

namespace {

// The menu's blocks and entries.
constexpr int kPurchaseBlock = 11000, kSalesBlock = 12000, kStockBlock = 13000;
constexpr int kPurchaseOrderEntry = 11101, kPurchaseListEntry = 11201;
constexpr int kSalesOrderEntry = 12201, kIssueEntry = 12202, kSalesListEntry = 12301;
constexpr int kReceiptEntry = 13201, kStockEntry = 13301, kFifoEntry = 13302, kReceiptListEntry = 13303;

const QString kPurchaser = QStringLiteral("张采购");
const QString kPurchaserPassword = QStringLiteral("1234");
const QString kAdmin = QStringLiteral("admin");
const QString kAdminPassword = QStringLiteral("admin");

// What is typed in during the day.
struct Line {
    QString code;
    double quantity;
    double price;
};
const Line kOrdered[] = {{QStringLiteral("M001"), 100, 0.35}, {QStringLiteral("M005"), 200, 0.12}};
const double kReceived[] = {60, 200}; // of each ordered line
const Line kSold[] = {{QStringLiteral("M001"), 50, 0.6}, {QStringLiteral("M005"), 150, 0.2}};
const double kIssued[] = {50, 100}; // of each sold line

// A number as the lists show it: no trailing zeros.
QString figure(double value)
{
    return QLocale::c().toString(value, 'g', 12);
}

// The folder the day's files go to: the printed PDF, the codes the documents got.
QString outputDir()
{
    const QString dir = qEnvironmentVariable("KT_DAY_OUTPUT", QDir::tempPath());
    QDir().mkpath(dir);
    return dir;
}

// A saved document's code, checked against its numbering rule (the prefix,
// the date and the day's first number) and kept for the steps after this
// run: a day that crosses midnight keeps the codes it was given.
void rememberCode(const char *prefix, const QString &code)
{
    EXPECT_TRUE(QRegularExpression(QLatin1String("^") + QLatin1String(prefix) + QLatin1String("20\\d{6}0001$")).match(code).hasMatch())
        << code.toStdString();
    QSettings(QDir(outputDir()).filePath(QStringLiteral("codes.ini")), QSettings::IniFormat).setValue(QLatin1String(prefix), code);
}

// The code a document of the day got in an earlier step.
QString codeOf(const char *prefix)
{
    return QSettings(QDir(outputDir()).filePath(QStringLiteral("codes.ini")), QSettings::IniFormat).value(QLatin1String(prefix)).toString();
}

// Runs one sign-in of the day; the program must end normally, and any
// message box it raised is a failure unless the step expected it.
void runAs(const QString &user, const QString &password, const std::function<void(ClientRun &)> &work,
           const QStringList &expectedBoxes = {})
{
    ClientRun client(user, password);
    EXPECT_EQ(client.run(work), 0);
    QStringList unexpected;
    for (const QString &box : client.boxes)
        if (!box.endsWith(QStringLiteral("确定要退出系统吗？")) && !expectedBoxes.contains(box.section(QLatin1Char('|'), 1)))
            unexpected << box;
    EXPECT_TRUE(unexpected.isEmpty()) << unexpected.join(QLatin1Char('\n')).toStdString();
}

// The row of a list whose field has the value, refreshed first; -1 when none.
int rowOf(TKTOrder &list, const char *field, const QString &value)
{
    EXPECT_TRUE(clickToolButton(list, "btn_reload"));
    TClientDataSet &rows = documentTable(list, "list");
    int row = 0;
    for (rows.first(); !rows.eof(); rows.next(), ++row)
        if (fieldText(rows, field) == value)
            return row;
    return -1;
}

// Opens a list's row in a tab with a double click; the document's window.
TKTOrder *openRow(ClientRun &client, TKTOrder &list, const char *field, const QString &value)
{
    const int row = rowOf(list, field, value);
    EXPECT_GE(row, 0) << value.toStdString();
    if (row < 0)
        return nullptr;
    const int tabs = client.main().mainPage()->count();
    doubleClickRow(grid(list, "grid_list"), row);
    if (!ClientRun::eventually([&] { return client.main().mainPage()->count() > tabs; }))
        return nullptr;
    return client.currentWindow();
}

// 审核 clicked once per verification level; the caption says 已审核 after the last.
void verifyBothLevels(TKTOrder &w)
{
    ASSERT_TRUE(clickToolButton(w, "btn_verify"));
    ASSERT_TRUE(clickToolButton(w, "btn_verify"));
    EXPECT_TRUE(w.windowCaption().endsWith(QStringLiteral("【已审核】"))) << w.windowCaption().toStdString();
}

// In a pick window, the rows of a document's lines selected with the mouse
// (a click, then Ctrl+clicks) and taken with 选择.
void pickLinesOf(TKTOrder &picker, const QString &documentCode)
{
    kt::widgets::Grid *g = grid(picker, "grid_list");
    ASSERT_TRUE(g);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(picker.window()));
    QApplication::processEvents();
    QList<int> wanted;
    int row = 0;
    TClientDataSet &list = documentTable(picker, "list");
    for (list.first(); !list.eof(); list.next(), ++row)
        if (fieldText(list, "order_id") == documentCode)
            wanted << row;
    ASSERT_FALSE(wanted.isEmpty()) << documentCode.toStdString();
    for (const int r : wanted) {
        const QModelIndex index = g->model()->indexOfDataRow(r, 1);
        QTest::mouseClick(g->view()->viewport(), Qt::LeftButton, r == wanted.first() ? Qt::KeyboardModifiers{} : Qt::ControlModifier,
                          g->view()->visualRect(index).center());
    }
    EXPECT_EQ(g->selectedDataRows(), wanted);
    EXPECT_TRUE(clickToolButton(picker, "btn_pick"));
}

// 从…生成 on a new document: the pick window's rows before the pick, one
// "code|material|open quantity" per row.
QStringList takeFromOrder(ClientRun &client, TKTOrder &w, const QString &orderCode, const QString &screenName)
{
    QStringList offered;
    ModalAnswerer modals;
    modals.onEach(&client.main(), [&](TKTOrder &picker) {
        offered = listRows(picker, {"order_id", "material_id", "open_quantity"});
        client.screen(screenName, picker.window());
        pickLinesOf(picker, orderCode);
    });
    EXPECT_TRUE(clickToolButton(w, "btn_from_order"));
    QApplication::processEvents();
    return offered;
}

// The conversation the unread-message link of the menu page opens: its
// messages, newest first.
QStringList readUnreadMessages(ClientRun &client, const QString &screenName)
{
    auto *unread = client.menuPage().lb_unread_message;
    EXPECT_TRUE(unread && !unread->isHidden()) << "no unread message shown";
    if (!unread || unread->isHidden())
        return {};
    client.screen(screenName + QStringLiteral("-menu"));
    const int tabs = client.main().mainPage()->count();
    QTest::mouseClick(unread, Qt::LeftButton);
    if (!ClientRun::eventually([&] { return client.main().mainPage()->count() > tabs; }))
        return {};
    // The conversation opens behind the current tab; it is looked at.
    QTabWidget *pages = client.main().mainPage();
    pages->setCurrentIndex(pages->count() - 1);
    TKTOrder *conversation = client.currentWindow();
    EXPECT_TRUE(conversation && conversation->model().iOrder_type_number == 269);
    if (!conversation)
        return {};
    client.screen(screenName);
    return listRows(*conversation, {"send_employee_name", "message"});
}

// The stock the lists must show after the day, per material: received less issued.
QStringList expectedStock()
{
    return {QStringLiteral("原料仓|M001|") + figure(kReceived[0] - kIssued[0]), QStringLiteral("原料仓|M005|") + figure(kReceived[1] - kIssued[1])};
}

// The FIFO rows of the issue: each line's quantity taken from the receipt at its price.
QStringList expectedFifo()
{
    const QString issue = codeOf("CK"), receipt = codeOf("RK");
    return {QStringLiteral("M001|%1|%2|%3|%4").arg(issue, receipt, figure(kIssued[0]), figure(kOrdered[0].price)),
            QStringLiteral("M005|%1|%2|%3|%4").arg(issue, receipt, figure(kIssued[1]), figure(kOrdered[1].price))};
}

// The FIFO cost of the issue: 50 × 0.35 + 100 × 0.12.
double expectedIssueCost()
{
    return kIssued[0] * kOrdered[0].price + kIssued[1] * kOrdered[1].price;
}

// The open quantity an order list of the menu shows for an order.
QString openQuantityListed(ClientRun &client, int block, int entry, const QString &code)
{
    TKTOrder *list = client.openFromMenu(block, entry);
    return list ? openInList(*list, code) : QStringLiteral("no list");
}

// The lists of the end of the day, as whoever looks at them sees them.
void checkTheDaysLists(ClientRun &client, const QString &screenPrefix)
{
    EXPECT_EQ(openQuantityListed(client, kPurchaseBlock, kPurchaseListEntry, codeOf("CG")),
              figure((kOrdered[0].quantity - kReceived[0]) + (kOrdered[1].quantity - kReceived[1])))
        << "the order's open quantity: 40 of M001, none of M005";
    client.screen(screenPrefix + QStringLiteral("-purchase-orders"));
    EXPECT_EQ(openQuantityListed(client, kSalesBlock, kSalesListEntry, codeOf("XS")),
              figure((kSold[0].quantity - kIssued[0]) + (kSold[1].quantity - kIssued[1])))
        << "the sale's open quantity: 50 of M005";
    client.screen(screenPrefix + QStringLiteral("-sales-orders"));

    TKTOrder *stock = client.openFromMenu(kStockBlock, kStockEntry);
    ASSERT_TRUE(stock);
    EXPECT_TRUE(clickToolButton(*stock, "btn_reload"));
    EXPECT_EQ(listRows(*stock, {"party_name", "material_id", "quantity"}), expectedStock());
    client.screen(screenPrefix + QStringLiteral("-stock"));

    TKTOrder *fifo = client.openFromMenu(kStockBlock, kFifoEntry);
    ASSERT_TRUE(fifo);
    EXPECT_TRUE(clickToolButton(*fifo, "btn_reload"));
    EXPECT_EQ(listRows(*fifo, {"material_id", "issue_order_id", "receipt_order_id", "quantity", "unit_price"}), expectedFifo());
    double cost = 0;
    TClientDataSet &layers = documentTable(*fifo, "list");
    for (layers.first(); !layers.eof(); layers.next())
        cost += layers.fieldByName(QStringLiteral("cost_amount"))->asFloat();
    EXPECT_NEAR(cost, expectedIssueCost(), 1e-9) << "the issue's cost is 17.50 + 12.00";
    client.screen(screenPrefix + QStringLiteral("-fifo"));
}

// The PDF's text (pdftotext, blanks removed: it drops those between Chinese and digits).
QString pdfText(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).remove(QLatin1Char(' '));
}

} // namespace

TEST(BusinessDay, Step1_ThePurchaserWritesAnOrder)
{
    runAs(kPurchaser, kPurchaserPassword, [](ClientRun &client) {
        client.screen(QStringLiteral("01-menu-purchaser"));
        TKTOrder *order = client.openFromMenu(kPurchaseBlock, kPurchaseOrderEntry);
        ASSERT_TRUE(order);
        pickVendor(*order, QStringLiteral("宏达"));
        for (int i = 0; i < 2; ++i)
            enterLine(*order, i, kOrdered[i].code, figure(kOrdered[i].quantity), figure(kOrdered[i].price));
        EXPECT_EQ(listRows(*order, {"material_id", "material_name", "order_quantity", "total_value_er"}, "item"),
                  QStringList({QStringLiteral("M001|六角螺栓 M8|100|") + figure(100 * 0.35), QStringLiteral("M005|六角螺母 M8|200|") + figure(200 * 0.12)}));
        client.screen(QStringLiteral("02-purchase-order-typed"));
        ASSERT_TRUE(clickToolButton(*order, "btn_save"));
        EXPECT_EQ(order->model().iDocStat, 2) << "saved";
        rememberCode("CG", fieldText(documentTable(*order, "head"), "order_id"));
        client.screen(QStringLiteral("03-purchase-order-saved"));
    });
}

TEST(BusinessDay, Step2_TheAdministratorIsToldAndVerifies)
{
    runAs(kAdmin, kAdminPassword, [](ClientRun &client) {
        const QStringList said = readUnreadMessages(client, QStringLiteral("04-message-to-verify"));
        EXPECT_EQ(said, QStringList{QStringLiteral("张采购|张采购 创建了采购订单：%1，等待审核。").arg(codeOf("CG"))});

        TKTOrder *list = client.openFromMenu(kPurchaseBlock, kPurchaseListEntry);
        ASSERT_TRUE(list);
        TKTOrder *order = openRow(client, *list, "order_id", codeOf("CG"));
        ASSERT_TRUE(order);
        EXPECT_EQ(order->model().iOrder_type_number, 201);
        verifyBothLevels(*order);
        client.screen(QStringLiteral("05-purchase-order-verified"));
    });
}

TEST(BusinessDay, Step3_ThePurchaserReceivesPartOfTheOrderAndPrintsTheReceipt)
{
    const QString pdf = QDir(outputDir()).filePath(QStringLiteral("receipt.pdf"));
    QFile::remove(pdf);
    fileDialogs().saveFile = [pdf](QWidget *, const QString &, const QString &, int *) { return pdf; };
    runAs(kPurchaser, kPurchaserPassword, [pdf](ClientRun &client) {
        const QStringList said = readUnreadMessages(client, QStringLiteral("06-message-verified"));
        EXPECT_TRUE(said.contains(QStringLiteral("系统管理员|系统管理员 审核了采购订单：%1").arg(codeOf("CG")))) << said.join('\n').toStdString();

        TKTOrder *receipt = client.openFromMenu(kStockBlock, kReceiptEntry);
        ASSERT_TRUE(receipt);
        const QStringList offered = takeFromOrder(client, *receipt, codeOf("CG"), QStringLiteral("07-receipt-pick-order-lines"));
        const QString order = codeOf("CG");
        EXPECT_EQ(offered, QStringList({order + QStringLiteral("|M001|100"), order + QStringLiteral("|M005|200")}));
        // 60 of the 100 bolts came; all the nuts.
        typeIntoCell(*receipt, 0, "col_order_quantity", figure(kReceived[0]));
        EXPECT_EQ(listRows(*receipt, {"material_id", "order_quantity", "unit_price", "total_value_er"}, "item"),
                  QStringList({QStringLiteral("M001|60|0.35|") + figure(60 * 0.35), QStringLiteral("M005|200|0.12|") + figure(200 * 0.12)}));
        ASSERT_TRUE(clickToolButton(*receipt, "btn_save"));
        rememberCode("RK", fieldText(documentTable(*receipt, "head"), "order_id"));
        verifyBothLevels(*receipt);
        client.screen(QStringLiteral("08-receipt-verified"));

        // Printed: the preview written to PDF with 导出PDF.
        bool previewed = false;
        auto *watch = new QTimer(&client.main());
        watch->setInterval(20);
        QObject::connect(watch, &QTimer::timeout, [&] {
            auto *preview = qobject_cast<kt::report::ReportPreview *>(QApplication::activeModalWidget());
            if (!preview || !preview->isVisible() || previewed)
                return;
            previewed = true;
            client.screen(QStringLiteral("09-receipt-preview"), preview);
            QTest::mouseClick(preview->findChild<QWidget *>(QStringLiteral("btn_pdf")), Qt::LeftButton);
            QTest::mouseClick(preview->findChild<QWidget *>(QStringLiteral("btn_close")), Qt::LeftButton);
        });
        watch->start();
        ASSERT_TRUE(clickToolButton(*receipt, "btn_print"));
        watch->stop();
        EXPECT_TRUE(previewed);
    });
    fileDialogs() = {};
    ASSERT_TRUE(QFileInfo::exists(pdf));
    const QString text = pdfText(pdf);
    for (const QString &expected : {codeOf("RK"), QStringLiteral("宏达五金"), QStringLiteral("六角螺栓M8"), QStringLiteral("六角螺母M8"),
                                    QStringLiteral("原料仓"), figure(60 * 0.35 + 200 * 0.12)})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
    if (!ClientRun::screensDir().isEmpty())
        QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"), QStringLiteral("-f"), QStringLiteral("1"),
                                                        QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-singlefile"), pdf,
                                                        QDir(ClientRun::screensDir()).filePath(QStringLiteral("10-receipt-pdf-page1"))});
}

TEST(BusinessDay, Step4_TheAdministratorSellsAndIssuesAndTheStockFollows)
{
    runAs(kAdmin, kAdminPassword, [](ClientRun &client) {
        TKTOrder *sale = client.openFromMenu(kSalesBlock, kSalesOrderEntry);
        ASSERT_TRUE(sale);
        pickVendor(*sale, QStringLiteral("东方"), "edt_customer");
        for (int i = 0; i < 2; ++i)
            enterLine(*sale, i, kSold[i].code, figure(kSold[i].quantity), figure(kSold[i].price));
        ASSERT_TRUE(clickToolButton(*sale, "btn_save"));
        rememberCode("XS", fieldText(documentTable(*sale, "head"), "order_id"));
        verifyBothLevels(*sale);
        client.screen(QStringLiteral("11-sales-order-verified"));

        TKTOrder *issue = client.openFromMenu(kSalesBlock, kIssueEntry);
        ASSERT_TRUE(issue);
        const QString order = codeOf("XS");
        const QStringList offered = takeFromOrder(client, *issue, order, QStringLiteral("12-issue-pick-order-lines"));
        EXPECT_EQ(offered, QStringList({order + QStringLiteral("|M001|50"), order + QStringLiteral("|M005|150")}));
        EXPECT_EQ(fieldText(documentTable(*issue, "head"), "customer_name"), QStringLiteral("东方机械厂"));
        // All the bolts leave, 100 of the 150 nuts.
        typeIntoCell(*issue, 1, "col_order_quantity", figure(kIssued[1]));
        ASSERT_TRUE(clickToolButton(*issue, "btn_save"));
        rememberCode("CK", fieldText(documentTable(*issue, "head"), "order_id"));
        client.screen(QStringLiteral("13-issue-saved"));

        checkTheDaysLists(client, QStringLiteral("14"));
    });
}

TEST(BusinessDay, Step5_AfterARestartTheDocumentsAndListsAreAsTheyWere)
{
    runAs(kAdmin, kAdminPassword, [](ClientRun &client) {
        checkTheDaysLists(client, QStringLiteral("15-restarted"));

        TKTOrder *receipts = client.openFromMenu(kStockBlock, kReceiptListEntry);
        ASSERT_TRUE(receipts);
        TKTOrder *receipt = openRow(client, *receipts, "order_id", codeOf("RK"));
        ASSERT_TRUE(receipt);
        EXPECT_EQ(listRows(*receipt, {"material_id", "order_quantity", "unit_price"}, "item"),
                  QStringList({QStringLiteral("M001|60|0.35"), QStringLiteral("M005|200|0.12")}));
        EXPECT_TRUE(receipt->windowCaption().endsWith(QStringLiteral("【已审核】"))) << receipt->windowCaption().toStdString();
        client.screen(QStringLiteral("16-restarted-receipt"));
    });
}

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // What KTErp installs before its program body runs.
    kt::document::installWindowOpeners();
    kt::messaging::installMessageEndpoint();
    return RUN_ALL_TESTS();
}
