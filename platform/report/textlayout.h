#pragma once

#include "platform/report/reportmodel.h"

#include <QFont>
#include <QString>
#include <vector>

// Texts are measured and broken into lines once, in a fixed unit of 1/720
// inch (a "dot") with fonts sized in those dots, so that the same text
// breaks the same way on the screen, on paper and in a PDF whatever their
// resolution: the painters draw the lines found here, scaled.
namespace kt::report::textlayout {

inline constexpr double kDotsPerInch = 720;
inline constexpr double kDotsPerMm = kDotsPerInch / 25.4;
// The gap between a text's frame and its text, in mm.
inline constexpr double kPaddingX = 0.5;
inline constexpr double kPaddingY = 0.3;
// The smallest size a text that does not fit is shrunk to, in points.
inline constexpr double kMinPointSize = 4;

// The font drawn in dots (its pixel size is its point size at 720 dpi).
const QFont &fontOf(const FontSpec &wanted);

struct Line {
    int start = 0;
    int length = 0;
    double width = 0; // mm
};

struct Lines {
    std::vector<Line> lines;
    double lineHeight = 0; // mm
    double ascent = 0;     // mm, from a line's top to its baseline
    double width = 0;      // mm, the widest line
    double height() const { return lineHeight * double(lines.size()); }
};

// The text as it is written: line breaks as U+2028, the one separator the
// line breaker obeys. Lines' start and length count in this text.
QString displayed(const QString &text);

// The text broken into lines no wider than `width` mm (none wider when
// wordWrap is off: each written line is one line). CJK text breaks between
// any two characters, other text at blanks or, for a word longer than the
// width, anywhere. The result is kept for the next call with the same text,
// font and width.
const Lines &breakLines(const QString &text, const FontSpec &font, double width, bool wordWrap);

// How a text fits a box of `size` mm (its padding inside): the font it has to
// be drawn in and the height it needs. A text that may grow keeps its font
// unless a line is too wide without wrapping; one that may not is shrunk in
// half points until it fits, but not below kMinPointSize.
struct Fit {
    FontSpec font;
    double height = 0; // mm, padding included
};
Fit fitText(const QString &text, const FontSpec &font, const QSizeF &size, bool wordWrap, bool canGrow);

} // namespace kt::report::textlayout
