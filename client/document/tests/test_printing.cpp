// Printing documents through their windows: a verified purchase order
// printed to PDF from the preview, the refusals before it, the template
// chooser with print heads, the role's templates, and a template edited in
// the designer, stored and printed again.

#include "documentfixture.h"

#include "client/data/dahelpers.h"
#include "client/document/filedialogs.h"
#include "client/document/printdatasets.h"
#include "client/document/printtemplatecache.h"
#include "client/document/selectprintdialog.h"
#include "client/foundation/textutils.h"
#include "client/sessiondata/maindata.h"
#include "platform/report/reportdesigner.h"
#include "platform/report/reportpreview.h"
#include "platform/report/templateformat.h"
#include "platform/widgets/spreadsheet.h"

#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QToolButton>

using namespace kt::document;
using namespace kt::document::testing;
using kt::dataset::TClientDataSet;

namespace {

// SetUp replaces the save-file dialog, so exports go into a temporary directory without user
// input. TearDown restores the previous dialogs.
class Printing : public DocumentFixture {
protected:
    void SetUp() override
    {
        DocumentFixture::SetUp();
        // The current dialogs are copied first, so that TearDown can put them back.
        savedDialogs = fileDialogs();
        fileDialogs().saveFile = [this](QWidget *, const QString &name, const QString &, int *) {
            offeredNames << name;
            // The file is named after the count of names offered so far. The first export writes
            // out1.pdf and the third writes out3.pdf, and printToPdf rebuilds the same path.
            return dir.filePath(QStringLiteral("out%1.pdf").arg(offeredNames.size()));
        };
        activateMain();
    }

    void TearDown() override
    {
        // The dialogs are restored before the fixture's own teardown.
        fileDialogs() = savedDialogs;
        DocumentFixture::TearDown();
    }

    // A purchase order of three lines from 宏达五金, saved and verified.
    TKTOrder *verifiedOrder()
    {
        // Returns null when the window does not open. The lines are worth 100 × 0.35 = 35, 50 ×
        // 0.08 = 4 and 10 × 12.5 = 125, 164 in all.
        TKTOrder *order = openNew(201);
        if (!order)
            return nullptr;
        pickVendor(*order, QStringLiteral("宏达"));
        enterLine(*order, 0, QStringLiteral("M001"), QStringLiteral("100"), QStringLiteral("0.35"));
        enterLine(*order, 1, QStringLiteral("M002"), QStringLiteral("50"), QStringLiteral("0.08"));
        enterLine(*order, 2, QStringLiteral("M003"), QStringLiteral("10"), QStringLiteral("12.5"));
        save(*order);
        verifyFully(*order);
        return order;
    }

    // Whatever modal window comes up next is handed to the handler once.
    template <typename Dialog>
    void onNextDialog(std::function<void(Dialog &)> handler)
    {
        // The caller blocks inside the click that opens the modal window, so a timer parented to
        // the main window polls every 10 ms. qobject_cast ignores modal windows of other types,
        // and polling goes on until one of type Dialog is visible.
        auto *watch = new QTimer(main.get());
        watch->setInterval(10);
        QObject::connect(watch, &QTimer::timeout, [watch, handler] {
            if (auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget()); dialog && dialog->isVisible()) {
                // The timer is stopped before the handler runs. Otherwise events processed by the
                // handler's clicks could fire it again and call the handler a second time.
                watch->stop();
                watch->deleteLater();
                handler(*dialog);
            }
        });
        watch->start();
    }

