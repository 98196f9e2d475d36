/*
 * Holds the behaviour shared by field editors: loading a stored value through the editor
 * properties, muting edit reports while loading, and turning key presses in the watched inner
 * widget into signals. createValueEditor picks the subclass for an editor kind and falls back to a
 * text editor.
 */
#include "platform/widgets/valueeditor.h"
#include "platform/widgets/choiceeditors.h"
#include "platform/widgets/dateeditor.h"
#include "platform/widgets/numbereditor.h"
#include "platform/widgets/pictureeditor.h"
#include "platform/widgets/texteditors.h"

#include <QKeyEvent>

namespace kt::widgets {

ValueEditor::ValueEditor(const EditorProperties &properties, dataset::FieldType type, QWidget *parent)
    : QWidget(parent)
    , m_properties(properties)
    , m_type(type)
{
}

void ValueEditor::setStoredValue(const QVariant &stored)
{
    // Subclass widgets may signal changes while setEditValue runs; m_loading makes reportEdit drop
    // them, so only user edits emit valueEdited.
    m_loading = true;
    setEditValue(m_properties.editValue(m_type, stored));
    m_loading = false;
}

void ValueEditor::reportEdit()
{
    if (!m_loading)
        emit valueEdited();
}

void ValueEditor::watchKeys(QWidget *inner)
{
    inner->installEventFilter(this);
    // Focus given to the editor is passed on to the inner widget.
    setFocusProxy(inner);
}

bool ValueEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *pressed = static_cast<QKeyEvent *>(event);
        // The event is ignored before keyPressed is emitted, so a handler that accepts it claims
        // the key and the editor goes no further.
        pressed->ignore();
        emit keyPressed(pressed);
        if (pressed->isAccepted())
            return true;
        pressed->accept();
        const int key = pressed->key();
        if (m_takesTab && (key == Qt::Key_Tab || key == Qt::Key_Backtab)) {
            // The argument is true for Backtab or Shift+Tab and false for plain Tab.
            emit tabRequested(key == Qt::Key_Backtab || (pressed->modifiers() & Qt::ShiftModifier));
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
            // The key stops here, so that a view behind the editor does not
            // act on it a second time; editors that must take in typed text
            // first do so in their own filter.
            emit finishRequested(key != Qt::Key_Escape);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QString buttonGlyphText(const EditButton &button)
{
    switch (button.glyph) {
    case EditButton::Glyph::Ellipsis: return QStringLiteral("…");
    case EditButton::Glyph::DropDown: return QStringLiteral("▾");
    case EditButton::Glyph::Plus: return QStringLiteral("+");
    case EditButton::Glyph::Pencil: return QStringLiteral("✎");
    case EditButton::Glyph::Text: return button.caption;
    }
    // Reached only for a glyph value outside the listed cases, and gives no text.
    return QString();
}

ValueEditor *createValueEditor(const EditorProperties &properties, dataset::FieldType type, QWidget *parent)
{
    switch (properties.kind) {
    case EditorKind::Memo: return new MemoEditor(properties, type, parent);
    case EditorKind::CheckBox: return new CheckEditor(properties, type, parent);
    case EditorKind::Date:
    case EditorKind::DateTime: return new DateEditor(properties, type, parent);
    case EditorKind::Currency:
    case EditorKind::ProgressBar: return new NumberEditor(properties, type, parent);
    case EditorKind::Lookup: return new LookupEditor(properties, type, parent);
    case EditorKind::Picture: return new PictureEditor(properties, type, parent);
    case EditorKind::Text:
    case EditorKind::ButtonEdit: return new TextEditor(properties, type, parent);
    }
    // Any kind not listed above also gets a plain text editor.
    return new TextEditor(properties, type, parent);
}

} // namespace kt::widgets
