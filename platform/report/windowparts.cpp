/*
 * Builds a named QAction and a millimetre spin box with the same settings for every window that
 * asks for one.
 */
#include "platform/report/windowparts.h"

#include <QAction>
#include <QDoubleSpinBox>

namespace kt::report {

QAction *makeAction(QObject *owner, const QString &text, const char *name, const QIcon &icon, const QKeySequence &key)
{
    auto *action = new QAction(icon, text, owner);
    action->setObjectName(QLatin1String(name));
    if (!key.isEmpty()) {
        action->setShortcut(key);
        // Names the shortcut in the platform's notation, for example "Save (Ctrl+S)".
        action->setToolTip(QStringLiteral("%1 (%2)").arg(text, key.toString(QKeySequence::NativeText)));
    }
    return action;
}

QDoubleSpinBox *millimetreBox(const char *name, double least, double most)
{
    // Made without a parent, so the caller must put it into a widget or delete it.
    auto *spin = new QDoubleSpinBox;
    spin->setObjectName(QLatin1String(name));
    spin->setRange(least, most);
    spin->setDecimals(1);
    spin->setSingleStep(1);
    spin->setSuffix(QStringLiteral(" mm"));
    spin->setAccelerated(true);
    return spin;
}

} // namespace kt::report
