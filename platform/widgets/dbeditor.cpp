/*
 * Binds a replaceable inner ValueEditor to one field reached through a DataLink, rebuilding it
 * when the field's type, the properties or the display format change, and carrying over its held
 * value and focus. Every data-source notification ends in refresh, which loads the stored value
 * and clears m_modified; user edits set that flag and commit writes the value into the field.
 * m_writing keeps refresh from reloading mid-write and m_destroying stops it during teardown.
 * Unbound, commit only emits editValueChanged.
 */
#include "platform/widgets/dbeditor.h"

#include "platform/dataset/clientdataset.h"
#include "platform/dataset/dataseterror.h"
#include "platform/dataset/values.h"
#include "platform/widgets/lookuplist.h"

#include <QEvent>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace kt::widgets {

using dataset::DataSetState;
using dataset::FieldType;

namespace {
// What an editor holds when it is bound to nothing.
FieldType unboundType(EditorKind kind)
{
    // An unbound editor takes the type its kind converts to; kinds not listed, such as Text,
    // Lookup and ButtonEdit, hold strings.
    switch (kind) {
    case EditorKind::CheckBox: return FieldType::Integer;
    case EditorKind::Date: return FieldType::Date;
    case EditorKind::DateTime: return FieldType::DateTime;
    case EditorKind::Currency:
    case EditorKind::ProgressBar: return FieldType::Float;
    case EditorKind::Picture: return FieldType::Blob;
    case EditorKind::Memo: return FieldType::Memo;
    default: return FieldType::String;
    }
}
} // namespace

DBEditor::DBEditor(const EditorProperties &properties, QWidget *parent)
    : QWidget(parent)
    , m_properties(properties)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    buildEditor();
}

DBEditor::~DBEditor()
{
    // Letting go of the data source tells this editor once more; it must
    // not build anything on a parent that is going away.
    m_destroying = true;
    blockSignals(true);
    DataLink::setDataSource(nullptr);
}

void DBEditor::setDataSource(dataset::TDataSource *source)
{
    DataLink::setDataSource(source);
}

void DBEditor::setDataField(const QString &name)
{
    m_dataField = name;
    // The inner editor exists from construction on, so this compares with the type it was built
    // for.
    if (m_editor->fieldType() != valueType()) {
        buildEditor(); // the field's type decides the conversions
        return;
    }
    // An editor of that type is there already: it shows what a new one would.
    if (field())
        refresh();
    else
        applyReadOnly();
}

dataset::TField *DBEditor::field() const
{
    dataset::TClientDataSet *ds = DataLink::dataSet();
    if (!ds || !ds->active() || m_dataField.isEmpty())
        return nullptr;
    return ds->findField(m_dataField);
}

FieldType DBEditor::valueType() const
{
    const dataset::TField *f = field();
    return f ? f->dataType() : unboundType(m_properties.kind);
}

void DBEditor::setProperties(const EditorProperties &properties)
{
    m_properties = properties;
    buildEditor();
}

void DBEditor::setIdentity(const QString &caption)
{
    // Only a caption changes: no need to rebuild the editor.
    m_properties.setIdentity(caption);
}

void DBEditor::setDisplayFormat(const QString &format)
{
    m_properties.displayFormat = format;
    buildEditor();
}

void DBEditor::buildEditor()
{
    // The held value is read before the old editor is deleted so an unbound editor keeps its
    // content across a rebuild; it is converted to the new type further down.
    const QVariant held = m_editor ? m_editor->fieldValue() : QVariant();
    const bool hadFocus = m_editor && m_editor->hasFocus();
    delete m_editor;
    m_editor = createValueEditor(m_properties, valueType(), this);
    layout()->addWidget(m_editor);
    setFocusProxy(m_editor);
    // Keys are filtered on the widget the value editor forwards focus to, so eventFilter sees them
    // before that widget does.
    if (QWidget *inner = m_editor->focusProxy())
        inner->installEventFilter(this);
    // Kinds that finish on change write through at once; the others wait for editingFinished or an
    // accepted finish request.
    connect(m_editor, &ValueEditor::valueEdited, this, [this] {
        m_modified = true;
        if (m_editor->finishesOnChange())
            commit();
    });
    connect(m_editor, &ValueEditor::editingFinished, this, [this] {
        if (m_modified)
            commit();
    });
    // Rejecting drops the user's change and reloads the field's value.
    connect(m_editor, &ValueEditor::finishRequested, this, [this](bool accept) {
        if (accept) {
            commit();
        } else {
            m_modified = false;
            refresh();
        }
    });
    connect(m_editor, &ValueEditor::buttonClicked, this, &DBEditor::buttonClicked);
    connect(m_editor, &ValueEditor::valueEdited, this, &DBEditor::textEdited);
    if (field()) {
        refresh();
    } else if (held.isValid()) {
        // A held value that will not convert to the new type is dropped, leaving the new editor
        // empty.
        try {
            m_editor->setStoredValue(dataset::values::toStorage(valueType(), 0, held, m_dataField));
        } catch (const dataset::DataSetError &) {
        }
    }
    applyReadOnly();
    if (hadFocus)
        m_editor->setFocus();
}

