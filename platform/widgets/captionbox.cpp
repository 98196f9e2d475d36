/*
 * Turns a line edit into a caption box that cannot be typed in or focused and that takes its
 * colour from the palette's Base role. It mirrors the visibility of one owner widget by filtering
 * that owner's events, and follow() moves the filter from the old owner to the new one.
 */
#include "platform/widgets/captionbox.h"

#include <QEvent>

namespace kt::widgets {

CaptionBox::CaptionBox(const QString &caption, QWidget *parent)
    : QLineEdit(caption, parent)
{
    setReadOnly(true);
    setAlignment(Qt::AlignCenter);
    setFocusPolicy(Qt::NoFocus);
    setFrame(true);
    setCursor(Qt::ArrowCursor);
}

QColor CaptionBox::color() const
{
    return palette().color(QPalette::Base);
}

void CaptionBox::setColor(const QColor &color)
{
    QPalette p = palette();
    p.setColor(QPalette::Base, color);
    setPalette(p);
}

void CaptionBox::follow(QWidget *owner)
{
    if (m_owner)
        m_owner->removeEventFilter(this);
    m_owner = owner;
    if (!owner)
        return;
    owner->installEventFilter(this);
    // The box starts in step with the owner's own hidden flag, because no show or hide event
    // arrives for the state the owner is already in.
    setVisible(!owner->isHidden());
}

bool CaptionBox::eventFilter(QObject *watched, QEvent *event)
{
    // Only the owner's own flag counts: a hidden parent hides both anyway.
    if (watched == m_owner && (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent))
        setVisible(event->type() == QEvent::ShowToParent);
    return QLineEdit::eventFilter(watched, event);
}

} // namespace kt::widgets
