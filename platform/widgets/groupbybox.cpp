/*
 * Draws the grouped columns as captioned chips on a colored strip, joined by lines, and turns a
 * click on a chip into ungroupRequested() for its column. chipRect() alone decides chip geometry,
 * for both painting and hit testing.
 */
#include "platform/widgets/groupbybox.h"
#include "platform/widgets/styles.h"
#include "platform/widgets/viewcolumns.h"

#include <QMouseEvent>
#include <QPainter>

namespace kt::widgets {

GroupByBox::GroupByBox(QWidget *parent)
    : QWidget(parent)
    , m_color(ViewStyles::defaults().group)
{
}

void GroupByBox::setColumns(const QList<ViewColumn *> &columns)
{
    m_columns = columns;
    update();
}

void GroupByBox::setColor(const QColor &color)
{
    m_color = color;
    update();
}

QSize GroupByBox::sizeHint() const
{
    return QSize(200, fontMetrics().height() + 16);
}

// Chips are laid left to right from x = 6, each as wide as its caption plus 16 with a 10 pixel
// gap, and each one 2 pixels lower than the one before; captions 40 and 60 pixels wide give chips
// at x 6 (width 56) and x 72 (width 76). An index out of range gives an empty rectangle.
QRect GroupByBox::chipRect(int index) const
{
    int x = 6;
    const int h = fontMetrics().height() + 6;
    for (int i = 0; i < m_columns.size(); ++i) {
        const int w = fontMetrics().horizontalAdvance(m_columns.at(i)->caption()) + 16;
        const QRect r(x, (height() - h) / 2 + i * 2, w, h);
        if (i == index)
            return r;
        x += w + 10;
    }
    return QRect();
}

void GroupByBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_color);
    if (m_columns.isEmpty()) {
        painter.setPen(textColorOn(m_color).lighter(180));
        painter.drawText(rect().adjusted(8, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                         QStringLiteral("在列标题上右击，可按该列分组"));
        return;
    }
    for (int i = 0; i < m_columns.size(); ++i) {
        const QRect r = chipRect(i);
        painter.setPen(QColor(0x90, 0x90, 0x90));
        painter.setBrush(ViewStyles::defaults().caption);
        painter.drawRect(r.adjusted(0, 0, -1, -1));
        painter.setPen(Qt::black);
        painter.drawText(r, Qt::AlignCenter, m_columns.at(i)->caption());
        if (i + 1 < m_columns.size()) {
            const QRect next = chipRect(i + 1);
            painter.setPen(QColor(0x70, 0x70, 0x70));
            painter.drawLine(r.right(), r.center().y(), next.left(), r.center().y());
        }
    }
}

void GroupByBox::mousePressEvent(QMouseEvent *event)
{
    // The first chip under the press wins; presses anywhere else go on to QWidget.
    for (int i = 0; i < m_columns.size(); ++i)
        if (chipRect(i).contains(event->position().toPoint())) {
            emit ungroupRequested(m_columns.at(i));
            return;
        }
    QWidget::mousePressEvent(event);
}

} // namespace kt::widgets
