#pragma once

#include <QString>
#include <optional>
#include <vector>

// The symbols of the barcodes a report draws.
namespace kt::report::barcode {

// Code 128 symbol values of a text: the start code, the data (code set B,
// switching to code set C for runs of digits long enough to save room), the
// check symbol and the stop code. Empty when the text is empty or has a
// character outside printable ASCII.
std::vector<int> code128Symbols(const QString &text);

// The bar and space widths, in modules, of a symbol sequence: bar first,
// alternating, every symbol 11 modules (the stop code 13).
std::vector<int> code128Widths(const std::vector<int> &symbols);

// A QR code's modules, row by row, true for dark; nullopt when the text is
// too long for a QR code.
struct QrMatrix {
    int size = 0;
    std::vector<bool> dark;
    bool at(int x, int y) const { return dark[size_t(y * size + x)]; }
};
std::optional<QrMatrix> qrMatrix(const QString &text);

} // namespace kt::report::barcode
