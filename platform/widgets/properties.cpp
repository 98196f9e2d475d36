/*
 * Reads and writes control properties by a case-insensitive name. A lookup first tries the
 * properties declared below the QWidget or QObject base, then fixed names handled by hand for
 * widgets and actions, then aliases from namesFor. Writes convert colour words and accept
 * "1"/"true" strings as booleans. Writes that move, resize or hide a widget call realign on it
 * afterwards.
 */
#include "platform/widgets/properties.h"
#include "platform/widgets/alignlayout.h"
#include "platform/widgets/panel.h"
#include "platform/widgets/styles.h"

#include <QAction>
#include <QMetaProperty>
#include <QWidget>

namespace kt::widgets {

namespace {

// A property the control's own class (or one between it and QWidget) declares.
QMetaProperty declared(const QObject *control, const QString &name)
{
    const QMetaObject *meta = control->metaObject();
    const int first = control->isWidgetType() ? QWidget::staticMetaObject.propertyCount()
                                              : QObject::staticMetaObject.propertyCount();
    // The search stops before the base class's own properties, so names such as "visible" or
    // "enabled" fall through to the branches written by hand. Walking down from the last index
    // makes the most derived declaration win when two names differ only in case.
    for (int i = meta->propertyCount() - 1; i >= first; --i) {
        const QMetaProperty p = meta->property(i);
        if (QString::fromLatin1(p.name()).compare(name, Qt::CaseInsensitive) == 0)
            return p;
    }
    return QMetaProperty();
}

// Other names a property may go by on controls that do not declare it.
QStringList namesFor(const QString &name)
{
    // Aliases are tried in order, and the first one the control declares wins: for "caption" on a
    // control that declares only "title", the "text" candidate fails and "title" is used.
    if (name == QLatin1String("caption"))
        return {QStringLiteral("caption"), QStringLiteral("text"), QStringLiteral("title"), QStringLiteral("windowTitle")};
    if (name == QLatin1String("text"))
        return {QStringLiteral("text"), QStringLiteral("plainText"), QStringLiteral("currentText"), QStringLiteral("caption")};
    return {name};
}

QVariant converted(const QMetaProperty &property, const QVariant &value)
{
    // A string written to a colour property goes through colorFromWord, so "clRed" works where
    // QVariant's own conversion would not.
    if (property.metaType().id() == QMetaType::QColor && value.typeId() == QMetaType::QString)
        return colorFromWord(value.toString());
    return value;
}

bool isTrue(const QVariant &value)
{
    // Strings count as true only for "1" or "true", after trimming and in any case; "yes" gives
    // false.
    if (value.typeId() == QMetaType::QString) {
        const QString s = value.toString().trimmed().toLower();
        return s == QLatin1String("1") || s == QLatin1String("true");
    }
    return value.toBool();
}

} // namespace

QVariant controlProperty(const QObject *control, const QString &rawName)
{
    if (!control)
        return QVariant();
    const QString name = rawName.trimmed().toLower();
    if (const QMetaProperty p = declared(control, name); p.isValid())
        return p.read(control);
    if (const auto *w = qobject_cast<const QWidget *>(control)) {
        // "visible" reports the widget's own hidden flag rather than isVisible(), so a control
        // inside a window that is not shown yet still reads as visible.
        if (name == QLatin1String("visible"))
            return !w->isHidden();
        if (name == QLatin1String("enabled"))
            return w->isEnabled();
        if (name == QLatin1String("left"))
            return w->x();
        if (name == QLatin1String("top"))
            return w->y();
        if (name == QLatin1String("width"))
            return w->width();
        if (name == QLatin1String("height"))
            return w->height();
        if (name == QLatin1String("color"))
            return w->palette().color(QPalette::Window);
    }
    if (const auto *a = qobject_cast<const QAction *>(control)) {
        if (name == QLatin1String("visible"))
            return a->isVisible();
        if (name == QLatin1String("enabled"))
            return a->isEnabled();
    }
    for (const QString &candidate : namesFor(name))
        if (const QMetaProperty p = declared(control, candidate); p.isValid())
            return p.read(control);
    // A last exact lookup with the lower-cased name also reaches base-class properties, but only
    // those whose names are entirely lower case, since indexOfProperty compares case-sensitively.
    if (const int i = control->metaObject()->indexOfProperty(name.toLatin1().constData()); i >= 0)
        return control->metaObject()->property(i).read(control);
    return QVariant();
}

bool setControlProperty(QObject *control, const QString &rawName, const QVariant &value)
{
    if (!control)
        return false;
    const QString name = rawName.trimmed().toLower();
    // Writes also require isWritable(); a declared read-only property drops through to the
    // branches below.
    if (const QMetaProperty p = declared(control, name); p.isValid() && p.isWritable())
        return p.write(control, converted(p, value));
    if (auto *w = qobject_cast<QWidget *>(control)) {
        if (name == QLatin1String("visible")) {
            w->setVisible(isTrue(value));
            realign(w);
            return true;
        }
        if (name == QLatin1String("enabled")) {
            w->setEnabled(isTrue(value));
            return true;
        }
        if (name == QLatin1String("setfocus")) {
            w->setFocus();
            return true;
        }
        // Moving or resizing changes one coordinate and keeps the other. For example, "left" = 40
        // on a widget at (10, 20) moves it to (40, 20). A value that is not a number becomes 0
        // through toInt.
        const QRect g = w->geometry();
        const int n = value.toInt();
        if (name == QLatin1String("left") || name == QLatin1String("top")) {
            w->move(name == QLatin1String("left") ? n : g.x(), name == QLatin1String("top") ? n : g.y());
            realign(w);
            return true;
        }
        if (name == QLatin1String("width") || name == QLatin1String("height")) {
            w->resize(name == QLatin1String("width") ? n : g.width(), name == QLatin1String("height") ? n : g.height());
            realign(w);
            return true;
        }
        if (name == QLatin1String("color")) {
            setBackgroundColor(w, value.typeId() == QMetaType::QColor ? value.value<QColor>() : colorFromWord(value.toString()));
            return true;
        }
    }
    if (auto *a = qobject_cast<QAction *>(control)) {
        if (name == QLatin1String("visible")) {
            a->setVisible(isTrue(value));
            return true;
        }
        if (name == QLatin1String("enabled")) {
            a->setEnabled(isTrue(value));
            return true;
        }
    }
    // Unlike reading, writing has no final case-sensitive lookup, so only declared properties and
    // their aliases remain.
    for (const QString &candidate : namesFor(name))
        if (const QMetaProperty p = declared(control, candidate); p.isValid() && p.isWritable())
            return p.write(control, converted(p, value));
    return false;
}

} // namespace kt::widgets
