#pragma once

#include "platform/widgets/valueeditor.h"

class QCheckBox;
class QComboBox;

namespace kt::widgets {

// A check box: its checked and unchecked values come from the properties
// (1 and 0 by default); null shows unchecked.
class CheckEditor : public ValueEditor {
    Q_OBJECT
public:
    CheckEditor(const EditorProperties &properties, dataset::FieldType type, QWidget *parent = nullptr);

    QVariant editValue() const override;
    void setEditValue(const QVariant &value) override;
    QString text() const override;
    void setReadOnly(bool on) override;
    bool finishesOnChange() const override { return true; }

    QCheckBox *checkBox() const { return m_box; }

private:
    QCheckBox *m_box;
};

// A lookup combo: shows the list field of the list source and yields the
// key. In edit-list style the text can be typed; text that names no item
// leaves the value as it was.
class LookupEditor : public ValueEditor {
    Q_OBJECT
public:
    LookupEditor(const EditorProperties &properties, dataset::FieldType type, QWidget *parent = nullptr);

    QVariant editValue() const override;
    void setEditValue(const QVariant &value) override;
    QString text() const override;
    void setReadOnly(bool on) override;
    bool finishesOnChange() const override { return true; }

    QComboBox *comboBox() const { return m_combo; }

private:
    void reload();
    void pickTypedText();

    QComboBox *m_combo;
    QVariant m_key;
    bool m_reloading = false;
};

} // namespace kt::widgets
