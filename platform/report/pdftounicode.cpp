/*
 * Rewrites the ToUnicode character maps of a PDF so that radicals and strokes read as the
 * ideographs drawn with the same glyph. For each font family, the code builds a table from radical
 * code point to ideograph, matching glyph indices from QRawFont, and caches it per thread.
 * TextMapFixer merges these tables and rewrites the targets in each bfchar and bfrange section.
 * withIdeographsInTextMaps finds every object referenced by /ToUnicode and fixes its unfiltered
 * stream. It then appends the changed objects, a new xref table and a trailer whose /Prev points
 * to the old table.
 */
#include "platform/report/pdftounicode.h"

#include <QFont>
#include <QHash>
#include <QRawFont>
#include <QRegularExpression>
#include <QSet>

namespace kt::report {

namespace {

bool isRadicalOrStroke(char32_t c)
{
    // These are the CJK Radicals Supplement and Kangxi Radicals blocks (0x2E80–0x2FDF) and the CJK
    // Strokes block (0x31C0–0x31EF). The gap between them is excluded.
    return (c >= 0x2E80 && c <= 0x2FDF) || (c >= 0x31C0 && c <= 0x31EF);
}

// Radical or stroke → the ideograph the family draws with the same glyph.
QHash<char32_t, char32_t> ideographsOf(const QString &family)
{
    QHash<char32_t, char32_t> map;
    // An invalid font gives an empty table, so that family contributes nothing.
    const QRawFont font = QRawFont::fromFont(QFont(family));
    if (!font.isValid())
        return map;
    QString ideographs;
    // Every code point here is in the BMP and takes one UTF-16 unit. So glyphs[i] belongs to
    // ideograph 0x4E00 + i.
    for (char16_t c = 0x4E00; c <= 0x9FFF; ++c)
        ideographs.append(QChar(c));
    const QList<quint32> glyphs = font.glyphIndexesForString(ideographs);
    QHash<quint32, char32_t> ideographOfGlyph;
    // Glyph 0 means the font has no glyph for that ideograph and is skipped. When several
    // ideographs share a glyph, the lowest code point is kept.
    for (qsizetype i = 0; i < glyphs.size(); ++i)
        if (glyphs[i] != 0 && !ideographOfGlyph.contains(glyphs[i]))
            ideographOfGlyph.insert(glyphs[i], char32_t(0x4E00 + i));
    QString others;
    std::vector<char32_t> codes;
    // `codes` runs parallel to `others`, so otherGlyphs[i] belongs to codes[i].
    for (char32_t c = 0x2E80; c <= 0x31EF; ++c) {
        if (isRadicalOrStroke(c)) {
            others.append(QChar(char16_t(c)));
            codes.push_back(c);
        }
    }
    const QList<quint32> otherGlyphs = font.glyphIndexesForString(others);
    // A radical is mapped only if the font draws it with a real glyph that some ideograph also
    // uses. For example, if a radical and an ideograph both use glyph 1234, the radical maps to
    // that ideograph.
    for (qsizetype i = 0; i < otherGlyphs.size(); ++i)
        if (const auto it = ideographOfGlyph.constFind(otherGlyphs[i]); otherGlyphs[i] != 0 && it != ideographOfGlyph.constEnd())
            map.insert(codes[size_t(i)], *it);
    return map;
}

const QHash<char32_t, char32_t> &cachedIdeographsOf(const QString &family)
{
    // Each table is built once per family per thread and reused by later PDFs.
    thread_local QHash<QString, QHash<char32_t, char32_t>> cache;
    if (const auto it = cache.constFind(family); it != cache.constEnd())
        return *it;
    return *cache.insert(family, ideographsOf(family));
}

class TextMapFixer {
public:
    // When several families map the same radical, the earliest family in `families` wins. The
    // tab-to-space entry is inserted last, so it overrides any entry for 0x09.
    explicit TextMapFixer(const QStringList &families)
    {
        for (const QString &family : families)
            for (auto [from, to] : cachedIdeographsOf(family).asKeyValueRange())
                if (!m_map.contains(from))
                    m_map.insert(from, to);
        m_map.insert(0x09, 0x20);
    }

    // A character map with its targets corrected; `changed` says whether any was.
    QByteArray fix(const QByteArray &cmap, bool *changed) const
    {
        // The lines are scanned as a small state machine. A line ending in beginbfrange or
        // beginbfchar (which may carry a count, as in "2 beginbfchar") opens a section, and the
        // matching end line closes it. Only lines inside a section are rewritten. All other lines
        // come back byte for byte.
        QList<QByteArray> lines = cmap.split('\n');
        enum class Section { None, Range, Char } section = Section::None;
        for (QByteArray &line : lines) {
            const QByteArray trimmed = line.trimmed();
            if (trimmed.endsWith("beginbfrange"))
                section = Section::Range;
            else if (trimmed.endsWith("beginbfchar"))
                section = Section::Char;
            else if (trimmed == "endbfrange" || trimmed == "endbfchar")
                section = Section::None;
            else if (section == Section::Char)
                line = fixChar(line, changed);
            else if (section == Section::Range)
                line = fixRange(line, changed);
        }
        return lines.join('\n');
    }

private:
    static std::optional<quint32> hexValue(const QByteArray &hex)
    {
        bool ok = false;
        const quint32 v = hex.toUInt(&ok, 16);
        return ok ? std::optional<quint32>(v) : std::nullopt;
    }

