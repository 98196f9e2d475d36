/*
 * Builds the document window's named looks once, on first use, from the widget defaults, the
 * palette's button colour and light tints of five colour words. gridRowColorOfWord maps those five
 * words to their tints.
 */
#include "client/document/documentstyles.h"
#include "client/foundation/session.h"

#include <QPalette>

namespace kt::document {

namespace {

// A light tint of a strong colour: the row stays readable under black text.
QColor tint(const QColor &strong)
{
    // Each channel moves three quarters of the way to white: red (255,0,0) becomes (255,191,191),
    // since (0 + 765) / 4 = 191.
    return QColor((strong.red() + 3 * 255) / 4, (strong.green() + 3 * 255) / 4, (strong.blue() + 3 * 255) / 4);
}

} // namespace

const DocumentStyles &documentStyles()
{
    // The lambda runs once, on the first call; later calls return the same object.
    static const DocumentStyles styles = [] {
        DocumentStyles s;
        s.view = widgets::ViewStyles::defaults();
        s.buttonFace = QPalette().color(QPalette::Button);
        s.gridRed = tint(widgets::colorFromWord(QStringLiteral("red")));
        s.gridYellow = tint(widgets::colorFromWord(QStringLiteral("yellow")));
        s.gridGray = tint(widgets::colorFromWord(QStringLiteral("gray")));
        s.gridGreen = tint(widgets::colorFromWord(QStringLiteral("green")));
        s.gridBlue = tint(widgets::colorFromWord(QStringLiteral("blue")));
        return s;
    }();
    return styles;
}

QColor gridRowColorOfWord(const QString &word)
{
    const DocumentStyles &s = documentStyles();
    if (word == QLatin1String("red"))
        return s.gridRed;
    if (word == QLatin1String("yellow"))
        return s.gridYellow;
    if (word == QLatin1String("gray"))
        return s.gridGray;
    if (word == QLatin1String("green"))
        return s.gridGreen;
    if (word == QLatin1String("blue"))
        return s.gridBlue;
    // Matching is exact and case-sensitive, so "Red" gives an invalid colour.
    return {};
}

} // namespace kt::document
