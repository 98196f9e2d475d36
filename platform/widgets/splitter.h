#pragma once

#include "platform/widgets/alignlayout.h"

#include <QPointer>
#include <QWidget>

namespace kt::widgets {

// A bar that the user drags to resize the control it stands beside, as a
// VCL splitter does: a top splitter resizes the top control just above it,
// a left one the left control just left of it, and so on. Dragging changes
// that control's height or width; the client control takes what is left.
class Splitter : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int minExtent READ minExtent WRITE setMinExtent)
public:
    Splitter(Align align, int thickness, QWidget *parent);

    Align align() const { return m_align; }
    // Stands the splitter right after the control (below a top control,
    // above a bottom one, ...) and makes it the one that is resized.
    void placeBeside(QWidget *control);
    // The control that dragging resizes: the one set by placeBeside, else the
    // visible sibling of the same alignment whose edge touches the splitter.
    QWidget *neighbour() const;
    int minExtent() const { return m_minExtent; }
    void setMinExtent(int extent) { m_minExtent = extent; }

    // Moves the edge by the given pixels (towards the client area is positive).
    void moveBy(int pixels);

signals:
    void moved();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool vertical() const { return m_align == Align::Top || m_align == Align::Bottom; }
    int along(const QPoint &p) const { return vertical() ? p.y() : p.x(); }

    Align m_align;
    QPointer<QWidget> m_neighbour;
    int m_minExtent = 30;
    int m_pressAt = 0;
    int m_extentAtPress = 0;
    bool m_dragging = false;
};

} // namespace kt::widgets
