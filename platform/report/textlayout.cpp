/*
 * Measures texts in a fixed dot unit and breaks them into lines. Both the fonts built for each
 * FontSpec and the line breaks for each text, font, width and wrap setting are cached per thread.
 * breakLines turns line breaks into separators through displayed, fetches the font entry and lays
 * the text out with computeLines. fitText calls breakLines again and again while shrinking the
 * point size. fontOf hands painters the same cached QFont the lines were measured with. The
 * references returned point into thread-local caches and belong to the calling thread.
 */
#include "platform/report/textlayout.h"

#include <QFontMetricsF>
#include <QHash>
#include <QTextLayout>
#include <cmath>

namespace kt::report {

// Hashes the five fields fontEntry turns into a QFont, so specs that build the same font meet in
// the font and line caches.
static size_t qHash(const FontSpec &font, size_t seed = 0)
{
    return qHashMulti(seed, font.family, font.pointSize, font.bold, font.italic, font.underline);
}

namespace textlayout {

namespace {

// A font built in dots with its metrics, so each spec is measured through a QFontMetricsF made
// once.
struct FontEntry {
    QFont font;
    QFontMetricsF metrics;
};

// Builds the font on first use and keeps it for good. Entries sit behind shared_ptr, so the
// returned reference stays valid when later inserts make the hash grow and move its slots.
const FontEntry &fontEntry(const FontSpec &wanted)
{
    thread_local QHash<FontSpec, std::shared_ptr<FontEntry>> fonts;
    if (const auto it = fonts.constFind(wanted); it != fonts.constEnd())
        return **it;
    QFont font(wanted.family);
    // Pixel size in dots: a 10 pt font is 10 × 720 / 72 = 100 dots. It is rounded to whole dots
    // and kept at least 1, so a zero or tiny size still gives a usable font.
    font.setPixelSize(std::max(1, int(std::lround(wanted.pointSize * kDotsPerInch / 72))));
    font.setBold(wanted.bold);
    font.setItalic(wanted.italic);
    font.setUnderline(wanted.underline);
    // Outlines as designed, so that widths scale with the size and do not
    // depend on how a device would hint them.
    font.setHintingPreference(QFont::PreferNoHinting);
    // No contextual glyph substitution: a PDF maps only a font's plain glyphs
    // back to characters, and digits after a Latin letter would otherwise be
    // drawn with alternates that read as nothing.
    font.setStyleStrategy(QFont::PreferNoShaping);
    auto entry = std::make_shared<FontEntry>(FontEntry{font, QFontMetricsF(font)});
    fonts.insert(wanted, entry);
    return *entry;
}

// Everything computeLines depends on. Width compares exactly, so widths that differ in the last
// bit are separate entries.
struct LinesKey {
    QString text;
    FontSpec font;
    double width;
    bool wordWrap;
    bool operator==(const LinesKey &) const = default;
};

size_t qHash(const LinesKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.text, key.font, key.width, key.wordWrap);
}

// Looks for any character that displayed turns into a separator, or the separator itself; only
// such texts need a copy or the full layout.
bool hasLineBreak(const QString &text)
{
    for (const QChar c : text)
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::LineSeparator)
            return true;
    return false;
}

// Measures in dots and divides by kDotsPerMm, so every height and width in the result is in mm;
// starts and lengths count in shown.
Lines computeLines(const QString &shown, const FontEntry &font, double width, bool wordWrap)
{
    Lines result;
    result.lineHeight = font.metrics.height() / kDotsPerMm;
    result.ascent = font.metrics.ascent() / kDotsPerMm;
    // For example, a 50 mm box is 50 × 720 / 25.4 ≈ 1417 dots wide.
    const double widthDots = width * kDotsPerMm;
    // Most texts are one short line: measured without a layout.
    if (!hasLineBreak(shown)) {
        const double advance = font.metrics.horizontalAdvance(shown);
        // Without wrapping, a text with no line break is one line whatever its width. Its width
        // may then exceed the box, which is how fitText sees that the text is too wide.
        if (!wordWrap || advance <= widthDots) {
            result.lines.push_back({0, int(shown.size()), advance / kDotsPerMm});
            result.width = advance / kDotsPerMm;
            return result;
        }
    }
    QTextLayout layout(shown, font.font);
    QTextOption option;
    option.setWrapMode(wordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // Without wrapping the line gets a width no text reaches, so it ends only at separators.
        line.setLineWidth(wordWrap ? widthDots : 1e9);
        const double lineWidth = line.naturalTextWidth() / kDotsPerMm;
        result.lines.push_back({line.textStart(), line.textLength(), lineWidth});
        result.width = std::max(result.width, lineWidth);
    }
    layout.endLayout();
    // Keeps at least one line, so height() is never zero.
    if (result.lines.empty())
        result.lines.push_back({0, 0, 0});
    return result;
}

} // namespace

const QFont &fontOf(const FontSpec &wanted)
{
    return fontEntry(wanted).font;
}

QString displayed(const QString &text)
{
    if (!hasLineBreak(text))
        return text;
    QString shown = text;
    // \r\n is replaced first, so it becomes one separator and not two.
    shown.replace(QLatin1String("\r\n"), QString(QChar::LineSeparator));
    shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
    shown.replace(QLatin1Char('\r'), QChar::LineSeparator);
    return shown;
}

// Keyed by the text as given but laid out as displayed(text), so starts and lengths refer to the
// displayed form.
const Lines &breakLines(const QString &text, const FontSpec &font, double width, bool wordWrap)
{
    thread_local QHash<LinesKey, Lines> cache;
    LinesKey key{text, font, width, wordWrap};
    if (const auto it = cache.constFind(key); it != cache.constEnd())
        return *it;
    // Past 50000 entries the whole cache is emptied before the insert, which bounds its size.
    if (cache.size() > 50000)
        cache.clear();
    return *cache.insert(key, computeLines(displayed(text), fontEntry(font), width, wordWrap));
}

// Tries the given font first, then sizes half a point smaller each time. It returns the first size
// that fits, or kMinPointSize.
Fit fitText(const QString &text, const FontSpec &font, const QSizeF &size, bool wordWrap, bool canGrow)
{
    const double width = std::max(0.0, size.width() - 2 * kPaddingX);
    const double height = size.height() - 2 * kPaddingY;
    Fit fit{font, 0};
    for (;;) {
        const Lines &lines = breakLines(text, fit.font, width, wordWrap);
        fit.height = lines.height() + 2 * kPaddingY;
        // The 1e-6 mm tolerance keeps dot-to-mm rounding from counting a line that exactly fills
        // the width as too wide.
        const bool tooWide = lines.width > width + 1e-6;
        // A text that may grow is never too high; only its width can make it shrink.
        const bool tooHigh = !canGrow && lines.height() > height + 1e-6;
        // Stops at kMinPointSize even when the text still does not fit; fit.height is then what
        // the text needs at that size.
        if ((!tooWide && !tooHigh) || fit.font.pointSize <= kMinPointSize)
            return fit;
        // Goes to the next half point strictly below: 10 gives ceil(19) / 2 = 9.5, 9.7 gives
        // ceil(18.4) / 2 = 9.5, and 9.5 gives 9.
        fit.font.pointSize = std::max(kMinPointSize, std::ceil(fit.font.pointSize * 2 - 1) / 2);
    }
}

} // namespace textlayout
} // namespace kt::report
