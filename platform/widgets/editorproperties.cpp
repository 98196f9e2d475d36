/*
 * Describes, per editor kind, how a field's stored value becomes what the widget edits and back,
 * what a cell shows for it, and which buttons the editor carries. of gives a kind its own buttons;
 * setIdentity then reuses or prepends a first button whose caption identity reads. editValue and
 * fieldValue are the two directions of conversion, displayText builds on editValue for dates, and
 * formatNumber and isChecked serve both editors and cells.
 */
#include "platform/widgets/editorproperties.h"
#include "platform/widgets/lookuplist.h"

#include "platform/dataset/values.h"
#include "platform/dataset/valuecodec.h"

#include <QRegularExpression>

namespace kt::widgets {

using dataset::FieldType;
namespace values = dataset::values;

EditorProperties EditorProperties::of(EditorKind kind)
{
    EditorProperties p;
    p.kind = kind;
    switch (kind) {
    case EditorKind::Lookup:
    case EditorKind::Date:
    case EditorKind::DateTime:
        p.buttons.append(EditButton{QString(), EditButton::Glyph::DropDown});
        break;
    case EditorKind::ButtonEdit:
        p.buttons.append(EditButton{QString(), EditButton::Glyph::Ellipsis});
        break;
    case EditorKind::Currency:
        p.alignment = Qt::AlignRight | Qt::AlignVCenter;
        p.buttons.append(EditButton{QString(), EditButton::Glyph::DropDown});
        break;
    default:
        break;
    }
    return p;
}

void EditorProperties::setLookup(dataset::TDataSource *listSource, const QString &keyField, const QString &listField,
                                 bool editListStyle)
{
    lookup = std::make_shared<LookupList>(listSource, keyField, listField);
    editList = editListStyle;
}

bool EditorProperties::ownsFirstButton() const
{
    return kind == EditorKind::Lookup || kind == EditorKind::ButtonEdit;
}

QString EditorProperties::identity() const
{
    return buttons.isEmpty() ? QString() : buttons.first().caption;
}

void EditorProperties::setIdentity(const QString &caption)
{
    // Lookups and button edits keep the identity on their own first button, so only its caption is
    // replaced.
    if (ownsFirstButton() && !buttons.isEmpty()) {
        buttons.first().caption = caption;
        return;
    }
    // For other kinds a hidden Text first button is an identity added earlier; only when none is
    // there is one prepended, so repeated calls do not stack hidden buttons.
    if (!buttons.isEmpty() && !buttons.first().visible && buttons.first().glyph == EditButton::Glyph::Text) {
        buttons.first().caption = caption; // already has one
        return;
    }
    buttons.prepend(EditButton{caption, EditButton::Glyph::Text, false});
}

QVariant EditorProperties::editValue(FieldType type, const QVariant &stored) const
{
    switch (kind) {
    case EditorKind::CheckBox:
        return isChecked(type, stored);
    case EditorKind::Date:
    case EditorKind::DateTime: {
        if (!stored.isValid())
            return QVariant();
        QDateTime dt = values::toDateTime(type, stored);
        // Text fields holding a date that toDateTime could not read are parsed as text after
        // trimming.
        if (!dt.isValid() && dataset::isTextType(type)) {
            bool ok = false;
            dt = values::parseDateTimeText(stored.toString().trimmed(), &ok);
        }
        // For the Date kind only the date part is kept, so a stored date-time loses its time.
        if (kind == EditorKind::Date)
            return dt.isValid() ? QVariant(dt.date()) : QVariant();
        return dt.isValid() ? QVariant(dt) : QVariant();
    }
    case EditorKind::Currency:
    case EditorKind::ProgressBar:
        if (!stored.isValid())
            return QVariant();
        return values::toDouble(type, stored);
    case EditorKind::Lookup:
        return values::toPublic(type, stored);
    case EditorKind::Picture:
        return stored.isValid() ? QVariant(stored.toByteArray()) : QVariant();
    case EditorKind::Text:
    case EditorKind::Memo:
    case EditorKind::ButtonEdit:
        return values::toText(type, stored);
    }
    return QVariant();
}

QVariant EditorProperties::fieldValue(FieldType type, const QVariant &edit) const
{
    switch (kind) {
    case EditorKind::CheckBox:
        // Every false edit value, an invalid one included, writes uncheckedValue.
        return edit.toBool() ? checkedValue : uncheckedValue;
    case EditorKind::Date: {
        // The edit may arrive as a QDate or a QDateTime; both reduce to the date.
        const QDate d = edit.typeId() == QMetaType::QDateTime ? edit.toDateTime().date() : edit.toDate();
        if (!d.isValid())
            return QVariant();
        if (type == FieldType::Date)
            return d;
        if (dataset::isTextType(type))
            return d.toString(QStringLiteral("yyyy-MM-dd"));
        // Other non-text types receive the date at midnight.
        return QDateTime(d, QTime(0, 0)); // the time part is never stored
    }
    case EditorKind::DateTime: {
        const QDateTime dt = edit.toDateTime();
        if (!dt.isValid())
            return QVariant();
        if (type == FieldType::Date)
            return dt.date();
        if (dataset::isTextType(type))
            return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        return dt;
    }
    case EditorKind::Currency:
    case EditorKind::ProgressBar:
        // Blank text counts as null rather than converting to zero.
        if (!edit.isValid() || (edit.typeId() == QMetaType::QString && edit.toString().trimmed().isEmpty()))
            return QVariant();
        return edit.toDouble();
    default:
        return edit;
    }
}

bool EditorProperties::isChecked(FieldType type, const QVariant &stored) const
{
    if (!stored.isValid())
        return false;
    if (type == FieldType::Boolean)
        return stored.toBool();
    // A non-boolean value is checked only when it loosely matches checkedValue; anything else, the
    // unchecked value included, reads as unchecked.
    return values::compareLoose(type, stored, checkedValue, true) == 0;
}

QString EditorProperties::formatNumber(double value) const
{
    // A non-blank picture takes precedence; otherwise decimals sets fixed places, negatives
    // clamped to zero: decimals 2 turns 3.14159 into 3.14, decimals -1 gives 3.
    if (!displayFormat.trimmed().isEmpty())
        return dataset::codec::formatFloat(displayFormat, value);
    return QString::number(value, 'f', qMax(0, decimals));
}

QString EditorProperties::displayText(FieldType type, const QVariant &stored) const
{
    if (!stored.isValid())
        return QString();
    switch (kind) {
    case EditorKind::CheckBox:
    case EditorKind::Picture:
    case EditorKind::ProgressBar:
        return QString(); // drawn, not written
    case EditorKind::Date: {
        const QVariant d = editValue(type, stored);
        return d.isValid() ? d.toDate().toString(QStringLiteral("yyyy-MM-dd")) : QString();
    }
    case EditorKind::DateTime: {
        const QVariant d = editValue(type, stored);
        return d.isValid() ? d.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
    }
    case EditorKind::Currency:
        // Currency on a field neither numeric nor text falls back to its plain text.
        if (!dataset::isNumericType(type) && !dataset::isTextType(type))
            return values::toText(type, stored);
        return formatNumber(values::toDouble(type, stored));
    case EditorKind::Lookup:
        return lookup ? lookup->textForKey(values::toPublic(type, stored)) : values::toText(type, stored);
    case EditorKind::Text:
    case EditorKind::Memo:
    case EditorKind::ButtonEdit: {
        const QString text = values::toText(type, stored);
        // A password shows one asterisk per character of the text.
        return password ? QString(text.size(), QLatin1Char('*')) : text;
    }
    }
    return QString();
}

} // namespace kt::widgets
