#pragma once

#include "platform/widgets/valueeditor.h"

class QLineEdit;
class QPlainTextEdit;
class QToolButton;

namespace kt::widgets {

// One line of text, with password mode and, for button edits, a row of
// buttons at the right.
class TextEditor : public ValueEditor {
    Q_OBJECT
public:
    TextEditor(const EditorProperties &properties, dataset::FieldType type, QWidget *parent = nullptr);

    QVariant editValue() const override;
    void setEditValue(const QVariant &value) override;
    QString text() const override;
    void setReadOnly(bool on) override;

    QLineEdit *lineEdit() const { return m_edit; }
    QToolButton *button(int index) const; // nullptr for a button that is never shown

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showButtons(bool on);

    QLineEdit *m_edit;
    std::vector<QToolButton *> m_buttons; // one per properties().buttons
};

// Several lines of text.
class MemoEditor : public ValueEditor {
    Q_OBJECT
public:
    MemoEditor(const EditorProperties &properties, dataset::FieldType type, QWidget *parent = nullptr);

    QVariant editValue() const override;
    void setEditValue(const QVariant &value) override;
    QString text() const override;
    void setReadOnly(bool on) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPlainTextEdit *m_edit;
};

} // namespace kt::widgets
