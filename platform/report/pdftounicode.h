#pragma once

#include <QByteArray>
#include <QStringList>

// Qt's PDF writer tells readers which character each glyph stands for by
// taking, for every glyph, the first code point the font maps to it. CJK
// fonts draw the radicals (U+2E80…U+2FDF, strokes U+31C0…) with the glyphs
// of the ideographs they look like, so a PDF's text would read 页 as ⻚ and
// 金 as ⾦, and nobody could find "金额" in it. This puts the ideographs back.
namespace kt::report {

// The PDF with the character maps of its fonts corrected: each radical or
// stroke drawn with the same glyph as an ideograph in one of `families`
// reads as that ideograph, a tab as a blank. The corrected maps are
// appended as an incremental update, so the bytes written by Qt stay as
// they were; a PDF that needs nothing comes back unchanged.
QByteArray withIdeographsInTextMaps(const QByteArray &pdf, const QStringList &families);

} // namespace kt::report
