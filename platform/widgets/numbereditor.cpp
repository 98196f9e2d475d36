/*
 * Edits a number held as a double or null in a line edit, reformatting the text whenever the line
 * edit gains or loses focus. Each keystroke reparses the trimmed text, and text that is not a
 * number makes the value null rather than keeping the old one.
 */
#include "platform/widgets/numbereditor.h"

#include <QDoubleValidator>
#include <QHBoxLayout>
#include <QLineEdit>

namespace kt::widgets {

NumberEditor::NumberEditor(const EditorProperties &properties, dataset::FieldType type, QWidget *parent)
    : ValueEditor(properties, type, parent)
    , m_edit(new QLineEdit(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_edit);
    m_edit->setAlignment(properties.alignment);
    m_validator = new QDoubleValidator(m_edit);
    m_validator->setLocale(QLocale::c());
    m_validator->setNotation(QDoubleValidator::StandardNotation);
    watchKeys(m_edit);
    connect(m_edit, &QLineEdit::textEdited, this, [this](const QString &text) {
        bool ok = false;
        const double d = text.trimmed().toDouble(&ok);
        m_value = ok ? QVariant(d) : QVariant();
        reportEdit();
    });
    connect(m_edit, &QLineEdit::editingFinished, this, &ValueEditor::editingFinished);
}

bool NumberEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        // The base handles the focus change first, then the text switches between its plain and
        // display form.
        const bool ok = ValueEditor::eventFilter(watched, event);
        showValue();
        return ok;
    }
    return ValueEditor::eventFilter(watched, event);
}

void NumberEditor::showValue()
{
    // The validator would refuse the grouping commas of the display format.
    m_edit->setValidator(m_edit->hasFocus() ? m_validator : nullptr);
    if (!m_value.isValid()) {
        m_edit->clear();
        return;
    }
    const double d = m_value.toDouble();
    // With 2 decimals, 1234.5 shows as "1234.50" while focused and in the properties' display
    // format otherwise; negative decimals count as zero.
    m_edit->setText(m_edit->hasFocus() ? QString::number(d, 'f', qMax(0, properties().decimals))
                                       : properties().formatNumber(d));
}

QVariant NumberEditor::editValue() const
{
    return m_value;
}

void NumberEditor::setEditValue(const QVariant &value)
{
    m_value = value.isValid() ? QVariant(value.toDouble()) : QVariant();
    showValue();
}

QString NumberEditor::text() const
{
    return m_edit->text();
}

void NumberEditor::setReadOnly(bool on)
{
    m_readOnly = on;
    m_edit->setReadOnly(on);
}

} // namespace kt::widgets
