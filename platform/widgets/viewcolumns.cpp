/*
 * Setters for the band and column objects that banded views read. Each stores its value and emits
 * layoutChanged when position, size, fixing or visibility changes, or lookChanged when only the
 * drawing changes, so a view can re-lay out or just repaint.
 */
#include "platform/widgets/viewcolumns.h"

namespace kt::widgets {

void ViewBand::setCaption(const QString &caption)
{
    m_caption = caption;
    emit lookChanged();
}

void ViewBand::setVisible(bool on)
{
    // Setting the same visibility again emits nothing.
    if (m_visible == on)
        return;
    m_visible = on;
    emit layoutChanged();
}

void ViewBand::setFixed(BandFixed fixed)
{
    m_fixed = fixed;
    emit layoutChanged();
}

void ViewBand::setCaptionAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    emit lookChanged();
}

int ViewBand::width() const
{
    // Until a width source is set, a band reports width 0.
    return m_widthSource ? m_widthSource() : 0;
}

void ViewColumn::setWidth(int width)
{
    // Zero or negative widths are ignored, so a column keeps its last positive width (80 at
    // first).
    if (width <= 0 || width == m_width)
        return;
    m_width = width;
    emit layoutChanged();
}

void ViewColumn::setBandIndex(int band)
{
    if (band == m_bandIndex)
        return;
    m_bandIndex = band;
    emit layoutChanged();
}

void ViewColumn::setGroupIndex(int index)
{
    // Any negative index folds to -1, so -5 and -1 both mean not grouped and compare equal to an
    // ungrouped column's index.
    index = index < 0 ? -1 : index;
    if (index == m_groupIndex)
        return;
    m_groupIndex = index;
    emit layoutChanged();
}

void ViewColumn::setCaptionColor(const QColor &color)
{
    m_captionColor = color;
    emit lookChanged();
}

void ViewColumn::setColor(const QColor &color)
{
    m_color = color;
    emit lookChanged();
}

void ViewColumn::setMerging(bool on)
{
    m_merging = on;
    emit lookChanged();
}

void ViewColumn::setMergingByCallback(bool on)
{
    m_mergeByCallback = on;
    // Turning callback merging on also turns merging on; turning it off leaves merging as it was.
    if (on)
        m_merging = true;
    emit lookChanged();
}

void ViewColumn::setSummary(SummaryKind footer, SummaryKind groupFooter, const QString &format)
{
    m_footer = footer;
    m_groupFooter = groupFooter;
    m_summaryFormat = format;
    emit lookChanged();
}

} // namespace kt::widgets
