/*
 * A frame that places its children with an AlignLayout it creates and owns, paints an optional
 * caption centred over its contents, and keeps a background colour that it applies through
 * setBackgroundColor, a helper any control can use.
 */
#include "platform/widgets/panel.h"

#include <QPainter>

namespace kt::widgets {

Panel::Panel(QWidget *parent)
    : QFrame(parent)
    , m_layout(new AlignLayout(this))
{
    setFrameShape(QFrame::NoFrame);
}

void Panel::addControl(QWidget *control, Align align)
{
    // Reparenting first makes the panel own the control before the layout places it.
    if (control->parentWidget() != this)
        control->setParent(this);
    m_layout->addWidget(control, align);
}

void Panel::setCaption(const QString &caption)
{
    m_caption = caption;
    update();
}

void Panel::setColor(const QColor &color)
{
    m_color = color;
    setBackgroundColor(this, color);
}

void Panel::setBevel(bool on)
{
    setFrameShape(on ? QFrame::Panel : QFrame::NoFrame);
    setFrameShadow(QFrame::Raised);
}

void Panel::paintEvent(QPaintEvent *event)
{
    // The frame is painted first so the caption lands on top of it, inside contentsRect and so
    // clear of a bevel; blank or whitespace-only captions paint nothing.
    QFrame::paintEvent(event);
    if (m_caption.trimmed().isEmpty())
        return;
    QPainter painter(this);
    painter.drawText(contentsRect(), Qt::AlignCenter, m_caption);
}

void setBackgroundColor(QWidget *widget, const QColor &color)
{
    QPalette p = widget->palette();
    const QColor c = color.isValid() ? color : (widget->parentWidget() ? widget->parentWidget()->palette().color(QPalette::Window)
                                                                       : QApplication::palette().color(QPalette::Window));
    // Only the window colour: editors inside keep their own white.
    p.setColor(QPalette::Window, c);
    widget->setPalette(p);
    // The background is filled only for a valid colour, so an invalid one leaves the widget
    // unfilled and what lies behind it shows through.
    widget->setAutoFillBackground(color.isValid());
}

} // namespace kt::widgets
