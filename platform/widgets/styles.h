#pragma once

#include <QColor>
#include <QString>

namespace kt::widgets {

// The named looks a window gives its grids, tree lists and vertical grids.
// An invalid colour means "the toolkit's default".
struct ViewStyles {
    QColor group;             // group rows, footers and the group-by box
    QColor caption;           // column, band and row headers
    QColor selection;         // the selected rows or cells
    QColor inactiveSelection; // the selection while the control has no focus
    QColor notNull;           // headers of columns and rows that need a value
    QColor background;        // the empty area and the cells
    QColor panel;             // panels asked to use the panel colour

    static ViewStyles defaults();
};

// The colour of a word scripts use: "red", "yellow", "gray", "green", "blue"
// (also with a "cl" prefix, any case), or any name or #rrggbb QColor knows.
// An invalid colour for anything else.
QColor colorFromWord(const QString &word);

// The background a cell's text asks for with a marker character: 30 silver,
// 29 lime, 28 red, 31 money green, tab yellow, 2 the highlight colour,
// tested in that order so that the last one found wins. Invalid without a
// marker.
QColor cellMarkerColor(const QString &text);

// Text colour that stays readable on the given background.
QColor textColorOn(const QColor &background);

} // namespace kt::widgets
