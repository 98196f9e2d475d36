#pragma once

#include <QIcon>
#include <QKeySequence>
#include <QString>

class QAction;
class QDoubleSpinBox;
class QObject;

// Pieces the report windows build the same way.
namespace kt::report {

// An action with its object name; a shortcut, when given, is named in its tooltip.
QAction *makeAction(QObject *owner, const QString &text, const char *name, const QIcon &icon = {},
                    const QKeySequence &key = {});
// A box for a length in millimetres, to one decimal.
QDoubleSpinBox *millimetreBox(const char *name, double least, double most);

} // namespace kt::report
