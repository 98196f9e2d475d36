/*
 * Lets the user move and resize a pop-up by dragging its parts. popupDragAt picks the kind of drag
 * from where the press lands, and draggedPopup turns the mouse travel into the new geometry.
 * PopupDragger filters each watched part: the press records the drag, start point and start
 * geometry, moves past the drag distance apply the geometry and report it through the callback,
 * and the release resets everything.
 */
#include "client/document/popupdrag.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace kt::document {

namespace {

constexpr int kGrip = 20;      // the band along the edges that resizes
constexpr int kMinSide = 60;   // the pop-up never shrinks below this

} // namespace

PopupDrag popupDragAt(QPoint pos, QSize size)
{
    const int x = pos.x(), y = pos.y(), w = size.width(), h = size.height();
    // The tests run in order, and the right-edge test leaves out the 20-pixel corner bands. For a
    // 300x200 pop-up: (290, 100) is RightEdge, (290, 190) is BottomRight, (10, 190) is BottomLeft,
    // and (10, 10) is Move. Points within 5 or 6 pixels of the border give None.
    if (x >= w - kGrip && y > kGrip && y < h - kGrip)
        return PopupDrag::RightEdge;
    if (x > kGrip && x < w - kGrip && y >= h - kGrip)
        return PopupDrag::BottomEdge;
    if (x <= kGrip && y >= h - kGrip)
        return PopupDrag::BottomLeft;
    if (x >= w - kGrip && y >= h - kGrip)
        return PopupDrag::BottomRight;
    if (x >= 6 && x < w - 5 && y >= 6 && y < h - 5)
        return PopupDrag::Move;
    return PopupDrag::None;
}

QRect draggedPopup(PopupDrag drag, const QRect &start, QPoint delta)
{
    QRect r = start;
    switch (drag) {
    case PopupDrag::Move: r.translate(delta); break;
    case PopupDrag::RightEdge: r.setWidth(std::max(kMinSide, start.width() + delta.x())); break;
    case PopupDrag::BottomEdge: r.setHeight(std::max(kMinSide, start.height() + delta.y())); break;
    case PopupDrag::BottomRight:
        r.setSize(QSize(std::max(kMinSide, start.width() + delta.x()), std::max(kMinSide, start.height() + delta.y())));
        break;
    case PopupDrag::BottomLeft:
        // The right edge stays fixed and the left edge moves at most to right + 1 - 60. With left
        // 100 and width 200, a delta.x of 180 gives min(240, 280) = 240, which leaves a width of
        // 60.
        r.setLeft(std::min(start.right() + 1 - kMinSide, start.left() + delta.x()));
        r.setHeight(std::max(kMinSide, start.height() + delta.y()));
        break;
    case PopupDrag::None: break;
    }
    return r;
}

// The QObject parent is the pop-up, so the dragger is destroyed with it.
PopupDragger::PopupDragger(QWidget *popup, std::function<void(const QRect &)> placed)
    : QObject(popup)
    , m_popup(popup)
    , m_placed(std::move(placed))
{
}

void PopupDragger::watch(QWidget *part)
{
    part->installEventFilter(this);
}

bool PopupDragger::eventFilter(QObject *watched, QEvent *event)
{
    auto *part = qobject_cast<QWidget *>(watched);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton || !part)
            break;
        // The press is mapped into pop-up coordinates, because the watched part may sit anywhere
        // inside the pop-up.
        const QPoint inPopup = part->mapTo(m_popup, mouse->position().toPoint());
        m_drag = popupDragAt(inPopup, m_popup->size());
        m_pressed = mouse->globalPosition().toPoint();
        m_start = m_popup->geometry();
        m_dragging = false;
        break; // the view takes the press too: until the mouse moves, it is a click
    }
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (m_drag == PopupDrag::None || !(mouse->buttons() & Qt::LeftButton))
            break;
        const QPoint delta = mouse->globalPosition().toPoint() - m_pressed;
        // Travel shorter than the platform drag distance leaves the pop-up in place. Once dragging
        // has started, every move applies.
        if (!m_dragging && delta.manhattanLength() < QApplication::startDragDistance())
            break;
        m_dragging = true;
        const QRect place = draggedPopup(m_drag, m_start, delta);
        m_popup->setGeometry(place);
        m_placed(place);
        // Moves that apply the geometry are consumed, so the watched part does not see them.
        return true;
    }
    case QEvent::MouseButtonRelease:
        // A release ends any drag, so later moves without a new press do nothing.
        m_drag = PopupDrag::None;
        m_dragging = false;
        break;
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace kt::document
