#pragma once

#include <QColor>
#include <QRect>

class QPainter;

// How the windows show paper on screen: at zoom 1 a millimetre is as long as
// on a 96 dpi screen, and a page is white with a soft shadow on grey.
namespace kt::report {

inline constexpr double kScreenPixelsPerMm = 96 / 25.4;

inline double pixelsPerMm(double zoom)
{
    return zoom * kScreenPixelsPerMm;
}

// The grey around pages.
QColor deskColor();
// A white sheet at `page` with its shadow to the right and below.
void drawPaper(QPainter &painter, const QRect &page);

} // namespace kt::report