    // Clicks a toolbar button of a report window by its object name.
    static void clickButton(QWidget &window, const char *name)
    {
        // findChild searches all descendants by object name. The ASSERT returns from this method
        // only.
        QWidget *button = window.findChild<QWidget *>(QLatin1String(name));
        ASSERT_TRUE(button) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // Prints the window's document with 打印 and writes the preview to PDF
    // with its 导出PDF button; the PDF's text, or empty.
    QString printToPdf(TKTOrder &w)
    {
        // Counts the names offered before printing. Exactly one new name means the preview's
        // export asked for one file.
        const int before = offeredNames.size();
        bool previewed = false;
        onNextDialog<kt::report::ReportPreview>([&](kt::report::ReportPreview &preview) {
            previewed = true;
            clickButton(preview, "btn_pdf");
            clickButton(preview, "btn_close");
        });
        EXPECT_TRUE(clickToolButton(w, "btn_print"));
        // An empty string is returned when no preview appeared, or when the export did not ask for
        // exactly one file.
        if (!previewed || offeredNames.size() != before + 1)
            return {};
        return pdfText(dir.filePath(QStringLiteral("out%1.pdf").arg(offeredNames.size())));
    }

    static QStringList column(TClientDataSet &ds, const char *field)
    {
        QStringList out;
        TClientDataSet rows;
        // A cloned cursor walks the rows, so the position of the dialog's own dataset, which the
        // dialog acts on, is not moved.
        rows.cloneCursor(ds, true);
        for (rows.first(); !rows.eof(); rows.next())
            out << text(rows, field);
        return out;
    }

    static QString pdfText(const QString &path)
    {
        QProcess p;
        // pdftotext writes to standard output because of the "-" argument, and the wait lasts up
        // to 30 seconds. If the tool cannot run, the output is empty.
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
        p.waitForFinished(30000);
        // pdftotext drops the blanks between Chinese characters and digits: compare without any.
        return QString::fromUtf8(p.readAllStandardOutput()).remove(QRegularExpression(QStringLiteral("\\s")));
    }

    // Removed with the fixture, together with every PDF exported into it.
    QTemporaryDir dir;
    // One entry per save dialog shown. Its size also numbers the output files.
    QStringList offeredNames;
    FileDialogs savedDialogs;
};

} // namespace

TEST_F(Printing, AVerifiedOrderPrintsItsCodeLinesTotalAndAmountInWordsToPdf)
{
    TKTOrder *order = verifiedOrder();
    ASSERT_TRUE(order) << messages().toStdString();
    const QString code = text(table(*order, "head"), "order_id");
    // Cleared so that the later check sees only messages from printing.
    presenter.messages.clear();

    const QString pdf = printToPdf(*order);
    ASSERT_FALSE(pdf.isEmpty()) << messages().toStdString();
    EXPECT_TRUE(presenter.messages.isEmpty()) << messages().toStdString();
    EXPECT_EQ(offeredNames.last().endsWith(QLatin1String(".pdf")), true) << offeredNames.last().toStdString();
    // The checks include the line totals 35.00 and 125.00, the sum 164.00 with its amount in
    // words, and the single page. Spaces are removed from each expected text because pdfText drops
    // all whitespace.
    for (const QString &expected : {code, QStringLiteral("青禾示范公司"), QStringLiteral("宏达五金"), QStringLiteral("M001"),
                                    QStringLiteral("六角螺栓 M8"), QStringLiteral("M002"), QStringLiteral("不锈钢垫圈"), QStringLiteral("M003"),
                                    QStringLiteral("纸箱 60×40"), QStringLiteral("箱"), QStringLiteral("35.00"), QStringLiteral("125.00"),
                                    QStringLiteral("164.00"), kt::foundation::MoneyInWords(164), QStringLiteral("第 1 页 共 1 页")})
        EXPECT_TRUE(pdf.contains(QString(expected).remove(QLatin1Char(' ')))) << expected.toStdString() << "\n" << pdf.toStdString();
    // Printing may write units into the lines, but it must leave no pending change in the item
    // table.
    EXPECT_EQ(table(*order, "item").changeCount(), 0) << "the units written for printing are no edit";
}

