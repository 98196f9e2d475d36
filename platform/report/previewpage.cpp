/*
 * Shows one page of a prepared report. The page is centred on the desk colour and scaled by the
 * zoom. m_report is a reference, so the report must outlive the widget.
 */
#include "platform/report/previewpage.h"

#include "platform/report/paper.h"
#include "platform/report/reportoutput.h"

#include <QPainter>
#include <cmath>

namespace kt::report {

PreviewPage::PreviewPage(const PreparedReport &report, QWidget *parent) : QWidget(parent), m_report(report)
{
    setObjectName(QStringLiteral("preview_page"));
    // paintEvent fills the whole rect first, so Qt can skip clearing the background.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PreviewPage::showPage(int page)
{
    m_page = page;
    update();
}

void PreviewPage::setZoom(double zoom)
{
    m_zoom = zoom;
    resize(sizeHint());
    updateGeometry();
    update();
}

QSize PreviewPage::pagePixels() const
{
    const QSizeF mm = m_report.pageSize();
    const double scale = pixelsPerMm(m_zoom);
    // At zoom 1, A4 is 210 × 96 / 25.4 ≈ 793.7, giving 794, by 297 × 96 / 25.4 ≈ 1122.5, giving
    // 1123 pixels. sizeHint adds 32 to each, giving 826 × 1155.
    return {int(std::lround(mm.width() * scale)), int(std::lround(mm.height() * scale))};
}

QSize PreviewPage::sizeHint() const
{
    return pagePixels() + QSize(2 * kDeskMargin, 2 * kDeskMargin);
}

void PreviewPage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), deskColor());
    const QSize page = pagePixels();
    const QRect paper(QPoint((width() - page.width()) / 2, kDeskMargin), page);
    drawPaper(painter, paper);
    // A page index out of range leaves a blank sheet.
    if (m_page < 0 || m_page >= int(m_report.pages.size()))
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.translate(paper.topLeft());
    // The clip keeps the items inside the sheet.
    painter.setClipRect(QRect(QPoint(), page));
    renderPage(m_report.pages[m_page], painter, pixelsPerMm(m_zoom));
}

} // namespace kt::report
