/*
 * Implements single-line and multi-line text editors on top of ValueEditor, each wrapping a Qt
 * text widget in a margin-free layout. Values come in through setEditValue and go out through
 * editValue. Typing is reported through reportEdit, which stays silent while a stored value is
 * loading. The line editor can carry tool buttons whose clicks are re-emitted as buttonClicked
 * with their index.
 */
#include "platform/widgets/texteditors.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>

namespace kt::widgets {

TextEditor::TextEditor(const EditorProperties &properties, dataset::FieldType type, QWidget *parent)
    : ValueEditor(properties, type, parent)
    , m_edit(new QLineEdit(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_edit);
    m_edit->setAlignment(properties.alignment);
    if (properties.password)
        m_edit->setEchoMode(QLineEdit::Password);
    if (properties.hiddenCursor)
        m_edit->setReadOnly(true);

    if (properties.kind == EditorKind::ButtonEdit) {
        for (int i = 0; i < properties.buttons.size(); ++i) {
            const EditButton &b = properties.buttons.at(i);
            if (!b.visible) {
                // A hidden button keeps a null slot, so indexes in m_buttons match
                // properties().buttons and the index that buttonClicked emits.
                m_buttons.push_back(nullptr);
                continue;
            }
            auto *button = new QToolButton(this);
            button->setText(buttonGlyphText(b));
            button->setEnabled(b.enabled);
            // With no focus, clicking a button does not move focus out of the line edit, which
            // would hide buttons shown only while active and fire editingFinished.
            button->setFocusPolicy(Qt::NoFocus);
            button->setAutoRaise(false);
            layout->addWidget(button);
            connect(button, &QToolButton::clicked, this, [this, i] { emit buttonClicked(i); });
            m_buttons.push_back(button);
        }
    }
    if (properties.buttonsWhenActiveOnly)
        showButtons(false);
    // The filter installed here is what lets eventFilter see the line edit's FocusIn and FocusOut
    // as well as its keys.
    watchKeys(m_edit);
    // textEdited fires only for user changes and not for setText, so loading a value reports
    // nothing.
    connect(m_edit, &QLineEdit::textEdited, this, [this] { reportEdit(); });
    connect(m_edit, &QLineEdit::editingFinished, this, &ValueEditor::editingFinished);
}

QToolButton *TextEditor::button(int index) const
{
    return index >= 0 && index < int(m_buttons.size()) ? m_buttons[size_t(index)] : nullptr;
}

void TextEditor::showButtons(bool on)
{
    for (QToolButton *b : m_buttons)
        if (b)
            b->setVisible(on);
}

bool TextEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit && properties().buttonsWhenActiveOnly) {
        if (event->type() == QEvent::FocusIn)
            showButtons(true);
        else if (event->type() == QEvent::FocusOut)
            showButtons(false);
    }
    return ValueEditor::eventFilter(watched, event);
}

QVariant TextEditor::editValue() const
{
    return m_edit->text();
}

void TextEditor::setEditValue(const QVariant &value)
{
    const QString text = value.toString();
    // Skipping an unchanged text keeps the cursor and selection where they are.
    if (m_edit->text() != text)
        m_edit->setText(text);
}

QString TextEditor::text() const
{
    // displayText is what is shown, so in password mode it holds mask characters rather than the
    // typed text.
    return m_edit->displayText();
}

void TextEditor::setReadOnly(bool on)
{
    m_readOnly = on;
    // A hidden cursor stays read-only whatever the field allows: typing is
    // off, only the buttons act.
    m_edit->setReadOnly(on || properties().hiddenCursor);
}

MemoEditor::MemoEditor(const EditorProperties &properties, dataset::FieldType type, QWidget *parent)
    : ValueEditor(properties, type, parent)
    , m_edit(new QPlainTextEdit(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_edit);
    setFocusProxy(m_edit);
    // The memo filters its widget itself instead of through watchKeys, and its eventFilter skips
    // ValueEditor's. So Return, Escape and Tab reach the text edit, and keyPressed is never
    // emitted.
    m_edit->installEventFilter(this);
    // textChanged also fires for setPlainText; reportEdit ignores it while setStoredValue is
    // loading.
    connect(m_edit, &QPlainTextEdit::textChanged, this, [this] { reportEdit(); });
}

bool MemoEditor::eventFilter(QObject *watched, QEvent *event)
{
    // Enter makes a new line here; only leaving the memo finishes it.
    if (watched == m_edit && event->type() == QEvent::FocusOut)
        emit editingFinished();
    return QWidget::eventFilter(watched, event);
}

QVariant MemoEditor::editValue() const
{
    return m_edit->toPlainText();
}

void MemoEditor::setEditValue(const QVariant &value)
{
    const QString text = value.toString();
    if (m_edit->toPlainText() != text)
        m_edit->setPlainText(text);
}

QString MemoEditor::text() const
{
    return m_edit->toPlainText();
}

void MemoEditor::setReadOnly(bool on)
{
    m_readOnly = on;
    m_edit->setReadOnly(on);
}

} // namespace kt::widgets