TEST_F(Printing, PrintingIsRefusedBeforeSavingAndVerifying)
{
    // A new, unsaved order with one line is refused first. After saving, the still unverified
    // order is refused with a different message.
    TKTOrder *fresh = openNew(201);
    ASSERT_TRUE(fresh);
    enterLine(*fresh, 0, QStringLiteral("M001"), QStringLiteral("1"), QStringLiteral("1"));
    presenter.messages.clear();
    ASSERT_TRUE(clickToolButton(*fresh, "btn_print"));
    EXPECT_EQ(lastMessage(), QStringLiteral("尚未保存，不能打印"));

    save(*fresh);
    presenter.messages.clear();
    ASSERT_TRUE(clickToolButton(*fresh, "btn_print"));
    EXPECT_EQ(lastMessage(), QStringLiteral("尚未审核，不能打印")) << "the order prints only when fully verified";

    TKTOrder *order = verifiedOrder();
    ASSERT_TRUE(order);
    // A verified order is locked; the table is changed the way a script would.
    TClientDataSet &head = table(*order, "head");
    // The remark is edited but not posted. Printing refuses until it is saved, and the change
    // count of 1 shows the edit was posted, not cancelled.
    head.edit();
    head.fieldByName(QStringLiteral("remark"))->setValue(QStringLiteral("改过"));
    presenter.messages.clear();
    ASSERT_TRUE(clickToolButton(*order, "btn_print"));
    EXPECT_EQ(lastMessage(), QStringLiteral("尚未保存，请先保存数据后再打印"));
    EXPECT_EQ(head.changeCount(), 1) << "the pending edit is posted, not dropped";
}

TEST_F(Printing, TwoTemplatesAndPrintHeadsAreChosenInTheDialog)
{
    // Template 1 is copied as template 9 under a new name. It is linked to type 201 with a blank
    // show name and show index 2, and one print head is stored.
    sql(QStringLiteral("insert into ss_fr3 (fr3_number, fr3_name, fr3_file, modify_datetime) select 9, '采购订单(简)', fr3_file, modify_datetime"
                       " from ss_fr3 where fr3_number=1"));
    sql(QStringLiteral("insert into ss_fr3_order (order_type_number, fr3_number, show_name, show_index) values (201, 9, '', 2)"));
    sql(QStringLiteral("insert into ss_print_company (print_company_number, print_company_name, print_company_address) values (1, '青禾贸易分公司', '宁波市海曙区')"));
    TKTOrder *order = verifiedOrder();
    ASSERT_TRUE(order);
    // The print button asks for a print head.
    ASSERT_TRUE(table(*order, "head").active());
    QStringList shown, heads;
    // Reads both lists, selects head 1, then double-clicks row 1, the second template counted from
    // zero, which confirms the choice.
    onNextDialog<TKTOrder_SelectPrint>([&](TKTOrder_SelectPrint &chooser) {
        shown = column(chooser.cds_show, "show_name");
        heads = column(chooser.cds_print_company, "print_company_name");
        EXPECT_TRUE(chooser.printCompaniesShown());
        EXPECT_TRUE(chooser.grid_print_company->isVisible());
        chooser.cds_print_company.locate(QStringLiteral("print_company_number"), 1);
        // Double-clicking the second template confirms the choice.
        doubleClickRow(chooser.grid_show, 1);
    });
    // This second watcher is registered now. Its type filter keeps it waiting until the preview
    // follows the chooser.
    onNextDialog<kt::report::ReportPreview>([&](kt::report::ReportPreview &preview) {
        clickButton(preview, "btn_pdf");
        clickButton(preview, "btn_close");
    });
    // printDoc returns 1 when printed and -1 when the chooser is cancelled. This first export is
    // this test's out1.pdf.
    ASSERT_EQ(order->variable_action_printDoc(true), 1) << messages().toStdString();
    EXPECT_EQ(shown, QStringList({QStringLiteral("采购订单"), QStringLiteral("采购订单(简)")})) << "a blank show name is the template's name";
    // The stored head comes first, then the company's own head.
    EXPECT_EQ(heads, QStringList({QStringLiteral("青禾贸易分公司"), QStringLiteral("青禾示范公司")}));
    EXPECT_EQ(order->model().sPrint_company_name, QStringLiteral("青禾贸易分公司"));
    EXPECT_TRUE(pdfText(dir.filePath(QStringLiteral("out1.pdf"))).contains(QStringLiteral("宁波市海曙区")));

    // Without stored print heads the chooser shows no head list and the own head is printed.
    sql(QStringLiteral("delete from ss_print_company"));
    bool headsShown = true;
    onNextDialog<TKTOrder_SelectPrint>([&](TKTOrder_SelectPrint &chooser) {
        headsShown = chooser.grid_print_company->isVisible();
        QTest::mouseClick(chooser.btn_cancel, Qt::LeftButton);
    });
    EXPECT_EQ(order->variable_action_printDoc(true), -1) << "cancelling the chooser prints nothing";
    EXPECT_FALSE(headsShown);
}

