/*
 * Implements two ValueEditor kinds that wrap a standard control: a check box and a combo listing a
 * LookupList. A user change calls reportEdit and then emits editingFinished, so a pick counts as a
 * finished edit at once. The combo keeps the chosen key in m_key, apart from what it displays, and
 * rebuilds its items whenever the list reports a change.
 */
#include "platform/widgets/choiceeditors.h"
#include "platform/widgets/lookuplist.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>

namespace kt::widgets {

CheckEditor::CheckEditor(const EditorProperties &properties, dataset::FieldType type, QWidget *parent)
    : ValueEditor(properties, type, parent)
    , m_box(new QCheckBox(properties.checkCaption, this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 0, 0, 0);
    layout->addWidget(m_box);
    watchKeys(m_box);
    connect(m_box, &QCheckBox::toggled, this, [this] {
        reportEdit();
        emit editingFinished();
    });
}

QVariant CheckEditor::editValue() const
{
    return m_box->isChecked();
}

void CheckEditor::setEditValue(const QVariant &value)
{
    m_box->setChecked(value.toBool());
}

QString CheckEditor::text() const
{
    // The text is 1 or 0 from the box alone, not the field's checked and unchecked values.
    return m_box->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
}

void CheckEditor::setReadOnly(bool on)
{
    m_readOnly = on;
    // Read-only but not greyed: the mouse and keys simply do nothing.
    m_box->setAttribute(Qt::WA_TransparentForMouseEvents, on);
    m_box->setFocusPolicy(on ? Qt::NoFocus : Qt::StrongFocus);
}

LookupEditor::LookupEditor(const EditorProperties &properties, dataset::FieldType type, QWidget *parent)
    : ValueEditor(properties, type, parent)
    , m_combo(new QComboBox(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_combo);
    // In edit-list style the text can be typed, and NoInsert keeps typed text from becoming a new
    // item.
    m_combo->setEditable(properties.editList);
    if (properties.editList)
        m_combo->setInsertPolicy(QComboBox::NoInsert);
    watchKeys(m_combo);
    reload();
    if (properties.lookup)
        connect(properties.lookup.get(), &LookupList::changed, this, &LookupEditor::reload);
    connect(m_combo, &QComboBox::activated, this, [this](int index) {
        // Activations caused while reload rebuilds the items are not user picks.
        if (m_reloading)
            return;
        m_key = m_combo->itemData(index);
        reportEdit();
        emit editingFinished();
    });
    if (properties.editList) {
        connect(m_combo->lineEdit(), &QLineEdit::editingFinished, this, &LookupEditor::pickTypedText);
        // Enter stops at the editor; the typed text must count before that.
        connect(this, &ValueEditor::finishRequested, this, [this](bool accept) {
            if (accept)
                pickTypedText();
        });
    }
}

void LookupEditor::reload()
{
    const LookupList *list = properties().lookup.get();
    m_reloading = true;
    m_combo->clear();
    if (list) {
        const int n = list->count();
        for (int i = 0; i < n; ++i)
            m_combo->addItem(list->text(i), list->key(i));
    }
    m_reloading = false;
    // After a rebuild the remembered key is selected again, so the value survives list changes; a
    // key no longer listed shows nothing.
    setEditValue(m_key);
}

void LookupEditor::pickTypedText()
{
    // Only an exact, case-sensitive match of an item's text counts, and picking the key already
    // chosen reports nothing.
    const int index = m_combo->findText(m_combo->currentText());
    if (index < 0) {
        setEditValue(m_key); // unknown text: back to what it was
        return;
    }
    if (m_combo->itemData(index) == m_key)
        return;
    m_key = m_combo->itemData(index);
    m_combo->setCurrentIndex(index);
    reportEdit();
    emit editingFinished();
}

QVariant LookupEditor::editValue() const
{
    return m_key;
}

void LookupEditor::setEditValue(const QVariant &value)
{
    m_key = value;
    const LookupList *list = properties().lookup.get();
    // The index comes from the list rather than the combo items; -1 clears the selection and, when
    // the combo is editable, the typed text too.
    const int index = list ? list->indexOfKey(value) : -1;
    m_combo->setCurrentIndex(index);
    if (index < 0 && m_combo->isEditable())
        m_combo->setEditText(QString());
}

QString LookupEditor::text() const
{
    return m_combo->currentText();
}

void LookupEditor::setReadOnly(bool on)
{
    m_readOnly = on;
    // This is the same ungreyed read-only state as the check box, and the combo's line edit is
    // made read-only as well.
    m_combo->setAttribute(Qt::WA_TransparentForMouseEvents, on);
    m_combo->setFocusPolicy(on ? Qt::NoFocus : Qt::StrongFocus);
    if (m_combo->lineEdit())
        m_combo->lineEdit()->setReadOnly(on);
}

} // namespace kt::widgets
