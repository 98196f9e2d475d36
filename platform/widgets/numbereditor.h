#pragma once

#include "platform/widgets/valueeditor.h"

class QDoubleValidator;
class QLineEdit;

namespace kt::widgets {

// A number in the properties' display format; while it has the focus it
// shows the plain number with the editor's decimals, so that it can be typed.
class NumberEditor : public ValueEditor {
    Q_OBJECT
public:
    NumberEditor(const EditorProperties &properties, dataset::FieldType type, QWidget *parent = nullptr);

    QVariant editValue() const override;
    void setEditValue(const QVariant &value) override;
    QString text() const override;
    void setReadOnly(bool on) override;

    QLineEdit *lineEdit() const { return m_edit; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showValue();

    QLineEdit *m_edit;
    QDoubleValidator *m_validator;
    QVariant m_value; // double or null
};

} // namespace kt::widgets