TEST_F(Printing, ARoleWithoutAllTemplatesIsOfferedOnlyItsOwn)
{
    // The signed-in role loses the right to every template of a type.
    TClientDataSet &role = kt::sessiondata::MainDataSets->cds_main_role;
    role.edit();
    role.fieldByName(QStringLiteral("f_all_print_view"))->setValue(0);
    role.post();
    sql(QStringLiteral("insert into ss_fr3 (fr3_number, fr3_name, fr3_file, modify_datetime) select 9, '采购订单(简)', fr3_file, modify_datetime"
                       " from ss_fr3 where fr3_number=1"));
    sql(QStringLiteral("insert into ss_fr3_order (order_type_number, fr3_number, show_name, show_index) values (201, 9, '简式', 2)"));
    // Role 1 may view template 9 but not template 1, which it may only design. So one template
    // remains, and it prints without the chooser.
    sql(QStringLiteral("insert into pv_fr3 (order_type_number, fr3_number, role_number, f_view, f_design) values (201, 9, 1, 1, 0)"));
    sql(QStringLiteral("insert into pv_fr3 (order_type_number, fr3_number, role_number, f_view, f_design) values (201, 1, 1, 0, 1)"));
    TKTOrder *order = verifiedOrder();
    ASSERT_TRUE(order);
    QString shownName;
    onNextDialog<kt::report::ReportPreview>([&](kt::report::ReportPreview &preview) {
        // The cache's current record names the template being printed, so it is read while the
        // preview is open.
        shownName = kt::document::printcache::cache().fieldByName(QStringLiteral("fr3_name"))->asString();
        clickButton(preview, "btn_close");
    });
    ASSERT_TRUE(clickToolButton(*order, "btn_print"));
    EXPECT_EQ(shownName, QStringLiteral("采购订单(简)")) << "one template offered: printed without the chooser; " << messages().toStdString();

    sql(QStringLiteral("delete from pv_fr3"));
    // Closing cds_select_print drops the list read for the first print, before all rights are
    // deleted.
    order->cds_select_print.close();
    presenter.messages.clear();
    ASSERT_TRUE(clickToolButton(*order, "btn_print"));
    EXPECT_EQ(lastMessage(), QStringLiteral("未设置打印格式 或 没有打印权限"));
}

TEST(PrintDatasets, ASpreadsheetCellIsReadByColumnAndRowIndex)
{
    kt::widgets::SpreadSheet sheet(10, 6);
    sheet.setCellText(3, 5, QStringLiteral("合格"));
    // A field name is the two indices joined by '_', in the order setCellText takes them.
    // Reversing them finds an empty cell.
    const printdata::SheetCellsData cells(QStringLiteral("检验表"), 7, &sheet);
    EXPECT_EQ(cells.value(0, QStringLiteral("3_5")).toString(), QStringLiteral("合格"));
    EXPECT_EQ(cells.value(0, QStringLiteral("5_3")).toString(), QString());
    EXPECT_TRUE(cells.fieldNames().contains(QStringLiteral("3_5")));
    // The same sheet with 0 in place of 7 yields an invalid value, not an empty string.
    const printdata::SheetCellsData untagged(QStringLiteral("检验表"), 0, &sheet);
    EXPECT_FALSE(untagged.value(0, QStringLiteral("3_5")).isValid()) << "a set that names no component gives no value";
}

