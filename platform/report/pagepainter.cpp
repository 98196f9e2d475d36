/*
 * Paints one prepared report item onto a QPainter measured in dots, converting the item's
 * millimetre geometry with kDotsPerMm. paintItem chooses by item kind. Text goes through
 * textlayout's line breaking, so the painted lines follow its layout. Code 128 and QR codes are
 * drawn as filled rectangles from the module widths or matrix the barcode helpers compute. Pen,
 * font and brush are set on the painter for each item and are not restored afterward.
 */
#include "platform/report/pagepainter.h"

#include "platform/report/barcode.h"
#include "platform/report/textlayout.h"

#include <QImage>
#include <QPainter>

namespace kt::report {

namespace {

using textlayout::kDotsPerMm;

// Scales every coordinate, e.g. a 10 mm width becomes 10 * kDotsPerMm dots.
QRectF dots(const QRectF &mm)
{
    return QRectF(mm.x() * kDotsPerMm, mm.y() * kDotsPerMm, mm.width() * kDotsPerMm, mm.height() * kDotsPerMm);
}

QPen penOf(const PreparedItem &item)
{
    // The line width is given in mm and scaled to dots; square caps and miter joins make the frame
    // sides meet fully at the corners.
    QPen pen(item.color, item.lineWidth * kDotsPerMm);
    pen.setCapStyle(Qt::SquareCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

double alignedOffset(int align, double room)
{
    // 0 is start, 1 is centre and any other value is end; e.g. align 1 with 6 mm of room gives an
    // offset of 3 mm.
    return align == 0 ? 0 : align == 1 ? room / 2 : room;
}

// The lines of a text inside `box` (mm, padding included).
void paintText(QPainter &painter, const QString &text, const FontSpec &font, const QRectF &box, int hAlign, int vAlign, bool wordWrap,
               const QColor &color)
{
    if (text.isEmpty())
        return;
    // Padding is removed on each side before lines are broken; a box narrower than its padding
    // breaks at width 0.
    const QRectF inner = box.adjusted(textlayout::kPaddingX, textlayout::kPaddingY, -textlayout::kPaddingX, -textlayout::kPaddingY);
    const textlayout::Lines &lines = textlayout::breakLines(text, font, std::max(0.0, inner.width()), wordWrap);
    // Line starts and lengths index the displayed form of the text, so parts are cut from it
    // rather than from the raw text.
    const QString shown = textlayout::displayed(text);
    painter.setFont(textlayout::fontOf(font));
    painter.setPen(color);
    // The leftover height, which can be negative, is shared out by vAlign; each baseline is the
    // line's top plus the ascent.
    double top = inner.top() + alignedOffset(vAlign, inner.height() - lines.height());
    for (const textlayout::Line &line : lines.lines) {
        QStringView part = QStringView(shown).mid(line.start, line.length);
        // Trailing spaces and line separators are removed from each line before it is drawn.
        while (!part.isEmpty() && (part.back() == QChar::LineSeparator || part.back() == QLatin1Char(' ')))
            part.chop(1);
        const double x = inner.left() + alignedOffset(hAlign, inner.width() - line.width);
        painter.drawText(QPointF(x * kDotsPerMm, (top + lines.ascent) * kDotsPerMm), part.toString());
        top += lines.lineHeight;
    }
}

void paintFrame(QPainter &painter, const PreparedItem &item, const QRectF &r)
{
    // frame is a bit set, and each side whose bit is set is drawn separately with the item's pen
    // on the dot rectangle.
    if (item.frame == FrameNone)
        return;
    painter.setPen(penOf(item));
    if (item.frame & FrameLeft)
        painter.drawLine(r.topLeft(), r.bottomLeft());
    if (item.frame & FrameTop)
        painter.drawLine(r.topLeft(), r.topRight());
    if (item.frame & FrameRight)
        painter.drawLine(r.topRight(), r.bottomRight());
    if (item.frame & FrameBottom)
        painter.drawLine(r.bottomLeft(), r.bottomRight());
}

void paintPicture(QPainter &painter, const QByteArray &bytes, const QRectF &r)
{
    QImage image;
    // Empty or undecodable image bytes paint nothing.
    if (bytes.isEmpty() || !image.loadFromData(bytes) || image.isNull())
        return;
    // Scaled to fit inside r, keeping its aspect ratio, and centred; e.g. a 200x100 image in a
    // 50x50 box is drawn at 50x25 with 12.5 left above and below.
    const QSizeF size = QSizeF(image.size()).scaled(r.size(), Qt::KeepAspectRatio);
    const QRectF target(r.center().x() - size.width() / 2, r.center().y() - size.height() / 2, size.width(), size.height());
    painter.drawImage(target, image);
}

// Modules around a barcode left blank for the reader to find its edges.
constexpr int kCode128QuietModules = 10;
constexpr int kQrQuietModules = 2;

void paintCode128(QPainter &painter, const PreparedItem &item)
{
    const std::vector<int> symbols = barcode::code128Symbols(item.text);
    // Text that yields no Code 128 symbols is painted as centred, wrapped text instead of bars.
    if (symbols.empty()) {
        paintText(painter, item.text, item.font, item.rect, 1, 1, true, item.color);
        return;
    }
    const std::vector<int> widths = barcode::code128Widths(symbols);
    // The total width in modules is both quiet zones plus every bar and space; dividing the rect
    // width by it gives one module's width in dots.
    int modules = 2 * kCode128QuietModules;
    for (const int w : widths)
        modules += w;
    // The text under the bars is measured unwrapped at full width. Its padded height is taken off
    // the bottom and the bars get the rest, never less than 0.
    const double textHeight = textlayout::breakLines(item.text, item.font, item.rect.width(), false).height();
    const QRectF r = dots(item.rect);
    const double module = r.width() / modules;
    const double textBoxHeight = textHeight + 2 * textlayout::kPaddingY;
    const double barHeight = std::max(0.0, r.height() - textBoxHeight * kDotsPerMm);
    double x = r.left() + kCode128QuietModules * module;
    for (size_t i = 0; i < widths.size(); ++i) {
        // Widths alternate between bar and space starting with a bar, so even indices are filled
        // and odd ones only move x on.
        if (i % 2 == 0)
            painter.fillRect(QRectF(x, r.top(), widths[i] * module, barHeight), item.color);
        x += widths[i] * module;
    }
    const QRectF textBox(item.rect.left(), item.rect.bottom() - textBoxHeight, item.rect.width(), textBoxHeight);
    // The human-readable text is centred and bottom-aligned in the strip below the bars.
    paintText(painter, item.text, item.font, textBox, 1, 2, false, item.color);
}

void paintQr(QPainter &painter, const PreparedItem &item)
{
    const auto matrix = barcode::qrMatrix(item.text);
    // When no matrix is produced for the text, nothing is painted.
    if (!matrix)
        return;
    const QRectF r = dots(item.rect);
    // The code is a square on the shorter side, centred in the rect, with two quiet modules on
    // each edge; e.g. a 25-module matrix in a 58-dot side gives 58 / 29 = 2 dots per module.
    const double side = std::min(r.width(), r.height());
    const double module = side / (matrix->size + 2 * kQrQuietModules);
    const QPointF origin(r.center().x() - side / 2 + kQrQuietModules * module, r.center().y() - side / 2 + kQrQuietModules * module);
    for (int y = 0; y < matrix->size; ++y) {
        // One rectangle per run of dark modules in a row.
        for (int x = 0; x < matrix->size;) {
            if (!matrix->at(x, y)) {
                ++x;
                continue;
            }
            int end = x;
            while (end < matrix->size && matrix->at(end, y))
                ++end;
            // One rectangle covers the whole run from x to end, and scanning resumes after it.
            painter.fillRect(QRectF(origin.x() + x * module, origin.y() + y * module, (end - x) * module, module), item.color);
            x = end;
        }
    }
}

} // namespace

void paintItem(QPainter &painter, const PreparedItem &item)
{
    // The dot rectangle is used for fills, frames and shapes; text and barcodes take the mm rect
    // and convert inside.
    const QRectF r = dots(item.rect);
    switch (item.kind) {
    case ObjectKind::Text:
        // Fill comes first, then text, then frame, so the frame lines are drawn over both.
        if (item.fill.isValid())
            painter.fillRect(r, item.fill);
        paintText(painter, item.text, item.font, item.rect, item.hAlign, item.vAlign, item.wordWrap, item.color);
        paintFrame(painter, item, r);
        break;
    case ObjectKind::Line:
        painter.setPen(penOf(item));
        // A line runs diagonally from the rect's top-left to its bottom-right; a rect of zero
        // height gives a horizontal line.
        painter.drawLine(r.topLeft(), r.bottomRight());
        break;
    case ObjectKind::Rect:
        painter.setPen(penOf(item));
        // An invalid fill colour leaves the rectangle unfilled; the brush stays set on the painter
        // afterward.
        painter.setBrush(item.fill.isValid() ? QBrush(item.fill) : QBrush(Qt::NoBrush));
        painter.drawRect(r);
        break;
    case ObjectKind::Picture: paintPicture(painter, item.picture, r); break;
    case ObjectKind::Barcode:
        // Every barcode kind other than QR is drawn as Code 128.
        if (item.barcode == BarcodeKind::QR)
            paintQr(painter, item);
        else
            paintCode128(painter, item);
        break;
    }
}

} // namespace kt::report
