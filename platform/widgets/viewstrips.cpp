/*
 * Two strips drawn beside a BandedView's tree: the footer bar paints each shown column's summary
 * under that column, and the row indicator marks the current row. Both map the viewport's origin
 * into their own coordinates, so their drawing stays lined up with the header sections and rows as
 * these scroll. Columns, bands, styles, texts and row state all come from the owner at paint time.
 */
#include "platform/widgets/viewstrips.h"
#include "platform/widgets/bandedheader.h"
#include "platform/widgets/bandedview.h"

#include <QPainter>
#include <QTreeView>

namespace kt::widgets {

namespace {
const QColor kLineColor(0xB8, 0xB8, 0xB8);
}

FooterBar::FooterBar(BandedView *owner)
    : QWidget(owner)
    , m_owner(owner)
{
}

QSize FooterBar::sizeHint() const
{
    return QSize(100, fontMetrics().height() + 10);
}

QRect FooterBar::cellRect(int logical) const
{
    const QWidget *viewport = m_owner->view()->viewport();
    // The viewport's left edge in footer coordinates, since header section positions are in
    // viewport coordinates.
    const int origin = mapFromGlobal(viewport->mapToGlobal(QPoint(0, 0))).x();
    const BandedHeader *header = m_owner->header();
    int x = header->sectionViewportPosition(logical);
    // Columns of fixed bands do not scroll sideways.
    const ViewBand *band = m_owner->band(m_owner->bandOf(m_owner->column(logical)));
    const BandFixed fixed = band ? band->fixed() : BandFixed::None;
    // A band counts as fixed only while the view reserves width on its side; otherwise its column
    // scrolls like the rest.
    if (fixed == BandFixed::Left && m_owner->fixedWidth(BandFixed::Left) > 0)
        x = header->sectionPosition(logical);
    else if (fixed == BandFixed::Right && m_owner->fixedWidth(BandFixed::Right) > 0)
        x = viewport->width() - (header->length() - header->sectionPosition(logical));
    return QRect(origin + x, 2, header->sectionSize(logical), height() - 4);
}

void FooterBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QColor background = m_owner->styles().group;
    painter.fillRect(rect(), background);
    const QWidget *viewport = m_owner->view()->viewport();
    const int left = mapFromGlobal(viewport->mapToGlobal(QPoint(0, 0))).x();
    const QRect all(left, 0, viewport->width(), height());
    // The viewport span less the widths reserved for fixed bands, so scrolled cells never paint
    // over fixed ones.
    const QRect scrolling = all.adjusted(m_owner->fixedWidth(BandFixed::Left), 0, -m_owner->fixedWidth(BandFixed::Right), 0);
    const BandedHeader *header = m_owner->header();
    // The scrolling columns first, then the fixed ones over them.
    for (int pass = 0; pass < 2; ++pass) {
        for (int logical = 0; logical < m_owner->columnCount(); ++logical) {
            const ViewColumn *c = m_owner->column(logical);
            const ViewBand *band = m_owner->band(m_owner->bandOf(c));
            const bool fixed = band && band->fixed() != BandFixed::None && m_owner->fixedWidth(band->fixed()) > 0;
            // Each column is drawn in exactly one pass; hidden columns and columns without a
            // footer summary get no cell.
            if (fixed != (pass == 1) || header->isSectionHidden(logical) || c->footerSummary() == SummaryKind::None)
                continue;
            painter.setClipRect(fixed ? all : scrolling);
            const QRect cell = cellRect(logical).adjusted(1, 0, -1, 0);
            painter.setPen(kLineColor);
            painter.fillRect(cell, background.lighter(104));
            painter.drawRect(cell.adjusted(0, 0, -1, -1));
            painter.setPen(textColorOn(background));
            painter.drawText(cell.adjusted(3, 0, -3, 0), Qt::AlignRight | Qt::AlignVCenter,
                             fontMetrics().elidedText(m_owner->footerText(c), Qt::ElideLeft, cell.width() - 6));
        }
    }
}

RowIndicator::RowIndicator(BandedView *owner)
    : QWidget(owner)
    , m_owner(owner)
{
}

void RowIndicator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_owner->styles().caption);
    const QTreeView *view = m_owner->view();
    const QWidget *viewport = view->viewport();
    const int top = mapFromGlobal(viewport->mapToGlobal(QPoint(0, 0))).y();
    painter.setPen(kLineColor);
    painter.drawLine(rect().topRight(), rect().bottomRight());
    const QModelIndex current = view->currentIndex();
    // No mark without a current index or while the owner reports no focused data row.
    if (!current.isValid() || m_owner->focusedDataRow() < 0)
        return;
    const QRect row = view->visualRect(current);
    if (row.isNull())
        return;
    const QRect cell(0, top + row.top(), width() - 1, row.height());
    if (cell.bottom() < top)
        return;
    QString mark = QStringLiteral("▶");
    // Inserting wins over editing when both are reported.
    if (m_owner->rows()->isInserting())
        mark = QStringLiteral("*");
    else if (m_owner->rows()->isEditing())
        mark = QStringLiteral("I");
    painter.setPen(Qt::black);
    QFont small = font();
    small.setPointSizeF(small.pointSizeF() * 0.7);
    painter.setFont(small);
    painter.drawText(cell, Qt::AlignCenter, mark);
}

} // namespace kt::widgets
