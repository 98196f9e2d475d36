#pragma once

#include <QObject>
#include <QVariant>

namespace kt::widgets {

// Control properties by name, for scripts and for a builder that reads its
// settings from data. Names compare without regard to case. Understood on
// every control: "visible", "enabled", "left", "top", "width", "height",
// "color" (a colour word such as "red" or any colour), "setfocus"; then
// whatever property the control itself declares ("text", "caption",
// "checked", "datafield", "readonly", "groupindex", "captioncolor",
// "cellselect", "scrollbars", "editformat", "currencyformat", "expand",
// "series0caption", ...). Grid columns and vertical-grid rows take
// "enabled" as "editing". "caption" falls back to a control's text or title.
//
// controlProperty() gives an invalid QVariant for a name the control does
// not have; setControlProperty() returns false for one, and for a value the
// property does not take.
QVariant controlProperty(const QObject *control, const QString &name);
bool setControlProperty(QObject *control, const QString &name, const QVariant &value);

} // namespace kt::widgets
