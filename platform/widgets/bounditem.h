#pragma once

#include "platform/widgets/editorproperties.h"

#include <QObject>

namespace kt::widgets {

// What grid columns, tree columns and vertical-grid rows have in common: a
// caption, the field they show and the editor that shows it, whether they
// are shown and whether they can be edited.
class BoundItem : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString caption READ caption WRITE setCaption)
    Q_PROPERTY(QString dataField READ dataField WRITE setDataField)
    Q_PROPERTY(bool visible READ isVisible WRITE setVisible)
    Q_PROPERTY(bool editing READ editing WRITE setEditing)
    Q_PROPERTY(bool enabled READ editing WRITE setEditing)
    Q_PROPERTY(bool required READ required WRITE setRequired)
    Q_PROPERTY(bool hiddenCursor READ hiddenCursor WRITE setHiddenCursor)
    Q_PROPERTY(QString identity READ identity WRITE setIdentity)
    Q_PROPERTY(QString editFormat READ displayFormat WRITE setDisplayFormat)
    Q_PROPERTY(QString currencyFormat READ displayFormat WRITE setDisplayFormat)
    Q_PROPERTY(int tag READ tag WRITE setTag)
public:
    explicit BoundItem(QObject *parent = nullptr) : QObject(parent) {}

    QString caption() const { return m_caption; }
    void setCaption(const QString &caption);
    QString dataField() const { return m_dataField; }
    void setDataField(const QString &field);
    bool isVisible() const { return m_visible; }
    void setVisible(bool on);
    bool editing() const { return m_editing; }
    void setEditing(bool on);
    // Marks a value that must be given: the caption shows the required look.
    bool required() const { return m_required; }
    void setRequired(bool on);

    const EditorProperties &editor() const { return m_editor; }
    void setEditor(const EditorProperties &editor);
    // Typing off while the buttons still work.
    bool hiddenCursor() const { return m_editor.hiddenCursor; }
    void setHiddenCursor(bool on);
    QString identity() const { return m_editor.identity(); }
    void setIdentity(const QString &caption) { m_editor.setIdentity(caption); }
    QString displayFormat() const { return m_editor.displayFormat; }
    void setDisplayFormat(const QString &format);
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

signals:
    void layoutChanged(); // the field, visibility or a place in the view
    void lookChanged();   // the caption, the colours or the editor

private:
    QString m_caption;
    QString m_dataField;
    bool m_visible = true;
    bool m_editing = true;
    bool m_required = false;
    EditorProperties m_editor;
    int m_tag = 0;
};

} // namespace kt::widgets
