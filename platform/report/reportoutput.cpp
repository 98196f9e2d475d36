/*
 * Turns a prepared report into output: renderPage draws one page's items onto any painter, and
 * both the PDF path and the printer path open a painter on a device set to the report's paper and
 * call renderPage once per page of a 1-based inclusive range. PDF bytes are built in memory,
 * passed through withIdeographsInTextMaps with the font families the report uses, and only then
 * written to disk.
 */
#include "platform/report/reportoutput.h"

#include "platform/report/pagepainter.h"
#include "platform/report/pdftounicode.h"
#include "platform/report/textlayout.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>

namespace kt::report {

namespace {

bool fail(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return false;
}

// The report's paper: its size as designed, turned for landscape, no margins
// (the template's margins are in the laid-out positions already).
QStringList fontFamilies(const PreparedReport &report)
{
    // Each family once, in the order first met across all pages and items.
    QStringList families;
    for (const PreparedPage &page : report.pages)
        for (const PreparedItem &item : page.items)
            if (!families.contains(item.font.family))
                families.append(item.font.family);
    return families;
}

QPageLayout pageLayoutOf(const PreparedReport &report)
{
    // FuzzyMatch lets Qt take a size close to a standard paper as that paper; the layout has zero
    // margins because item positions already include the template's margins.
    const QPageSize size(QSizeF(report.page.width, report.page.height), QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
    return QPageLayout(size, report.page.landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());
}

} // namespace

void renderPage(const PreparedPage &page, QPainter &painter, double dotsPerMm)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Items are positioned in textlayout units of kDotsPerMm per millimetre; the scale maps them
    // to the device's dotsPerMm, and save/restore leaves the caller's painter state as it was.
    const double scale = dotsPerMm / textlayout::kDotsPerMm;
    painter.scale(scale, scale);
    for (const PreparedItem &item : page.items)
        paintItem(painter, item);
    painter.restore();
}

namespace {

// Pages first … last (from 1) as a PDF document, or empty when it cannot be made.
QByteArray pdfDocument(const PreparedReport &report, int first, int last)
{
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&pdf);
        writer.setResolution(int(textlayout::kDotsPerInch));
        writer.setPageLayout(pageLayoutOf(report));
        writer.setTitle(report.name);
        writer.setCreator(QStringLiteral("kt report"));
        QPainter painter;
        if (!painter.begin(&writer))
            return {};
        // Read back from the writer, so the scale in renderPage uses the resolution actually in
        // effect.
        const double dotsPerMm = writer.resolution() / 25.4;
        for (int page = first; page <= last; ++page) {
            // Pages are numbered from 1; the writer starts on its first page, so newPage comes
            // only between pages.
            if (page > first)
                writer.newPage();
            renderPage(report.pages[size_t(page - 1)], painter, dotsPerMm);
        }
        painter.end();
    }
    return withIdeographsInTextMaps(pdf.data(), fontFamilies(report));
}

bool savePdf(const PreparedReport &report, int first, int last, const QString &path, QString *error)
{
    const QByteArray pdf = pdfDocument(report, first, last);
    if (pdf.isEmpty())
        return fail(error, QStringLiteral("无法生成 PDF 文件 %1").arg(path));
    // Written beside the target and renamed over it once complete.
    QSaveFile file(path);
    // A short write or a failed commit leaves the target file untouched, and errorString gives the
    // reason.
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size() || !file.commit())
        return fail(error, QStringLiteral("无法写入文件 %1：%2").arg(path, file.errorString()));
    return true;
}

} // namespace

bool writePdf(const PreparedReport &report, const QString &path, QString *error)
{
    return savePdf(report, 1, int(report.pages.size()), path, error);
}

bool printReport(const PreparedReport &report, QPrinter &printer, QString *error)
{
    const int count = int(report.pages.size());
    int from = 1, to = count;
    // Only an explicit range with a start replaces all pages: with 10 pages, from 3 to 0 prints
    // 3–10; from 12 to 15 clamps the end to 10, so from > to and nothing is printed.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = printer.fromPage();
        to = std::min(count, printer.toPage() > 0 ? printer.toPage() : count);
    }
    if (from > to)
        return fail(
            error,
            QStringLiteral("要打印的页码范围 %1–%2 中没有页（报表共 %3 页）").arg(printer.fromPage()).arg(printer.toPage()).arg(count));
    // Printing into a PDF file gives the same file as writePdf.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        return savePdf(report, from, to, printer.outputFileName(), error);

    // Full-page mode puts (0,0) at the paper's corner, which renderPage expects.
    printer.setFullPage(true);
    printer.setPageLayout(pageLayoutOf(report));
    if (printer.docName().isEmpty())
        printer.setDocName(report.name);
    QPainter painter;
    if (!painter.begin(&printer))
        return fail(error, QStringLiteral("无法开始打印到 %1").arg(printer.printerName()));
    const double dotsPerMm = printer.resolution() / 25.4;
    for (int page = from; page <= to; ++page) {
        // On a failed page the painter is ended before returning.
        if (page > from && !printer.newPage()) {
            painter.end();
            return fail(error, QStringLiteral("打印第 %1 页时出错").arg(page));
        }
        renderPage(report.pages[size_t(page - 1)], painter, dotsPerMm);
    }
    if (!painter.end())
        return fail(error, QStringLiteral("打印没有完成"));
    return true;
}

} // namespace kt::report
