/*
 * Stores a bound item's settings and tells listeners which kind of change happened. Field and
 * visibility changes emit layoutChanged. Caption, editing, required and editor changes emit
 * lookChanged.
 */
#include "platform/widgets/bounditem.h"

namespace kt::widgets {

void BoundItem::setCaption(const QString &caption)
{
    m_caption = caption;
    emit lookChanged();
}

void BoundItem::setDataField(const QString &field)
{
    m_dataField = field;
    emit layoutChanged();
}

void BoundItem::setVisible(bool on)
{
    // Only visibility skips unchanged values; the other setters emit on every call.
    if (m_visible == on)
        return;
    m_visible = on;
    emit layoutChanged();
}

void BoundItem::setEditing(bool on)
{
    m_editing = on;
    emit lookChanged();
}

void BoundItem::setRequired(bool on)
{
    m_required = on;
    emit lookChanged();
}

void BoundItem::setEditor(const EditorProperties &editor)
{
    m_editor = editor;
    emit lookChanged();
}

void BoundItem::setHiddenCursor(bool on)
{
    // These two live in the editor properties, so they count as editor changes.
    m_editor.hiddenCursor = on;
    emit lookChanged();
}

void BoundItem::setDisplayFormat(const QString &format)
{
    m_editor.displayFormat = format;
    emit lookChanged();
}

} // namespace kt::widgets
