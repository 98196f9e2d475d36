// The report engine against drawing the same page contents straight with
// QPainter in the same run: a master-detail report of `lines` lines (orders
// of 20 lines, each line six framed texts, sums under each order and at the
// end, page numbers in the footer) laid out and written to PDF, against a
// QPdfWriter that draws the same texts in the same boxes with the same
// frames, taken from the laid-out pages, with drawText into each box.
//
//   bench_report [lines] [runs]      default: 1000 3
//
// Prints both times (the fastest of the runs) and their ratio; the goal is
// at most 1.5.

#include "bench/benchtiming.h"
#include "platform/dataset/valuecodec.h"
#include "platform/report/reportengine.h"
#include "platform/report/reportoutput.h"

#include <QApplication>
#include <QFont>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

using namespace kt::report;
using kt::bench::bestOf;
using kt::bench::seconds;

namespace {

// Each order gets 20 item lines; addData splits `lines` into orders of this size, so 1000 lines
// give 50 full orders, while 1010 give 51 orders with only 10 lines in the last.
constexpr int kLinesPerOrder = 20;

// Used for a failed prepare, a failed PDF write and a missing grand total. Exiting with status 1
// means no timings are printed for a run that did not produce the right report.
[[noreturn]] void abortWith(const QString &text)
{
    std::fprintf(stderr, "bench_report: %s\n", qPrintable(text));
    std::exit(1);
}

// Builds a text object at y 0 inside its band, framed on all four sides. Callers clear the frame
// where no box is wanted. For align, writeDirectly reads 2 as right, 1 as centred and anything
// else as left.
ReportObject text(const QString &name, double left, double width, double height, const QString &value, int align = 0,
                  const QString &format = {})
{
    ReportObject object;
    object.name = name;
    object.rect = QRectF(left, 0, width, height);
    object.text = value;
    object.hAlign = align;
    object.format = format;
    object.frame = FrameAll;
    return object;
}


ReportTemplate orderTemplate()
{
    // One column of the item table: its heading, the item field it shows, its width, its alignment
    // and its number format, where an empty format means plain text.
    struct Column {
        const char *title;
        const char *field;
        double width;
        int align;
        const char *format;
    };
    // The widths add up to 190 (28+46+30+22+26+38). That matches the 190-wide order line and
    // page-number line, and the x positions used in the sum rows.
    const Column columns[] = {
        {"物料编码", "编码", 28, 0, ""},  {"物料名称", "名称", 46, 0, ""},  {"规格型号", "规格", 30, 0, ""},
        {"数量", "数量", 22, 2, ",0.##"}, {"单价", "单价", 26, 2, ",0.00"}, {"金额", "金额", 38, 2, ",0.00"},
    };
    std::vector<ReportObject> titles, cells;
    // Running x position. Each column starts where the previous one ended, so the columns start at
    // 0, 28, 74, 104, 126 and 152.
    double left = 0;
    for (const Column &c : columns) {
        const QString field = QString::fromUtf8(c.field);
        // Headings are named T_ plus the field and are centred and 7 high. Cells are named C_ plus
        // the field, hold the expression [<item."field">] and are 6 high, the same heights as
        // their bands.
        titles.push_back(text(QStringLiteral("T_") + field, left, c.width, 7, QString::fromUtf8(c.title), 1));
        cells.push_back(text(QStringLiteral("C_") + field, left, c.width, 6, QStringLiteral("[<item.\"%1\">]").arg(field), c.align,
                             QString::fromUtf8(c.format)));
        left += c.width;
    }
    Band header = makeBand(BandKind::DetailHeader, QStringLiteral("DetailHeader1"), 7, titles);
    header.repeatOnEveryPage = true;
    Band detail = makeBand(BandKind::DetailData, QStringLiteral("DetailData1"), 6, cells, QStringLiteral("item"));
    // Detail rows are tied to their order through the order-number column. addData writes the same
    // number into both datasets.
    detail.masterField = QStringLiteral("单号");
    detail.detailField = QStringLiteral("单号");
    // Builds the four-box total row shared by the per-order subtotal and the grand total. The
    // label spans 0–104, the first three columns. Qty sits at 104 under the quantity column, the
    // blank box at 126 under the unit price, and Amount at 152 under the amount column. The name
    // prefix yields objects such as SubAmount and TotalAmount; checkTotal looks for TotalAmount.
    const auto sums = [](const QString &name, const QString &label) {
        return std::vector<ReportObject>{
            text(name + QStringLiteral("Label"), 0, 104, 7, label),
            text(name + QStringLiteral("Qty"), 104, 22, 7, QStringLiteral("[SUM(<item.\"数量\">)]"), 2, QStringLiteral(",0.##")),
            text(name + QStringLiteral("Blank"), 126, 26, 7, QString()),
            text(name + QStringLiteral("Amount"), 152, 38, 7, QStringLiteral("[SUM(<item.\"金额\">)]"), 2, QStringLiteral(",0.00")),
        };
    };
    // Page number and page count on one centred line in the page footer, without a frame.
    ReportObject pages = text(QStringLiteral("Pages"), 0, 190, 8, QStringLiteral("第 [Page#] 页 共 [TotalPages#] 页"), 1);
    pages.frame = FrameNone;
    // The per-order line shows order number, customer and date from the order dataset, unframed,
    // across the full width.
    ReportObject master = text(QStringLiteral("Order"), 0, 190, 8,
                               QStringLiteral("订单 [<order.\"单号\">]  客户：[<order.\"客户\">]  日期：[<order.\"日期\">]"));
    master.frame = FrameNone;
    ReportTemplate report;
    report.name = QStringLiteral("销售订单明细");
    // Band order: master line, repeating column headings, item lines, per-order sums, grand total,
    // and the page footer.
    report.bands = {
        makeBand(BandKind::MasterData, QStringLiteral("MasterData1"), 9, {master}, QStringLiteral("order")),
        header,
        detail,
        makeBand(BandKind::DetailFooter, QStringLiteral("DetailFooter1"), 7, sums(QStringLiteral("Sub"), QStringLiteral("本单合计"))),
        makeBand(BandKind::Summary, QStringLiteral("Summary1"), 7, sums(QStringLiteral("Total"), QStringLiteral("总计"))),
        makeBand(BandKind::PageFooter, QStringLiteral("PageFooter1"), 10, {pages}),
    };
    return report;
}

// Adds the datasets; returns the sum of the lines' amounts.
double addData(ReportEngine &engine, int lines)
{
    double total = 0;
    auto orders = std::make_shared<TableDataset>(QStringLiteral("order"),
                                                 QStringList{QStringLiteral("单号"), QStringLiteral("客户"), QStringLiteral("日期")});
    auto items = std::make_shared<TableDataset>(
        QStringLiteral("item"), QStringList{QStringLiteral("单号"), QStringLiteral("编码"), QStringLiteral("名称"), QStringLiteral("规格"),
                                            QStringLiteral("数量"), QStringLiteral("单价"), QStringLiteral("金额")});
    // Ceiling division, so a partial last order still counts: (1000 + 19) / 20 = 50 and (1001 +
    // 19) / 20 = 51.
    const int orderCount = (lines + kLinesPerOrder - 1) / kLinesPerOrder;
    for (int o = 0; o < orderCount; ++o) {
        // Order number with a zero-padded five-digit counter; o = 0 gives SO202400001.
        const QString number = QStringLiteral("SO2024%1").arg(o + 1, 5, 10, QLatin1Char('0'));
        // The customer cycles through 17 names, and the date moves on by one day per order.
        orders->addRow({number, QStringLiteral("华东第%1分公司").arg(o % 17 + 1), QDate(2024, 1, 1).addDays(o)});
        // Stops after 20 lines, or earlier once the global line index reaches `lines`, which
        // shortens the last order.
        for (int l = 0; l < kLinesPerOrder && o * kLinesPerOrder + l < lines; ++l) {
            const int n = o * kLinesPerOrder + l;
            // Quantity runs 1–37 and price rises in steps of 0.25. For n = 1, quantity is 2 and
            // price is 3.5 + 7 × 0.25 = 5.25, so the amount is 10.5.
            const double quantity = 1 + n % 37;
            const double price = 3.5 + (n * 7 % 101) * 0.25;
            items->addRow({number, QStringLiteral("M%1").arg(10000 + n * 13 % 9000), QStringLiteral("不锈钢六角螺栓%1号").arg(n % 50),
                           QStringLiteral("M%1×%2").arg(6 + n % 10).arg(20 + n % 60), quantity, price, quantity * price});
            // The same products that go into the amount column are added here, so this total
            // should equal the report's SUM over the items.
            total += quantity * price;
        }
    }
    // The dataset names "order" and "item" are the names the template's bands and expressions
    // refer to.
    engine.addDataset(orders);
    engine.addDataset(items);
    return total;
}

// The report must end with the grand total of its lines.
void checkTotal(const PreparedReport &report, double total)
{
    // Formatted with the same ",0.00" pattern as the TotalAmount object, so the check can compare
    // the two strings directly.
    const QString expected = kt::dataset::codec::formatFloat(QStringLiteral(",0.00"), total);
    // Only the last page is searched. The grand total is accepted only as the TotalAmount object
    // with exactly this text.
    for (const PreparedItem &item : report.pages.back().items)
        if (item.objectName == QStringLiteral("TotalAmount") && item.text == expected)
            return;
    abortWith(QStringLiteral("the last page does not show the total %1").arg(expected));
}

// The same page contents drawn the plain way: each laid-out text into its
// box with QPainter::drawText and its frame around it.
void writeDirectly(const PreparedReport &report, const QString &path)
{
    QPdfWriter writer(path);
    // At 720 dpi, one millimetre is 720 / 25.4 ≈ 28.35 dots, so a 190 mm line is about 5386 dots
    // wide.
    writer.setResolution(720);
    writer.setPageSize(QPageSize(report.pageSize(), QPageSize::Millimeter));
    // With zero margins, the report's millimetre coordinates map directly onto the page origin.
    writer.setPageMargins(QMarginsF());
    QPainter painter(&writer);
    const double dots = writer.resolution() / 25.4;
    for (size_t p = 0; p < report.pages.size(); ++p) {
        // The writer already holds one page when painting starts, so a new page is only begun
        // before the second and later pages.
        if (p > 0)
            writer.newPage();
        for (const PreparedItem &item : report.pages[p].items) {
            // Converts the item's millimetre box to device dots.
            const QRectF r(item.rect.x() * dots, item.rect.y() * dots, item.rect.width() * dots, item.rect.height() * dots);
            QFont font(item.font.family);
            font.setPointSizeF(item.font.pointSize);
            font.setBold(item.font.bold);
            painter.setFont(font);
            // Line width is also given in millimetres and scaled the same way, so frames match the
            // engine's output.
            painter.setPen(QPen(item.color, item.lineWidth * dots));
            const int align = (item.hAlign == 2 ? Qt::AlignRight : item.hAlign == 1 ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter;
            // The text is inset half a millimetre on each side, vertically centred and
            // word-wrapped. The frame is drawn afterwards, one side per set frame bit.
            painter.drawText(r.adjusted(0.5 * dots, 0, -0.5 * dots, 0), align | Qt::TextWordWrap, item.text);
            if (item.frame & FrameLeft)
                painter.drawLine(r.topLeft(), r.bottomLeft());
            if (item.frame & FrameTop)
                painter.drawLine(r.topLeft(), r.topRight());
            if (item.frame & FrameRight)
                painter.drawLine(r.topRight(), r.bottomRight());
            if (item.frame & FrameBottom)
                painter.drawLine(r.bottomLeft(), r.bottomRight());
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    // Uses the offscreen platform unless one is already set, so the benchmark runs without a
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int lines = kt::bench::countArgument(argc, argv, 1, 1000);
    const int runs = kt::bench::countArgument(argc, argv, 2, 3);
    // Both PDFs go into one temporary directory, which is removed when it goes out of scope.
    QTemporaryDir dir;
    const ReportTemplate report = orderTemplate();

    PreparedReport laidOut;
    double total = 0;
    // Starting from a huge value lets std::min keep the fastest prepare and write times across the
    // runs.
    double prepare = 1e300, write = 1e300;
    // A new engine is built and filled in each run. Adding the data is not timed; only prepare
    // plus write is.
    const double engine = bestOf(runs, [&] {
        ReportEngine reportEngine;
        total = addData(reportEngine, lines);
        QString error;
        double p = 0;
        // This `total` is the elapsed time that bestOf sees. The outer `total`, the sum of the
        // amounts, still comes from addData.
        const double total = seconds([&] {
            p = seconds([&] {
                auto result = reportEngine.prepare(report, &error);
                if (!result)
                    abortWith(error);
                // The laid-out report from the last run is kept for the total check and for the
                // direct drawing.
                laidOut = std::move(*result);
            });
            // The PDF write is also timed on its own, and is still part of the combined engine
            // time.
            write = std::min(write, seconds([&] {
                                 if (!writePdf(laidOut, dir.filePath(QStringLiteral("engine.pdf")), &error))
                                     abortWith(error);
                             }));
        });
        prepare = std::min(prepare, p);
        return total;
    });
    checkTotal(laidOut, total);
    // The direct side draws the engine's own laid-out pages. It measures only the painting and PDF
    // cost, with no layout step.
    const double direct =
        bestOf(runs, [&] { return seconds([&] { writeDirectly(laidOut, dir.filePath(QStringLiteral("direct.pdf"))); }); });

    // Each text item adds one, since the bool comparison converts to 0 or 1.
    int texts = 0;
    for (const PreparedPage &page : laidOut.pages)
        for (const PreparedItem &item : page.items)
            texts += item.kind == ObjectKind::Text;
    std::printf("\n%d lines, %zu pages, %d texts; fastest of %d runs\n\n", lines, laidOut.pages.size(), texts, runs);
    std::printf("| work | time (ms) |\n|---|---:|\n");
    std::printf("| engine: prepare | %.1f |\n", prepare * 1000);
    std::printf("| engine: write PDF | %.1f |\n", write * 1000);
    std::printf("| engine: prepare and write PDF | %.1f |\n", engine * 1000);
    std::printf("| QPainter straight into QPdfWriter | %.1f |\n", direct * 1000);
    std::printf("\n| report of %d lines | ratio engine / direct (goal: at most 1.5) |\n|---|---:|\n", lines);
    // Engine prepare-and-write time divided by direct drawing time; a value above 1 means the
    // engine is slower.
    std::printf("| prepare and write PDF vs QPainter straight into QPdfWriter | %.2f |\n", engine / direct);
    return 0;
}