TEST_F(Printing, ATemplateMovedAndRetitledInTheDesignerIsStoredAndPrintedWithTheChange)
{
    TKTOrder *order = verifiedOrder();
    ASSERT_TRUE(order);
    // The cache holds the shipped template before the designer changes it.
    ASSERT_FALSE(printToPdf(*order).isEmpty()) << messages().toStdString();

    // 96 pixels per inch over 25.4 mm per inch gives about 3.78 pixels per mm. The 20 mm drag is
    // qRound(75.59) = 76 pixels.
    const double pixelsPerMm = 96 / 25.4;
    QRectF before;
    bool designed = false;
    onNextDialog<kt::report::ReportDesigner>([&](kt::report::ReportDesigner &designer) {
        designed = true;
        QWidget *view = designer.findChild<QWidget *>(QStringLiteral("page_view"));
        ASSERT_TRUE(view);
        const kt::report::ReportObject *title = nullptr;
        // Finds the object whose text is 采购订单. If several match, the last one wins.
        for (const kt::report::Band &band : designer.currentTemplate().bands)
            for (const kt::report::ReportObject &o : band.objects)
                if (o.text == QStringLiteral("采购订单"))
                    title = &o;
        ASSERT_TRUE(title);
        const QString name = title->name;
        before = title->rect;
        // Picked with a click, dragged 20 mm to the right, then given a new text.
        const QPoint from = designer.objectViewRect(name).center();
        // The click selects the object. Press, five moves and release then drag it, so the view
        // receives moves in between.
        const QPoint to = from + QPoint(qRound(20 * pixelsPerMm), 0);
        QTest::mouseClick(view, Qt::LeftButton, {}, from);
        QTest::mousePress(view, Qt::LeftButton, {}, from);
        for (int step = 1; step <= 5; ++step)
            QTest::mouseMove(view, from + (to - from) * step / 5);
        QTest::mouseRelease(view, Qt::LeftButton, {}, to);
        auto *text = designer.findChild<QPlainTextEdit *>(QStringLiteral("edt_object_text"));
        ASSERT_TRUE(text);
        text->selectAll();
        // The typed text replaces the selected old text and marks the designer modified. act_save
        // stores the template and clears the flag, and reject closes the designer.
        typeText(text, QStringLiteral("采购订单（正本）"));
        ASSERT_TRUE(designer.isModified());
        auto *save = designer.findChild<QAction *>(QStringLiteral("act_save"));
        ASSERT_TRUE(save);
        save->trigger();
        EXPECT_FALSE(designer.isModified()) << messages().toStdString();
        designer.reject();
    });
    // The designer runs modally inside this click, so the handler above does all the editing.
    ASSERT_TRUE(clickToolButton(*order, "btn_print_design"));
    ASSERT_TRUE(designed) << messages().toStdString();

    // Read back from the database: the object moved by 20 mm, the text changed.
    TClientDataSet stored;
    // GetData returns the number of rows read, here the one row of template 1.
    ASSERT_EQ(kt::data::GetData(stored, QStringLiteral("select fr3_file, modify_number from ss_fr3 where fr3_number=1")), 1);
    QString error;
    const auto tpl = kt::report::readTemplate(stored.fieldByName(QStringLiteral("fr3_file"))->asBytes(), &error);
    ASSERT_TRUE(tpl) << error.toStdString();
    // modify_number is expected to be 1 after the one save made in the designer.
    EXPECT_EQ(stored.fieldByName(QStringLiteral("modify_number"))->asInteger(), 1);
    bool found = false;
    for (const kt::report::Band &band : tpl->bands)
        for (const kt::report::ReportObject &o : band.objects)
            if (o.text == QStringLiteral("采购订单（正本）")) {
                found = true;
                // The 76-pixel drag must be stored as exactly 20 mm to the right, with y
                // unchanged.
                EXPECT_DOUBLE_EQ(o.rect.x(), before.x() + 20);
                EXPECT_DOUBLE_EQ(o.rect.y(), before.y());
            }
    EXPECT_TRUE(found);

    // The same window prints with the stored template, not the cached copy.
    const QString pdf = printToPdf(*order);
    EXPECT_TRUE(pdf.contains(QStringLiteral("采购订单（正本）"))) << pdf.toStdString();
}

