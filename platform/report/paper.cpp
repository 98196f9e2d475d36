/*
 * Paints the grey desk colour and a paper sheet with a drop shadow for the preview and designer
 * windows.
 */
#include "platform/report/paper.h"

#include <QColor>
#include <QPainter>

namespace kt::report {

QColor deskColor()
{
    return QColor(0x80, 0x86, 0x8c);
}

void drawPaper(QPainter &painter, const QRect &page)
{
    // The four shadow layers have alphas 56, 42, 28 and 14, offset 1–4 px. save and restore keep
    // the caller's pen and brush.
    painter.save();
    painter.setPen(Qt::NoPen);
    for (int i = 1; i <= 4; ++i) {
        painter.setBrush(QColor(0, 0, 0, 70 - i * 14));
        painter.drawRect(page.translated(i, i));
    }
    painter.setBrush(Qt::white);
    painter.setPen(QColor(0x60, 0x60, 0x60));
    painter.drawRect(page.adjusted(0, 0, -1, -1));
    painter.restore();
}

} // namespace kt::report
