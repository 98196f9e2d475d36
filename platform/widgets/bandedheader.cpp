/*
 * Draws a horizontal header whose height is one caption row plus, when bands are shown, a band
 * tier of the same height above it. Sections paint below the tier, then paintEvent overlays each
 * band's caption over the span of its visible columns. Columns, bands, colours, sort state and
 * filter state all come from the owning BandedView, and presses on a filter button become
 * filterButtonClicked instead of the usual press handling.
 */
#include "platform/widgets/bandedheader.h"
#include "platform/widgets/bandedview.h"

#include <QMouseEvent>
#include <QPainter>

namespace kt::widgets {

namespace {
constexpr int kFilterButtonWidth = 14;
const QColor kLineColor(0xB8, 0xB8, 0xB8);

void paintHeaderBox(QPainter *painter, const QRect &rect, const QColor &background)
{
    painter->fillRect(rect, background);
    painter->setPen(kLineColor);
    painter->drawLine(rect.topRight(), rect.bottomRight());
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
}
} // namespace

BandedHeader::BandedHeader(BandedView *owner)
    : QHeaderView(Qt::Horizontal)
    , m_owner(owner)
{
    setSectionsMovable(true);
    setSectionsClickable(true);
    setHighlightSections(false);
    setStretchLastSection(false);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setMinimumSectionSize(16);
}

void BandedHeader::setBandsShown(bool on)
{
    // The height changes with the tier, so updateGeometry lets the view lay the header out again.
    if (m_bands == on)
        return;
    m_bands = on;
    updateGeometry();
    viewport()->update();
}

int BandedHeader::rowHeight() const
{
    // With a font line of 16 pixels a row is 24, and the header with bands is 48.
    return fontMetrics().height() + 8;
}

int BandedHeader::bandTierHeight() const
{
    return m_bands ? rowHeight() : 0;
}

QSize BandedHeader::sizeHint() const
{
    QSize size = QHeaderView::sizeHint();
    size.setHeight(rowHeight() + bandTierHeight());
    return size;
}

QRect BandedHeader::bandRect(int band) const
{
    if (!m_bands)
        return QRect();
    // Starting inverted means that when no visible section belongs to the band, left stays above
    // right and an empty rectangle is returned.
    int left = INT_MAX, right = INT_MIN;
    for (int logical = 0; logical < count(); ++logical) {
        const ViewColumn *c = m_owner->column(logical);
        if (!c || isSectionHidden(logical) || m_owner->bandOf(c) != band)
            continue;
        // Viewport positions follow scrolling and moved sections; if a band's columns are no
        // longer side by side, its rectangle spans the columns between them.
        const int x = sectionViewportPosition(logical);
        left = std::min(left, x);
        right = std::max(right, x + sectionSize(logical) - 1);
    }
    if (left > right)
        return QRect();
    return QRect(left, 0, right - left + 1, bandTierHeight());
}

QRect BandedHeader::filterButtonRect(int logical) const
{
    if (!m_owner->hasFilterButton(logical) || isSectionHidden(logical))
        return QRect();
    // The button sits at the section's right end, 1 pixel inside its line, in the caption row
    // below the band tier.
    const int x = sectionViewportPosition(logical) + sectionSize(logical) - kFilterButtonWidth - 1;
    return QRect(x, bandTierHeight(), kFilterButtonWidth, rowHeight());
}

void BandedHeader::paintSection(QPainter *painter, const QRect &rect, int logical) const
{
    const ViewColumn *c = m_owner->column(logical);
    if (!c)
        return;
    QRect r = rect;
    // QHeaderView hands over the full header height; the band tier at the top is left for
    // paintEvent.
    r.setTop(rect.top() + bandTierHeight());
    // The column's own caption colour wins over the required-value colour, which wins over the
    // default caption colour.
    QColor background = m_owner->styles().caption;
    if (c->required())
        background = m_owner->styles().notNull;
    if (c->captionColor().isValid())
        background = c->captionColor();
    painter->save();
    paintHeaderBox(painter, r, background);
    QRect text = r.adjusted(4, 0, -4, 0);
    const QRect filter = filterButtonRect(logical);
    if (!filter.isNull()) {
        painter->setPen(m_owner->isFilterActive(logical) ? QColor(0x00, 0x55, 0xCC) : QColor(0x60, 0x60, 0x60));
        painter->drawText(filter, Qt::AlignCenter, QStringLiteral("▾"));
        text.setRight(filter.left() - 2);
    }
    const int sort = m_owner->sortIndicator(logical);
    // 1 draws an upward arrow, any other non-zero value a downward one, 0 none; each mark takes
    // room from the right of the caption text.
    if (sort) {
        const QRect arrow(text.right() - 10, r.top(), 10, r.height());
        painter->setPen(QColor(0x60, 0x60, 0x60));
        painter->drawText(arrow, Qt::AlignCenter, sort == 1 ? QStringLiteral("▲") : QStringLiteral("▼"));
        text.setRight(arrow.left() - 2);
    }
    painter->setPen(textColorOn(background));
    painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter, fontMetrics().elidedText(c->caption(), Qt::ElideRight, text.width()));
    painter->restore();
}

void BandedHeader::paintEvent(QPaintEvent *event)
{
    // The base class paints the sections first, so the tier painted after it covers their top
    // part.
    QHeaderView::paintEvent(event);
    if (!m_bands)
        return;
    QPainter painter(viewport());
    const QRect tier(0, 0, viewport()->width(), bandTierHeight());
    // A slightly darker tier shows where no band caption is drawn.
    painter.fillRect(tier, m_owner->styles().caption.darker(104));
    for (int b = 0; b < m_owner->bandCount(); ++b) {
        const ViewBand *band = m_owner->band(b);
        const QRect r = bandRect(b);
        if (r.isNull() || !band->isVisible())
            continue;
        paintHeaderBox(&painter, r, m_owner->styles().caption);
        painter.setPen(textColorOn(m_owner->styles().caption));
        painter.drawText(r.adjusted(4, 0, -4, 0), int(band->captionAlignment() | Qt::AlignVCenter),
                         fontMetrics().elidedText(band->caption(), Qt::ElideRight, r.width() - 8));
    }
}

void BandedHeader::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    // Presses in the band tier are swallowed, so they never start a section move or a sort.
    if (pos.y() < bandTierHeight())
        return; // bands are not dragged or sorted
    const int logical = logicalIndexAt(pos);
    // The filter button is tested before the base class sees the press, so clicking it does not
    // also sort the column.
    if (logical >= 0 && filterButtonRect(logical).contains(pos)) {
        emit filterButtonClicked(logical, event->globalPosition().toPoint());
        return;
    }
    QHeaderView::mousePressEvent(event);
}

} // namespace kt::widgets