TEST_F(Printing, TheShippedDocumentTemplatesPrintTheirPartnersLinesWarehousesAndTotals)
{
    // A null editor name means the document has no partner. The totals follow from quantity times
    // price: 100 × 0.35 = 35, 40 × 1.2 = 48 and 30 × 2.5 = 75. The transfer at type 231 has no
    // price.
    const struct {
        int type;
        const char *partnerEditor; // nullptr: the document has no partner
        QString partnerTyped, quantity, price;
        QStringList expected; // beside the code and the material of the line
    } cases[] = {
        {211, "edt_vendor", QStringLiteral("宏达"), QStringLiteral("100"), QStringLiteral("0.35"),
         {QStringLiteral("采购入库单"), QStringLiteral("宏达五金"), QStringLiteral("入库仓库"), QStringLiteral("原料仓"), QStringLiteral("35.00"),
          kt::foundation::MoneyInWords(35)}},
        {221, "edt_customer", QStringLiteral("东方"), QStringLiteral("40"), QStringLiteral("1.2"),
         {QStringLiteral("销售出库单"), QStringLiteral("东方机械厂"), QStringLiteral("出库仓库"), QStringLiteral("原料仓"), QStringLiteral("48.00"),
          kt::foundation::MoneyInWords(48)}},
        {202, "edt_customer", QStringLiteral("东方"), QStringLiteral("30"), QStringLiteral("2.5"),
         {QStringLiteral("销售订单"), QStringLiteral("客户"), QStringLiteral("东方机械厂"), QStringLiteral("75.00"), kt::foundation::MoneyInWords(75)}},
        {231, nullptr, QString(), QStringLiteral("12"), QString(),
         {QStringLiteral("调拨单"), QStringLiteral("调出仓库"), QStringLiteral("调入仓库"), QStringLiteral("原料仓"), QStringLiteral("成品仓"),
          QStringLiteral("成品仓12合计12"), QStringLiteral("调入仓管")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        TKTOrder *w = openNew(c.type);
        ASSERT_TRUE(w) << messages().toStdString();
        // pickVendor is given the editor's name, so the same helper picks a customer on sales
        // documents.
        if (c.partnerEditor)
            pickVendor(*w, c.partnerTyped, c.partnerEditor);
        enterLine(*w, 0, QStringLiteral("M001"), c.quantity, c.price);
        save(*w);
        verifyFully(*w);
        const QString code = text(table(*w, "head"), "order_id");
        const QString pdf = printToPdf(*w);
        ASSERT_FALSE(pdf.isEmpty()) << messages().toStdString();
        // The material's name is written without its space because pdfText removes whitespace.
        // 成品仓12合计12 likewise is a warehouse, quantity and total run together.
        for (const QString &expected : QStringList{code, QStringLiteral("六角螺栓M8")} + c.expected)
            EXPECT_TRUE(pdf.contains(QString(expected).remove(QLatin1Char(' ')))) << expected.toStdString() << "\n" << pdf.toStdString();
        w->close();
    }
}

// Every shipped document type with a 打印 button offers a template to print with.
TEST_F(Printing, EveryShippedDocumentWithAPrintButtonHasATemplate)
{
    // Lists every type that has a btn_print component but no template linked through ss_fr3_order.
    // The list must be empty.
    EXPECT_EQ(rows(QStringLiteral("select c.order_type_number from fm_order_com as c where c.component_name = 'btn_print'"
                                  " and not exists (select 1 from ss_fr3_order as f join ss_fr3 as t on t.fr3_number = f.fr3_number"
                                  " where f.order_type_number = c.order_type_number) order by 1")),
              QStringList{});
    // Five distinct document types are expected to have the button.
    EXPECT_EQ(rows(QStringLiteral("select count(distinct order_type_number) from fm_order_com where component_name = 'btn_print'")),
              QStringList{QStringLiteral("5")});
}
