/*
 * Holds the colour rules shared by the widgets: default view styles, the words scripts use for
 * colours, cell backgrounds chosen by marker characters in the text, and a text colour readable on
 * a background.
 */
#include "platform/widgets/styles.h"

#include <QPalette>

namespace kt::widgets {

ViewStyles ViewStyles::defaults()
{
    ViewStyles s;
    s.group = QColor(0xE8, 0xEE, 0xF7);
    s.caption = QColor(0xF0, 0xF0, 0xF0);
    s.selection = QColor(0x33, 0x99, 0xFF);
    s.inactiveSelection = QColor(0xCC, 0xDD, 0xF0);
    s.notNull = QColor(0xFF, 0xE4, 0xB5);
    s.background = QColor(Qt::white);
    s.panel = QColor(0xEC, 0xEF, 0xF4);
    return s;
}

QColor colorFromWord(const QString &word)
{
    QString w = word.trimmed().toLower();
    // The "cl" prefix is dropped before the fixed words are compared, so "clRed", "Red" and "red"
    // all give the same colour.
    if (w.startsWith(QLatin1String("cl")))
        w = w.mid(2);
    // The plain words mean the colours of the old toolkit, not the CSS ones
    // (its "green" is half-bright, its "gray" is 50 %).
    if (w == QLatin1String("red"))
        return QColor(0xFF, 0x00, 0x00);
    if (w == QLatin1String("yellow"))
        return QColor(0xFF, 0xFF, 0x00);
    if (w == QLatin1String("gray") || w == QLatin1String("grey"))
        return QColor(0x80, 0x80, 0x80);
    if (w == QLatin1String("green"))
        return QColor(0x00, 0x80, 0x00);
    if (w == QLatin1String("blue"))
        return QColor(0x00, 0x00, 0xFF);
    if (w.isEmpty())
        return {};
    // Any other word goes to QColor::fromString untrimmed of any prefix, and it returns an invalid
    // colour for names it does not know.
    QColor c = QColor::fromString(word.trimmed());
    return c;
}

QColor cellMarkerColor(const QString &text)
{
    const struct {
        char16_t marker;
        QColor color;
    } markers[] = {
        {30, QColor(0xC0, 0xC0, 0xC0)}, {29, QColor(0x00, 0xFF, 0x00)}, {28, QColor(0xFF, 0x00, 0x00)},
        {31, QColor(0xC0, 0xDC, 0xC0)}, {9, QColor(0xFF, 0xFF, 0x00)},  {2, QPalette().color(QPalette::Highlight)},
    };
    QColor found;
    // Every marker is checked and a later match overwrites an earlier one, so text holding two
    // markers takes the colour listed later.
    for (const auto &m : markers)
        if (text.contains(QChar(m.marker)))
            found = m.color;
    return found;
}

QColor textColorOn(const QColor &background)
{
    if (!background.isValid())
        return QColor(Qt::black);
    // HSL lightness decides. The default selection colour 0x3399FF has lightness (255 + 51) / 2 =
    // 153, so its text is black; backgrounds below 128 get white.
    return background.lightness() < 128 ? QColor(Qt::white) : QColor(Qt::black);
}

} // namespace kt::widgets