    // Prints four uppercase hex digits, padding with zeros. For example, 0x20 becomes "0020".
    static QByteArray hex4(quint32 v) { return QByteArray::number(v, 16).toUpper().rightJustified(4, '0'); }

    // "<hhhh>" with its code point replaced when it is one to correct.
    QByteArray target(const QByteArray &hex, bool *changed) const
    {
        // Only a four-digit target (one UTF-16 unit) is looked up. Longer targets, such as
        // surrogate pairs or several characters, are returned as they are. For example, "<0009>"
        // becomes "<0020>" and sets *changed.
        const auto v = hex.size() == 4 ? hexValue(hex) : std::nullopt;
        if (v) {
            if (const auto it = m_map.constFind(*v); it != m_map.constEnd()) {
                *changed = true;
                return '<' + hex4(*it) + '>';
            }
        }
        return '<' + hex + '>';
    }

    QByteArray fixChar(const QByteArray &line, bool *changed) const
    {
        static const QRegularExpression pattern(QStringLiteral(R"(^\s*<([0-9A-Fa-f]+)>\s*<([0-9A-Fa-f]+)>\s*$)"));
        const QRegularExpressionMatch m = pattern.match(QString::fromLatin1(line));
        if (!m.hasMatch())
            return line;
        // A matching line is rebuilt as "<src> <dst>" with single spaces. A line that does not
        // match is returned untouched.
        return '<' + m.captured(1).toLatin1() + "> " + target(m.captured(2).toLatin1(), changed);
    }

    QByteArray fixRange(const QByteArray &line, bool *changed) const
    {
        // A range line has two forms: "<lo> <hi> [<t> …]", with one target per code, or "<lo> <hi>
        // <start>", with consecutive targets.
        static const QRegularExpression pattern(QStringLiteral(R"(^\s*<([0-9A-Fa-f]+)>\s*<([0-9A-Fa-f]+)>\s*(.*)$)"));
        static const QRegularExpression token(QStringLiteral(R"(<([0-9A-Fa-f]+)>)"));
        const QRegularExpressionMatch m = pattern.match(QString::fromLatin1(line));
        if (!m.hasMatch())
            return line;
        const QByteArray head = '<' + m.captured(1).toLatin1() + "> <" + m.captured(2).toLatin1() + "> ";
        const QString rest = m.captured(3).trimmed();
        QList<QByteArray> targets;
        if (rest.startsWith(QLatin1Char('['))) {
            for (const QRegularExpressionMatch &t : token.globalMatch(rest))
                targets.append(t.captured(1).toLatin1());
        } else {
            // <lo> <hi> <first>: the targets first, first + 1, … spelled out.
            const auto lo = hexValue(m.captured(1).toLatin1());
            const auto hi = hexValue(m.captured(2).toLatin1());
            const QRegularExpressionMatch first = token.match(rest);
            const auto start = first.hasMatch() && first.captured(1).size() == 4 ? hexValue(first.captured(1).toLatin1()) : std::nullopt;
            // A consecutive range is spelled out as an array, because one corrected entry breaks
            // the run. The range is expanded only when lo ≤ hi, it covers at most 256 codes and
            // start has four digits. For example, "<0003> <0005> <2F00>" gives the targets 2F00,
            // 2F01 and 2F02.
            if (!lo || !hi || !start || *hi < *lo || *hi - *lo > 255)
                return line;
            for (quint32 i = 0; i <= *hi - *lo; ++i)
                targets.append(hex4(*start + i));
        }
        bool any = false;
        QByteArray fixed = head + '[';
        for (const QByteArray &t : targets)
            fixed += target(t, &any) + ' ';
        fixed += ']';
        // If no entry was corrected, the original line is returned, so an untouched range keeps
        // its compact form.
        if (!any)
            return line;
        *changed = true;
        return fixed;
    }

