/*
 * Draws the designer's tool icons in code. drawn() creates a transparent 48 × 48 pixmap, turns on
 * antialiasing, scales by two and sets a rounded ink pen, then lets a lambda paint on a 24-unit
 * grid; each icon function supplies such a lambda, overriding pen and brush where it needs to.
 * Each call uses a fresh painter, so settings never carry over between icons.
 */
#include "platform/report/designericons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <functional>

namespace kt::report {

namespace {

const QColor kInk(0x2b, 0x4a, 0x73);

QIcon drawn(const std::function<void(QPainter &)> &draw)
{
    QPixmap pixmap(48, 48);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Lambda coordinates run from 0 to 24; at twice the scale they fill the 48-pixel pixmap.
    painter.scale(2, 2); // drawn on a 24 × 24 grid, kept sharp on dense screens
    painter.setPen(QPen(kInk, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    draw(painter);
    return QIcon(pixmap);
}

} // namespace

QIcon selectToolIcon()
{
    return drawn([](QPainter &p) {
        QPainterPath arrow;
        arrow.moveTo(6, 3);
        arrow.lineTo(6, 19);
        arrow.lineTo(10, 15);
        arrow.lineTo(13, 21);
        arrow.lineTo(15.5, 20);
        arrow.lineTo(12.5, 14);
        arrow.lineTo(18, 14);
        arrow.closeSubpath();
        p.setBrush(Qt::white);
        p.drawPath(arrow);
    });
}

QIcon objectToolIcon(ObjectKind kind)
{
    switch (kind) {
    case ObjectKind::Text:
        return drawn([](QPainter &p) {
            // The grey dotted frame needs its own pen, so the ink pen is set again before the
            // letter.
            p.setPen(QPen(QColor(0x90, 0x90, 0x90), 1, Qt::DotLine));
            p.drawRect(QRectF(2.5, 4.5, 19, 15));
            // If this font family is not installed, Qt falls back to another font.
            QFont font(QStringLiteral("Noto Sans CJK SC"));
            font.setPixelSize(14);
            font.setBold(true);
            p.setFont(font);
            p.setPen(kInk);
            p.drawText(QRectF(2, 4, 20, 16), Qt::AlignCenter, QStringLiteral("A"));
        });
    case ObjectKind::Line:
        return drawn([](QPainter &p) { p.drawLine(QPointF(3, 19), QPointF(21, 5)); });
    case ObjectKind::Rect:
        return drawn([](QPainter &p) {
            p.setBrush(QColor(0xdd, 0xe8, 0xf5));
            p.drawRect(QRectF(3.5, 6.5, 17, 12));
        });
    case ObjectKind::Picture:
        return drawn([](QPainter &p) {
            p.setBrush(QColor(0xee, 0xf4, 0xfa));
            p.drawRect(QRectF(3, 4.5, 18, 15));
            QPainterPath hills;
            hills.moveTo(3.5, 18);
            hills.lineTo(9, 11);
            hills.lineTo(13, 15);
            hills.lineTo(16, 12);
            hills.lineTo(20.5, 18);
            // The hills path is filled with green under the ink outline; the sun is drawn without
            // an outline.
            p.setBrush(QColor(0x6f, 0xa8, 0x5c));
            p.drawPath(hills);
            p.setBrush(QColor(0xf2, 0xb8, 0x3a));
            p.setPen(Qt::NoPen);
            p.drawEllipse(QPointF(16, 8.5), 1.8, 1.8);
        });
    case ObjectKind::Barcode:
        return drawn([](QPainter &p) {
            // Each bar advances x by its width plus a gap of 1.2 after bars 0, 3, 6 and 9 and 0.7
            // otherwise: the first bar sits at 3 and is 1.2 wide, so the second starts at 5.4.
            const double widths[] = {1.2, 0.6, 2, 0.6, 1.2, 2, 0.6, 1.2, 0.6, 2};
            double x = 3;
            p.setPen(Qt::NoPen);
            p.setBrush(kInk);
            for (int i = 0; i < int(std::size(widths)); ++i) {
                p.drawRect(QRectF(x, 5, widths[i], 14));
                x += widths[i] + (i % 3 == 0 ? 1.2 : 0.7);
            }
        });
    }
    // A kind outside the switch gets an empty icon.
    return {};
}

QIcon addBandIcon()
{
    // A caption strip above a band body, with a green plus sign in the lower right corner.
    return drawn([](QPainter &p) {
        p.setBrush(QColor(0xf6, 0xe3, 0xc4));
        p.drawRect(QRectF(3, 4, 18, 5));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(3, 9, 18, 8));
        p.setPen(QPen(QColor(0x2f, 0x8a, 0x3c), 2.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(17, 16), QPointF(17, 23));
        p.drawLine(QPointF(13.5, 19.5), QPointF(20.5, 19.5));
    });
}

} // namespace kt::report
