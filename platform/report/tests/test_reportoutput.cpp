// Drawing laid-out pages and writing them out: barcodes, PDF, the printer
// and Excel.

#include "platform/excel/workbook.h"
#include "platform/report/barcode.h"
#include "platform/report/reportoutput.h"
#include "platform/report/tests/reportfixtures.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <numeric>

using namespace kt::report;
using namespace kt::report::testing;

namespace {

// At 20 dots per millimetre an A4 page becomes 4200 by 5940 pixels, so one millimetre spans 20
// pixels and a probe can sit well inside a drawn shape.
constexpr double kDotsPerMm = 20; // the resolution pages are drawn at to be looked at

QImage renderedPage(const PreparedPage &page)
{
    // The image is A4 portrait, 210 by 297 mm, at kDotsPerMm. The white fill makes any pixel that
    // renderPage leaves untouched read as light in darkAt.
    QImage image(int(210 * kDotsPerMm), int(297 * kDotsPerMm), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    renderPage(page, painter, kDotsPerMm);
    return image;
}

bool darkAt(const QImage &image, double xMm, double yMm)
{
    // Millimetres become pixels by truncation, so (20.5, 10) reads pixel (410, 200). A pixel
    // counts as dark when its grey level is under 128 of 255.
    return qGray(image.pixel(int(xMm * kDotsPerMm), int(yMm * kDotsPerMm))) < 128;
}

// Only the kind, the barcode kind, the text and the rectangle are set; every other field of the
// item keeps its default.
PreparedItem barcodeItem(BarcodeKind kind, const QString &text, const QRectF &rect)
{
    PreparedItem item;
    item.kind = ObjectKind::Barcode;
    item.barcode = kind;
    item.text = text;
    item.rect = rect;
    return item;
}

// ---- barcodes ---------------------------------------------------------------

TEST(ReportBarcode, Code128SymbolsEndWithTheirCheckSymbol)
{
    struct Case {
        QString text;
        std::vector<int> symbols;
    };
    // Check symbol: (start + Σ position × value) mod 103, positions from 1.
    const std::vector<Case> cases{
        // Start B 104; A=33 B=34 '1'=17 '2'=18: 104 + 33 + 68 + 51 + 72 = 328 = 3·103 + 19.
        {QStringLiteral("AB12"), {104, 33, 34, 17, 18, 19, 106}},
        // Start C 105; pairs 12 34 56 78: 105 + 12 + 68 + 168 + 312 = 665 = 6·103 + 47.
        {QStringLiteral("12345678"), {105, 12, 34, 56, 78, 47, 106}},
        // B for the letters, C (99) for the six digits at the end:
        // 104 + 33 + 68 + 99·3 + 12·4 + 34·5 + 56·6 = 1056 = 10·103 + 26.
        {QStringLiteral("AB123456"), {104, 33, 34, 99, 12, 34, 56, 26, 106}},
        // An odd run: its first digit in B, the four after it in C (99):
        // 104 + 17 + 99·2 + 23·3 + 45·4 = 568 = 5·103 + 53.
        {QStringLiteral("12345"), {104, 17, 99, 23, 45, 53, 106}},
        {QStringLiteral("中文"), {}},
        {QString(), {}},
    };
    // The Chinese text and the empty string both expect an empty symbol list. Each mismatch
    // reports the input text that caused it.
    for (const Case &c : cases)
        EXPECT_EQ(barcode::code128Symbols(c.text), c.symbols) << c.text.toStdString();
}

TEST(ReportBarcode, Code128IsDrawnAsItsBarsWithTheTextBelow)
{
    const QString text = QStringLiteral("KT-2024-0001");
    const std::vector<int> widths = barcode::code128Widths(barcode::code128Symbols(text));
    const int modules = std::accumulate(widths.begin(), widths.end(), 0);
    // In Code 128 each symbol is 11 modules in 6 bars and spaces, and the stop symbol is 13
    // modules in 7. So (widths − 7) / 6 counts the symbols before the stop. With the 7 symbols of
    // "AB12" there are 43 widths, (43 − 7) / 6 = 6, and 6·11 + 13 = 79 modules.
    ASSERT_EQ(modules, 11 * (int(widths.size() - 7) / 6) + 13);

    PreparedPage page;
    // The box is 150 by 30 mm with its top-left corner at (10, 10) mm.
    page.items.push_back(barcodeItem(BarcodeKind::Code128, text, QRectF(10, 10, 150, 30)));
    const QImage image = renderedPage(page);
    // Read the bars back along a line through their middle: runs of dark and light pixels.
    const int y = int(20 * kDotsPerMm);
    std::vector<bool> dark;
    // Scans the whole width of the box, from pixel 200 to 3199, along a row 10 mm below its top.
    // The text is searched for later, between 35 and 40 mm.
    for (int x = int(10 * kDotsPerMm); x < int(160 * kDotsPerMm); ++x)
        dark.push_back(qGray(image.pixel(x, y)) < 128);
    const auto first = std::find(dark.begin(), dark.end(), true);
    // base() of the reverse iterator points one past the last dark pixel. The light margins on
    // both sides are therefore left out, and the first run is a bar, just as the first entry of
    // widths is.
    const auto last = std::find(dark.rbegin(), dark.rend(), true).base();
    ASSERT_LT(first, last);
    // The first run already counts the first dark pixel. Each change between dark and light opens
    // a new run, so runs alternate between bar and space in the same order as widths.
    std::vector<int> runs{1};
    for (auto it = first + 1; it != last; ++it) {
        if (*it == *(it - 1))
            ++runs.back();
        else
            runs.push_back(1);
    }
    ASSERT_EQ(runs.size(), widths.size());
    // The box's 3000 pixels are shared among the symbol modules plus 20 more. For 79 modules that
    // gives 3000 / 99 ≈ 30.3 pixels per module. Each run divided by this size and rounded must
    // give its width in modules.
    const double module = 150.0 * kDotsPerMm / (modules + 20);
    for (size_t i = 0; i < runs.size(); ++i)
        EXPECT_EQ(int(std::lround(runs[i] / module)), widths[i]) << i;
    // The text is written under the bars.
    bool textBelow = false;
    // The search covers a window 50 mm wide below the middle of the bars. It stops at the first
    // dark pixel found.
    for (int x = int(60 * kDotsPerMm); x < int(110 * kDotsPerMm) && !textBelow; ++x)
        for (int yy = int(35 * kDotsPerMm); yy < int(40 * kDotsPerMm) && !textBelow; ++yy)
            textBelow = qGray(image.pixel(x, yy)) < 128;
    EXPECT_TRUE(textBelow);
}

TEST(ReportBarcode, QrCodeIsDrawnModuleByModule)
{
    const QString text = QStringLiteral("https://example.com/订单/SO001");
    // An empty optional would mean the text could not be encoded, so the test stops there.
    const auto matrix = barcode::qrMatrix(text);
    ASSERT_TRUE(matrix.has_value());
    PreparedPage page;
    const QRectF rect(20, 20, 50, 50);
    page.items.push_back(barcodeItem(BarcodeKind::QR, text, rect));
    const QImage image = renderedPage(page);
    // The 50 mm square holds the matrix plus two modules of margin on each side. For a 29 by 29
    // matrix a module is 50 / 33 ≈ 1.52 mm.
    const double module = 50.0 / (matrix->size + 4);
    int darkModules = 0;
    for (int y = 0; y < matrix->size; ++y) {
        for (int x = 0; x < matrix->size; ++x) {
            // Skips the 2 margin modules and adds half a module, so each sample falls in the
            // middle of module (x, y), away from its edges.
            const bool dark = darkAt(image, rect.left() + (x + 2.5) * module, rect.top() + (y + 2.5) * module);
            EXPECT_EQ(dark, matrix->at(x, y)) << x << "," << y;
            darkModules += dark;
        }
    }
    // Requires more than a quarter of all modules to be dark, for example over 210 of the 841 in a
    // 29 by 29 matrix.
    EXPECT_GT(darkModules, matrix->size * matrix->size / 4);
    // The quiet zone around it stays blank.
    EXPECT_FALSE(darkAt(image, rect.left() + module, rect.top() + module));
}

TEST(ReportPicture, IsScaledIntoItsBoxKeepingItsShape)
{
    // A 40 by 20 image, 2:1, is stored as PNG bytes in memory. The item carries those bytes, not
    // the image.
    QImage red(40, 20, QImage::Format_RGB32);
    red.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    red.save(&buffer, "PNG");
    PreparedItem item;
    item.kind = ObjectKind::Picture;
    item.picture = png;
    item.rect = QRectF(20, 20, 40, 40);
    PreparedPage page;
    page.items.push_back(item);
    const QImage image = renderedPage(page);
    // The pixel must be exactly (255, 0, 0), so each probe sits 1 mm inside or outside an expected
    // edge of the scaled picture.
    const auto isRed = [&](double x, double y) { return image.pixel(int(x * kDotsPerMm), int(y * kDotsPerMm)) == qRgb(255, 0, 0); };
    // 2:1 into a square: full width, half the height, in the middle.
    EXPECT_TRUE(isRed(21, 40));
    // Scaled to the box's 40 mm width, the picture is 20 mm tall and centred. It spans x 20–60 and
    // y 30–50, so 31 and 49 fall inside it, and 29 and 51 fall outside.
    EXPECT_TRUE(isRed(59, 40));
    EXPECT_TRUE(isRed(40, 31));
    EXPECT_TRUE(isRed(40, 49));
    EXPECT_FALSE(isRed(40, 29));
    EXPECT_FALSE(isRed(40, 51));
}

// ---- files and the printer --------------------------------------------------

// One row of `d` per page, with the page numbers in the footer.
ReportTemplate numberedPages()
{
    // The 100 mm data band prints field n of each row of d. Together with startNewPage, each row
    // ends up on a page of its own.
    Band rows = makeBand(BandKind::MasterData, QStringLiteral("MasterData1"), 100,
                     {textObject(QStringLiteral("Row"), QRectF(0, 0, 100, 8), QStringLiteral("内容 [<d.\"n\">]"))}, QStringLiteral("d"));
    rows.startNewPage = true;
    // The footer prints the current page number and the total number of pages.
    return reportOf(
        {rows, textBand(BandKind::PageFooter, QStringLiteral("PageFooter1"), 10, QStringLiteral("第 [Page#] 页 共 [TotalPages#] 页"))});
}

PreparedReport preparedPages(int pages)
{
    // Table d has one column n holding 1, 2, …, pages, in that order.
    auto data = table(QStringLiteral("d"), {QStringLiteral("n")});
    for (int i = 1; i <= pages; ++i)
        data->addRow({i});
    ReportEngine engine;
    engine.addDataset(data);
    return prepared(engine, numberedPages());
}

TEST(ReportOutput, PdfHasOnePagePerPreparedPageAndReplacesTheFileOnlyWhenDone)
{
    const PreparedReport report = preparedPages(3);
    // Three rows must give three pages before anything is written.
    ASSERT_EQ(report.pages.size(), 3u);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.pdf"));
    QString error;
    ASSERT_TRUE(writePdf(report, path, &error)) << error.toStdString();
    const QStringList pages = pdfPages(path);
    ASSERT_EQ(pages.size(), 3);
    for (int p = 0; p < 3; ++p) {
        EXPECT_TRUE(pages[p].contains(QStringLiteral("内容 %1").arg(p + 1))) << pages[p].toStdString();
        // The footer is written with spaces, so it is compared after squeezed, against the same
        // words without spaces.
        EXPECT_TRUE(squeezed(pages[p]).contains(QStringLiteral("第%1页共3页").arg(p + 1))) << pages[p].toStdString();
    }
    // A file that cannot be written leaves no trace and says why.
    const QString missing = dir.filePath(QStringLiteral("no/such/dir/report.pdf"));
    // The path runs through folders that do not exist in the temporary folder, so the file cannot
    // be created. The error must name that path, and no file may be left behind.
    EXPECT_FALSE(writePdf(report, missing, &error));
    EXPECT_TRUE(error.contains(missing)) << error.toStdString();
    EXPECT_FALSE(QFile::exists(missing));
}

TEST(ReportOutput, LandscapePagesAreLaidOutAndWrittenAcross)
{
    ReportEngine engine;
    ReportTemplate report = reportOf({textBand(BandKind::PageFooter, QStringLiteral("PageFooter1"), 10, QStringLiteral("页脚"))});
    report.page.landscape = true;
    const PreparedReport out = prepared(engine, report);
    ASSERT_EQ(out.pages.size(), 1u);
    // In landscape the page is 210 mm tall. The 10 mm footer text must end 10 mm above that bottom
    // edge, at 200.
    EXPECT_DOUBLE_EQ(findItem(out.pages[0], QStringLiteral("PageFooter1Text"))->rect.bottom(), 210 - 10);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("landscape.pdf"));
    QString error;
    ASSERT_TRUE(writePdf(out, path, &error)) << error.toStdString();
    QProcess info;
    // pdfinfo is run as an external program, with up to 60 seconds to finish. Its "Page size: W x
    // H" line gives the page size in points.
    info.start(QStringLiteral("pdfinfo"), {path});
    ASSERT_TRUE(info.waitForFinished(60000));
    const QRegularExpressionMatch size =
        QRegularExpression(QStringLiteral(R"(Page size:\s+([\d.]+) x ([\d.]+))")).match(QString::fromUtf8(info.readAllStandardOutput()));
    ASSERT_TRUE(size.hasMatch());
    // A4 across, in points.
    EXPECT_NEAR(size.captured(1).toDouble(), 297 / 25.4 * 72, 1);
    // 297 mm / 25.4 × 72 ≈ 841.9 points wide and 210 mm ≈ 595.3 points tall, each within 1 point.
    EXPECT_NEAR(size.captured(2).toDouble(), 210 / 25.4 * 72, 1);
}

TEST(ReportOutput, PrinterGetsThePagesOfItsRange)
{
    const PreparedReport report = preparedPages(5);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("printed.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPrintRange(QPrinter::PageRange);
    // The printer asks for pages 2 to 3 of 5, so only two pages reach the file. Their footers
    // still count all 5 pages.
    printer.setFromTo(2, 3);
    QString error;
    ASSERT_TRUE(printReport(report, printer, &error)) << error.toStdString();
    const QStringList pages = pdfPages(path);
    ASSERT_EQ(pages.size(), 2);
    EXPECT_TRUE(squeezed(pages[0]).contains(QStringLiteral("第2页共5页"))) << pages[0].toStdString();
    EXPECT_TRUE(squeezed(pages[1]).contains(QStringLiteral("第3页共5页"))) << pages[1].toStdString();
}

TEST(ReportOutput, WorkbookHoldsTheTextsInRowsAndColumns)
{
    ReportEngine engine;
    engine.addDataset(table(QStringLiteral("d"), {QStringLiteral("名称"), QStringLiteral("金额")},
                            {{QStringLiteral("螺丝"), 1234.5}, {QStringLiteral("螺母"), 8}}));
    const auto cell = [](const QString &name, double left, const QString &text, int align) {
        // Every cell is a 40 by 6 mm text object at the top of its band, with the given hAlign
        // value.
        return textObject(name, QRectF(left, 0, 40, 6), text, [align](ReportObject &o) { o.hAlign = align; });
    };
    // The header band is printed once, the data band once for each row of d, and the footer band
    // once, holding the sum of 金额.
    const ReportTemplate report = reportOf({
        makeBand(BandKind::MasterHeader, QStringLiteral("MasterHeader1"), 6,
             {cell(QStringLiteral("H1"), 0, QStringLiteral("名称"), 0), cell(QStringLiteral("H2"), 40, QStringLiteral("金额"), 2)}),
        makeBand(BandKind::MasterData, QStringLiteral("MasterData1"), 6,
             {cell(QStringLiteral("Name"), 0, QStringLiteral("[<d.\"名称\">]"), 0),
              cell(QStringLiteral("Amount"), 40, QStringLiteral("[<d.\"金额\">]"), 2)},
             QStringLiteral("d")),
        makeBand(BandKind::MasterFooter, QStringLiteral("MasterFooter1"), 6,
             {cell(QStringLiteral("Total"), 40, QStringLiteral("[SUM(<d.\"金额\">)]"), 2)}),
    });
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.xlsx"));
    QString error;
    ASSERT_TRUE(writeXlsx(prepared(engine, report), path, &error)) << error.toStdString();
    const kt::excel::Workbook book = kt::excel::Workbook::open(path);
    ASSERT_EQ(book.sheetCount(), 1);
    const kt::excel::Sheet &sheet = book.sheet(0);
    // The footer has only a second-column cell, so its first column is empty. 1234.5 + 8 = 1242.5.
    const std::vector<QStringList> expected{
        {QStringLiteral("名称"), QStringLiteral("金额")},
        {QStringLiteral("螺丝"), QStringLiteral("1234.5")},
        {QStringLiteral("螺母"), QStringLiteral("8")},
        {QString(), QStringLiteral("1242.5")},
    };
    // The used area must be exactly 4 rows by 2 columns, with nothing written beyond it.
    ASSERT_EQ(sheet.usedRows(), int(expected.size()));
    ASSERT_EQ(sheet.usedColumns(), 2);
    for (int r = 0; r < int(expected.size()); ++r)
        for (int c = 0; c < 2; ++c)
            EXPECT_EQ(sheet.cellText(r + 1, c + 1), expected[size_t(r)][c]) << r << "," << c;
}

} // namespace