bool DBEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // The key starts ignored; a keyPressed handler that accepts it swallows it, otherwise it
        // is accepted again and handling goes on.
        key->ignore();
        emit keyPressed(key);
        if (key->isAccepted())
            return true;
        key->accept();
        // Memo editors keep Enter for new lines, so it never moves focus out of them.
        if (m_enterMovesFocus && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && m_properties.kind != EditorKind::Memo) {
            commit();
            focusNextChild();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DBEditor::recordChanged(dataset::TField *changed)
{
    // A null field stands for the whole record; a change to another field leaves this editor
    // alone.
    if (!changed || changed == field())
        refresh();
}

void DBEditor::refresh()
{
    if (m_writing || m_destroying)
        return;
    const dataset::TField *f = field();
    // A field gone with its dataset keeps the editor and what it shows, as a
    // rebuilt unbound editor would: rebuilding it on every close and reopen
    // took two thirds of binding a document's editors.
    if (!f && m_editor->fieldType() != unboundType(m_properties.kind)) {
        applyReadOnly();
        return;
    }
    if (m_editor->fieldType() != valueType()) {
        buildEditor();
        return;
    }
    m_modified = false;
    m_editor->setStoredValue(f ? f->storedValue() : QVariant());
    applyReadOnly();
}

void DBEditor::commit()
{
    if (!m_modified)
        return;
    m_modified = false;
    dataset::TField *f = field();
    if (!f) {
        emit editValueChanged();
        return;
    }
    dataset::TClientDataSet *ds = f->dataSet();
    // The flag keeps notifications raised by edit, setValue and post from reloading the editor
    // while the value is being written.
    m_writing = true;
    try {
        if (ds->state() == DataSetState::Browse)
            ds->edit();
        f->setValue(m_editor->fieldValue());
        if (m_immediatePost || m_properties.immediatePost)
            ds->post();
        m_writing = false;
    } catch (const dataset::DataSetError &e) {
        m_writing = false;
        m_modified = true; // what the user typed stays to be corrected
        emit dataError(e.message());
        return;
    }
    refresh();
    emit editValueChanged();
}

QVariant DBEditor::value() const
{
    // The editor's value goes to storage form and back to public form, so value() reports what a
    // write would store; a value that fails to convert reads as an invalid QVariant.
    return dataset::values::toPublic(valueType(), [this] {
        try {
            return dataset::values::toStorage(valueType(), 0, m_editor->fieldValue(), m_dataField);
        } catch (const dataset::DataSetError &) {
            return QVariant();
        }
    }());
}

void DBEditor::setValue(const QVariant &value)
{
    QVariant stored;
    try {
        stored = dataset::values::toStorage(valueType(), 0, value, m_dataField);
    } catch (const dataset::DataSetError &e) {
        emit dataError(e.message());
        return;
    }
    m_editor->setStoredValue(stored);
    // Marking it modified makes commit write it, as if the user had typed it.
    m_modified = true;
    commit();
}

QString DBEditor::text() const
{
    return m_editor->text();
}

void DBEditor::setText(const QString &text)
{
    if (m_properties.kind == EditorKind::Lookup && m_properties.lookup) {
        const int index = m_properties.lookup->indexOfText(text);
        // Text not found in the list sets the value to null.
        setValue(index >= 0 ? m_properties.lookup->key(index) : QVariant());
        return;
    }
    setValue(text);
}

bool DBEditor::isChecked() const
{
    return m_editor->editValue().toBool();
}

void DBEditor::setChecked(bool on)
{
    setValue(on ? m_properties.checkedValue : m_properties.uncheckedValue);
}

void DBEditor::setReadOnly(bool on)
{
    m_readOnly = on;
    applyReadOnly();
}

void DBEditor::applyReadOnly()
{
    const dataset::TField *f = field();
    // Either the editor's own flag or a read-only field makes the inner editor read-only.
    m_editor->setReadOnly(m_readOnly || (f && f->readOnly()));
}

void DBEditor::setNormalLookWhenDisabled(bool on)
{
    m_normalLook = on;
    applyNormalLook();
}

void DBEditor::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange && m_normalLook)
        applyNormalLook();
}

void DBEditor::applyNormalLook()
{
    // A disabled editor that must look unchanged gets the active colours
    // for its disabled state.
    QPalette p = QApplication::palette(this);
    if (m_normalLook) {
        // Each colour role's disabled colour is copied from the active group; with the flag off
        // the application palette is set unchanged.
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
            const auto r = QPalette::ColorRole(role);
            p.setColor(QPalette::Disabled, r, p.color(QPalette::Active, r));
        }
    }
    setPalette(p);
}

} // namespace kt::widgets
