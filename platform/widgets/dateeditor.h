#pragma once

#include "platform/widgets/valueeditor.h"

class QDateTimeEdit;

namespace kt::widgets {

// A date, or a date and time, with a calendar drop-down. Null shows empty;
// Delete clears the value.
class DateEditor : public ValueEditor {
    Q_OBJECT
public:
    DateEditor(const EditorProperties &properties, dataset::FieldType type, QWidget *parent = nullptr);

    QVariant editValue() const override;
    void setEditValue(const QVariant &value) override;
    QString text() const override;
    void setReadOnly(bool on) override;

    QDateTimeEdit *dateTimeEdit() const { return m_edit; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool isNull() const;
    QDateTimeEdit *m_edit;
};

} // namespace kt::widgets
