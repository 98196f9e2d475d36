#pragma once

// The named looks of a document window (selection, captions, group rows,
// panels, required values, the row colours scripts and data ask for), in
// one place for the builder, the grid painting rules and the control
// properties.

#include "client/shell/appearance.h"
#include "platform/widgets/styles.h"

namespace kt::document {

using shell::colorOfWindowsValue;
using shell::formBackground;

struct DocumentStyles {
    widgets::ViewStyles view; // selection, captions, group rows, background, panels, required values
    QColor buttonFace;        // tab sheets
    QColor gridRed, gridYellow, gridGray, gridGreen, gridBlue; // whole rows marked by a colour word
};

const DocumentStyles &documentStyles();

// The row colour of a colour word ("red", "yellow", "gray", "green",
// "blue", exactly so written); invalid for any other text.
QColor gridRowColorOfWord(const QString &word);

} // namespace kt::document
