/*
 * Sets the application font to the named face at 9 points, with the listed CJK fonts as
 * substitutes when that face is missing.
 */
#include "setup/setupfont.h"

#include <QApplication>
#include <QFont>

namespace kt::setup {

void applySetupFont()
{
    const QString face = QStringLiteral("微软雅黑");
    QFont::insertSubstitutions(face, {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans SC"), QStringLiteral("WenQuanYi Micro Hei"),
                                      QStringLiteral("Droid Sans Fallback")});
    QApplication::setFont(QFont(face, 9));
}

} // namespace kt::setup
