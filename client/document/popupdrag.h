#pragma once

// Moving and resizing the search pop-up with the mouse: dragging from near
// its right or bottom edge or its lower corners resizes it, from anywhere
// else inside its frame moves it. A press that does not move stays a click,
// so rows are still picked by clicking and double clicking.

#include <QObject>
#include <QPoint>
#include <QRect>
#include <functional>

class QWidget;

namespace kt::document {

enum class PopupDrag { None, RightEdge, BottomEdge, BottomLeft, BottomRight, Move };

// What a press at pos (from the pop-up's top-left corner) does to a pop-up of that size.
PopupDrag popupDragAt(QPoint pos, QSize size);

// The pop-up's place after the mouse moved by delta from where the drag began.
QRect draggedPopup(PopupDrag drag, const QRect &start, QPoint delta);

// Watches the pop-up's parts (the views inside it) and drags the pop-up;
// placed tells where it went.
class PopupDragger : public QObject {
public:
    PopupDragger(QWidget *popup, std::function<void(const QRect &)> placed);
    void watch(QWidget *part);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_popup;
    std::function<void(const QRect &)> m_placed;
    PopupDrag m_drag = PopupDrag::None;
    QPoint m_pressed;
    QRect m_start;
    bool m_dragging = false;
};

} // namespace kt::document
