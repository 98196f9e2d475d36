/*
 * Turns a text into Code 128 symbol values, then into bar and space widths, and separately into a
 * QR module grid through libqrencode. code128Symbols must run before code128Widths: code128Widths
 * only looks up each value in the pattern table, so every value must lie in 0–106, as
 * code128Symbols produces them. qrMatrix stands apart from the Code 128 pair and copies the
 * library's module bytes into a plain grid.
 */
#include "platform/report/barcode.h"

#include <array>
#include <qrencode.h>

namespace kt::report::barcode {

namespace {

// Bar and space widths of the 107 Code 128 symbols (ISO/IEC 15417).
// clang-format off
constexpr std::array<const char *, 107> kPatterns{
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213",
    "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132",
    "221231", "213212", "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211",
    "212123", "212321", "232121", "111323", "131123", "131321", "112313", "132113", "132311", "211313",
    "231113", "231311", "112133", "112331", "132131", "113123", "113321", "133121", "313121", "211331",
    "231131", "213113", "213311", "213131", "311123", "311321", "331121", "312113", "312311", "332111",
    "314111", "221411", "431111", "111224", "111422", "121124", "121421", "141122", "141221", "112214",
    "112412", "122114", "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111",
    "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311", "113141",
    "114131", "311141", "411131", "211412", "211214", "211232", "2331112",
};
// clang-format on

constexpr int kCodeC = 99;
constexpr int kCodeB = 100;
constexpr int kStartB = 104;
constexpr int kStartC = 105;
constexpr int kStop = 106;

// Only ASCII 0–9 count, and the pair arithmetic below depends on that when it subtracts '0'.
bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Length of the digit run starting at from; 0 when text[from] is not a digit or from is at the
// end.
int digitRun(const QString &text, qsizetype from)
{
    qsizetype end = from;
    while (end < text.size() && isDigit(text[end]))
        ++end;
    return int(end - from);
}

} // namespace

std::vector<int> code128Symbols(const QString &text)
{
    // Empty text and any character below space or above '~' both give an empty vector.
    if (text.isEmpty())
        return {};
    for (const QChar c : text)
        if (c.unicode() < 32 || c.unicode() > 126)
            return {};
    // Stays None until the start code is written. The first set chosen decides between the B and C
    // start codes, and each later change writes a code-set switch.
    enum class Set { None, B, C };
    Set set = Set::None;
    std::vector<int> symbols;
    // Enters set B unless already in it, writing the start B code when nothing is written yet,
    // else the switch to B.
    const auto useB = [&] {
        if (set != Set::B)
            symbols.push_back(set == Set::None ? kStartB : kCodeB);
        set = Set::B;
    };
    qsizetype i = 0;
    while (i < text.size()) {
        const int run = digitRun(text, i);
        // Code set C pays for its switch (and the switch back) with 4 digits
        // at either end of the text, 6 in the middle.
        const bool atEdge = set == Set::None || i + run == text.size();
        if (run >= (atEdge ? 4 : 6)) {
            // An odd run leaves its first digit in set B so the rest pairs up. For "12345" at the
            // start this gives start B (104), '1' as 17, switch to C (99), then 23 and 45.
            if (run % 2) {
                useB();
                // A set B value is the character code minus 32.
                symbols.push_back(text[i].unicode() - 32);
                ++i;
            }
            symbols.push_back(set == Set::None ? kStartC : kCodeC);
            set = Set::C;
            // Each pair of digits becomes one value from 0 to 99.
            for (const qsizetype end = i + (run / 2) * 2; i < end; i += 2)
                symbols.push_back((text[i].unicode() - '0') * 10 + (text[i + 1].unicode() - '0'));
        } else {
            useB();
            symbols.push_back(text[i].unicode() - 32);
            ++i;
        }
    }
    // Modulo-103 check: the first symbol counts once and each later one is multiplied by its
    // position. For the "12345" example, 104 + 17·1 + 99·2 + 23·3 + 45·4 = 568, and 568 % 103 =
    // 53.
    int check = symbols.front();
    for (size_t k = 1; k < symbols.size(); ++k)
        check += symbols[k] * int(k);
    symbols.push_back(check % 103);
    symbols.push_back(kStop);
    return symbols;
}

std::vector<int> code128Widths(const std::vector<int> &symbols)
{
    std::vector<int> widths;
    // Six widths per symbol plus one, since the stop pattern has seven.
    widths.reserve(symbols.size() * 6 + 1);
    for (const int symbol : symbols)
        for (const char *w = kPatterns[size_t(symbol)]; *w; ++w)
            widths.push_back(*w - '0');
    return widths;
}

std::optional<QrMatrix> qrMatrix(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    // Version 0 lets the library pick the smallest size that fits, at error-correction level M and
    // case-sensitive. The call returns null when it cannot encode the text.
    QRcode *code = QRcode_encodeString(utf8.constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1);
    if (!code)
        return std::nullopt;
    QrMatrix matrix;
    matrix.size = code->width;
    matrix.dark.resize(size_t(code->width) * size_t(code->width));
    // Bit 0 of each library byte marks a dark module; the other bits are dropped.
    for (size_t i = 0; i < matrix.dark.size(); ++i)
        matrix.dark[i] = code->data[i] & 1;
    // The library's code is freed once copied, so the matrix holds nothing of it.
    QRcode_free(code);
    return matrix;
}

} // namespace kt::report::barcode
