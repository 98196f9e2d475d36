/*
 * Turns text into pinyin initials. A lazily built hash maps each hanzi of the generated GB2312
 * table to its two-byte code. initialOf then picks a letter from that code, and ChnToPy puts the
 * letter in place of the character, or keeps the character when it has no code or no letter.
 */
#include "client/formula/pinyininitials.h"

#include "client/formula/gb2312table.h"

#include <QHash>

namespace kt::formula {

namespace {

// Where each initial's run of first-level characters starts.
struct Range {
    quint16 from;
    char letter;
};
// The starts must stay ascending, because initialOf keeps the last range whose start is not above
// the code.
constexpr Range kLevel1[] = {
    {0xB0A1, 'a'}, {0xB0C5, 'b'}, {0xB2C1, 'c'}, {0xB4EE, 'd'}, {0xB6EA, 'e'}, {0xB7A2, 'f'},
    {0xB8C1, 'g'}, {0xB9FE, 'h'}, {0xBBF7, 'j'}, {0xBFA6, 'k'}, {0xC0AC, 'l'}, {0xC2E8, 'm'},
    {0xC4C3, 'n'}, {0xC5B6, 'o'}, {0xC5BE, 'p'}, {0xC6DA, 'q'}, {0xC8BB, 'r'}, {0xC8F6, 's'},
    {0xCBFA, 't'}, {0xCDDA, 'w'}, {0xCEF4, 'x'}, {0xD1B9, 'y'}, {0xD4D1, 'z'},
};
constexpr quint16 kLevel1End = 0xD7F9;
constexpr quint16 kShenException = 0xB2CE;   // 参 sits in the C run but is read "shen"

const QHash<char16_t, quint16> &codesByCharacter()
{
    static const QHash<char16_t, quint16> codes = [] {
        QHash<char16_t, quint16> map;
        // Row r, cell c gives the code ((0xB0 + r) << 8) | (0xA1 + c); for example, row 0, cell 0
        // gives 0xB0A1. Zero entries in the table are skipped.
        for (int row = 0; row < kGb2312HanziRows; ++row)
            for (int cell = 0; cell < 94; ++cell)
                if (const char16_t c = kGb2312Hanzi[row * 94 + cell])
                    map.insert(c, quint16(((0xB0 + row) << 8) | (0xA1 + cell)));
        return map;
    }();
    return codes;
}

char initialOf(quint16 code)
{
    const int lead = code >> 8, trail = code & 0xFF;
    if (lead >= 0xB0 && lead <= 0xD7) {
        // Checked before the end test and the range scan, so this single code overrides its run.
        if (code == kShenException)
            return 's';
        // A first-level lead byte past kLevel1End gives no letter, so ChnToPy keeps the character.
        if (code > kLevel1End)
            return 0;
        char letter = 0;
        for (const Range &r : kLevel1)
            if (code >= r.from)
                letter = r.letter;
        return letter;
    }
    if (lead >= 0xD8 && lead <= 0xF7)
        return kGb2312Level2Initials[lead - 0xD8][trail - 0xA1];
    return 0;
}

} // namespace

quint16 gb2312Code(char16_t c)
{
    return codesByCharacter().value(c, 0);
}

QString ChnToPy(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        const quint16 code = gb2312Code(c.unicode());
        const char letter = code ? initialOf(code) : 0;
        if (letter)
            out += QLatin1Char(letter);
        else
            out += c;
    }
    // The lower-casing also applies to kept Latin letters: "ERP" becomes "erp".
    return out.toLower();
}

} // namespace kt::formula
