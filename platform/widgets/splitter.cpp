/*
 * A bar that resizes one neighbouring control along its own alignment. The neighbour comes from
 * placeBeside or, failing that, from a visible sibling of the same alignment whose edge touches
 * the bar. Press, move and release track a drag against the extent the neighbour had at the press.
 * Each step goes through moveBy, which clamps the new extent and calls realign. moved() fires
 * once, on release.
 */
#include "platform/widgets/splitter.h"

#include <QMouseEvent>
#include <QPainter>

namespace kt::widgets {

Splitter::Splitter(Align align, int thickness, QWidget *parent)
    : QWidget(parent)
    , m_align(align)
{
    // Only the dimension across the bar is fixed to the thickness; the other is left for the
    // alignment to stretch.
    if (vertical()) {
        resize(width(), thickness);
        setCursor(Qt::SplitVCursor);
    } else {
        resize(thickness, height());
        setCursor(Qt::SplitHCursor);
    }
    setAlign(this, align);
}

void Splitter::placeBeside(QWidget *control)
{
    m_neighbour = control;
    if (!control)
        return;
    const QRect g = control->geometry();
    switch (m_align) {
    // QRect::bottom() and right() are the last pixel inside, hence the +1 that puts the bar
    // directly after the control.
    case Align::Top: move(x(), g.bottom() + 1); break;
    case Align::Bottom: move(x(), g.top() - height()); break;
    case Align::Left: move(g.right() + 1, y()); break;
    case Align::Right: move(g.left() - width(), y()); break;
    default: break;
    }
    realign(this);
}

QWidget *Splitter::neighbour() const
{
    if (m_neighbour && !m_neighbour->isHidden())
        return m_neighbour;
    QWidget *parent = parentWidget();
    if (!parent)
        return nullptr;
    const QRect me = geometry();
    for (QObject *child : parent->children()) {
        auto *w = qobject_cast<QWidget *>(child);
        if (!w || w == this || w->isHidden() || alignOf(w) != m_align)
            continue;
        const QRect g = w->geometry();
        // A top splitter matches a top control whose last row is the row just above the bar, and
        // likewise for the other sides. Controls that only overlap, or that leave a gap, do not
        // count.
        const bool touches = (m_align == Align::Top && g.bottom() + 1 == me.top())
            || (m_align == Align::Bottom && g.top() == me.bottom() + 1)
            || (m_align == Align::Left && g.right() + 1 == me.left())
            || (m_align == Align::Right && g.left() == me.right() + 1);
        if (touches)
            return w;
    }
    return nullptr;
}

void Splitter::moveBy(int pixels)
{
    QWidget *target = neighbour();
    if (!target)
        return;
    const int extent = vertical() ? target->height() : target->width();
    // Growing may not squeeze the client area below the minimum either.
    const int room = parentWidget() ? (vertical() ? parentWidget()->height() : parentWidget()->width()) : extent + pixels;
    // The neighbour stays at least m_minExtent, and leaves at least m_minExtent of the parent for
    // the rest. For example, with a parent 400 high, a minimum of 30 and a neighbour 100 high,
    // moveBy(350) gives clamp(450, 30, 370) = 370.
    const int wanted = std::clamp(extent + pixels, m_minExtent, std::max(m_minExtent, room - m_minExtent));
    if (vertical())
        target->resize(target->width(), wanted);
    else
        target->resize(wanted, target->height());
    realign(this);
}

void Splitter::mousePressEvent(QMouseEvent *event)
{
    QWidget *target = neighbour();
    if (event->button() != Qt::LeftButton || !target)
        return;
    m_dragging = true;
    // The press position and extent are kept so that every move is measured from the start of the
    // drag; clamped steps do not pile up.
    m_pressAt = along(event->globalPosition().toPoint());
    m_extentAtPress = vertical() ? target->height() : target->width();
}

void Splitter::mouseMoveEvent(QMouseEvent *event)
{
    QWidget *target = neighbour();
    if (!m_dragging || !target)
        return;
    int delta = along(event->globalPosition().toPoint()) - m_pressAt;
    // For bottom and right bars, moving the pointer down or right shrinks the neighbour, so the
    // delta is negated.
    if (m_align == Align::Bottom || m_align == Align::Right)
        delta = -delta;
    const int current = vertical() ? target->height() : target->width();
    // Passing the difference from the current extent aims at extentAtPress + delta. For example, a
    // top bar pressed at y 200 over a 100-high neighbour and dragged to y 230 asks for 130, so
    // moveBy(30).
    moveBy(m_extentAtPress + delta - current);
}

void Splitter::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_dragging || event->button() != Qt::LeftButton)
        return;
    m_dragging = false;
    emit moved();
}

void Splitter::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // darker(106) is about 6 % darker than the window colour, enough to set the bar apart.
    painter.fillRect(rect(), palette().color(QPalette::Window).darker(106));
}

} // namespace kt::widgets