    QHash<quint32, quint32> m_map;
};

// `dictionary` holds the text between "obj" and "stream", trimmed. `data` holds the raw stream
// bytes without the end-of-line markers around them.
struct StreamObject {
    int number = 0;
    QByteArray dictionary;
    QByteArray data;
};

// The last definition of object `number` with a stream, or nullopt.
std::optional<StreamObject> streamObject(const QByteArray &pdf, int number)
{
    // The leading newline stops "12 0 obj" from matching inside "112 0 obj". lastIndexOf picks the
    // latest definition, which is the one an incremental update makes current. Only generation 0
    // is searched.
    const QByteArray header = '\n' + QByteArray::number(number) + " 0 obj";
    const qsizetype at = pdf.lastIndexOf(header);
    if (at < 0)
        return std::nullopt;
    const qsizetype open = at + header.size();
    const qsizetype stream = pdf.indexOf("stream", open);
    const qsizetype end = pdf.indexOf("endobj", open);
    // If endobj comes before "stream", the object has no stream.
    if (stream < 0 || end < 0 || stream > end)
        return std::nullopt;
    // Skips the 6 bytes of "stream" and then one CRLF or LF before the data.
    qsizetype dataStart = stream + 6;
    if (pdf.mid(dataStart, 2) == "\r\n")
        dataStart += 2;
    else if (pdf.at(dataStart) == '\n')
        dataStart += 1;
    qsizetype dataEnd = pdf.indexOf("endstream", dataStart);
    if (dataEnd < 0)
        return std::nullopt;
    if (dataEnd > dataStart && pdf.at(dataEnd - 1) == '\n')
        --dataEnd;
    if (dataEnd > dataStart && pdf.at(dataEnd - 1) == '\r')
        --dataEnd;
    return StreamObject{number, pdf.mid(open, stream - open).trimmed(), pdf.mid(dataStart, dataEnd - dataStart)};
}

} // namespace

QByteArray withIdeographsInTextMaps(const QByteArray &pdf, const QStringList &families)
{
    // Only an indirect reference "n 0 R" after /ToUnicode is collected.
    static const QRegularExpression toUnicode(QStringLiteral(R"(/ToUnicode\s+(\d+)\s+0\s+R)"));
    static const QRegularExpression startXref(QStringLiteral(R"(startxref\s+(\d+)\s+%%EOF\s*$)"));
    const QString text = QString::fromLatin1(pdf);
    const QRegularExpressionMatch xref = startXref.match(text);
    const qsizetype trailerAt = pdf.lastIndexOf("trailer");
    // The file must end with "startxref N %%EOF" and contain a "trailer" keyword, and the trailer
    // must give /Size and /Root. Otherwise the input comes back as it is.
    if (!xref.hasMatch() || trailerAt < 0)
        return pdf;
    static const QRegularExpression size(QStringLiteral(R"(/Size\s+(\d+))"));
    static const QRegularExpression root(QStringLiteral(R"(/Root\s+(\d+\s+\d+\s+R))"));
    static const QRegularExpression info(QStringLiteral(R"(/Info\s+(\d+\s+\d+\s+R))"));
    const QString trailer = text.mid(trailerAt);
    const QRegularExpressionMatch sizeMatch = size.match(trailer);
    const QRegularExpressionMatch rootMatch = root.match(trailer);
    if (!sizeMatch.hasMatch() || !rootMatch.hasMatch())
        return pdf;

    QByteArray out = pdf;
    // Makes sure the first appended object starts on its own line.
    if (!out.endsWith('\n'))
        out += '\n';
    const TextMapFixer fixer(families);
    // A QSet is used because fonts sharing one map object must have it fixed only once.
    QSet<int> numbers;
    for (const QRegularExpressionMatch &m : toUnicode.globalMatch(text))
        numbers.insert(m.captured(1).toInt());
    QList<QPair<int, qsizetype>> offsets;
    for (const int number : numbers) {
        const auto object = streamObject(pdf, number);
        if (!object || object->dictionary.contains("/Filter"))
            continue; // Qt writes these maps plainly; a filtered one is left as it is
        bool changed = false;
        const QByteArray fixed = fixer.fix(object->data, &changed);
        if (!changed)
            continue;
        // Records the byte offset where the new object starts, for its xref entry.
        offsets.append({number, out.size()});
        out += QByteArray::number(number) + " 0 obj\n<< /Length " + QByteArray::number(fixed.size()) + " >>\nstream\n" + fixed
               + "\nendstream\nendobj\n";
    }
    // If no map changed, the original bytes are returned, without the added newline.
    if (offsets.isEmpty())
        return pdf;
    // Each object gets its own one-entry subsection "n 1", so the numbers need not be contiguous.
    // Each entry is 20 bytes: a 10-digit offset, a space, "00000", a space, "n" and CRLF.
    std::sort(offsets.begin(), offsets.end());
    const qsizetype tableAt = out.size();
    out += "xref\n";
    for (const auto &[number, offset] : offsets)
        out += QByteArray::number(number) + " 1\n" + QByteArray::number(offset).rightJustified(10, '0') + " 00000 n\r\n";
    // /Size and /Root are copied unchanged, because the update reuses existing object numbers.
    // /Prev chains to the old xref table, and startxref points to the new one.
    out += "trailer\n<< /Size " + sizeMatch.captured(1).toLatin1() + " /Root " + rootMatch.captured(1).toLatin1();
    if (const QRegularExpressionMatch infoMatch = info.match(trailer); infoMatch.hasMatch())
        out += " /Info " + infoMatch.captured(1).toLatin1();
    out += " /Prev " + xref.captured(1).toLatin1() + " >>\nstartxref\n" + QByteArray::number(tableAt) + "\n%%EOF\n";
    return out;
}

} // namespace kt::report
