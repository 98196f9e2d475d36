#pragma once

#include "platform/widgets/editorproperties.h"

#include <QKeyEvent>
#include <QWidget>



namespace kt::widgets {

// The editing part shared by stand-alone editors and in-place cell editors:
// one widget per editor kind that shows a field value and lets the user
// change it. It knows nothing of datasets; the two conversions of
// EditorProperties connect it to a field.
class ValueEditor : public QWidget {
    Q_OBJECT
public:
    ValueEditor(const EditorProperties &properties, dataset::FieldType type, QWidget *parent);

    const EditorProperties &properties() const { return m_properties; }
    dataset::FieldType fieldType() const { return m_type; }

    // A stored field value in; the value to write into the field out.
    void setStoredValue(const QVariant &stored);
    QVariant fieldValue() const { return m_properties.fieldValue(m_type, editValue()); }

    virtual QVariant editValue() const = 0;
    virtual void setEditValue(const QVariant &value) = 0; // never reported as a user change
    virtual QString text() const = 0;                     // what the editor shows
    virtual void setReadOnly(bool on) = 0;
    bool isReadOnly() const { return m_readOnly; }
    // True when every user change is complete at once (a click, a pick from
    // a list); text kinds finish when the user leaves or presses Enter.
    virtual bool finishesOnChange() const { return false; }
    // An editor inside a grid cell hands Tab to its view (the next cell)
    // instead of moving the focus out of the grid.
    void setTakesTab(bool on) { m_takesTab = on; }

signals:
    void valueEdited();                 // the user changed the value
    void editingFinished();             // the user left the editor or pressed Enter
    void finishRequested(bool accept);  // Enter (accept) or Escape (revert)
    void buttonClicked(int index);      // index into properties().buttons
    // Every key pressed in the editor, before the editor acts on it; a
    // listener that accepts the key takes it (the editor then ignores it).
    void keyPressed(QKeyEvent *key);
    void tabRequested(bool backwards);  // Tab in a cell editor (see setTakesTab)

protected:
    // Reports Enter and Escape pressed in the inner widget, which would
    // otherwise never reach a cell delegate watching this widget.
    void watchKeys(QWidget *inner);
    bool eventFilter(QObject *watched, QEvent *event) override;
    void reportEdit();

    bool m_readOnly = false;
    bool m_takesTab = false;

private:
    EditorProperties m_properties;
    dataset::FieldType m_type;
    bool m_loading = false;
};

// The editor for a kind.
ValueEditor *createValueEditor(const EditorProperties &properties, dataset::FieldType type, QWidget *parent);

// The text a button shows for its glyph.
QString buttonGlyphText(const EditButton &button);

} // namespace kt::widgets
