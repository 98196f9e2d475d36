#pragma once

#include "platform/dataset/datasource.h"
#include "platform/widgets/valueeditor.h"

class QKeyEvent;

namespace kt::widgets {

// A stand-alone editor bound to one field of a data source: text, memo,
// check box, date, date-time, currency, lookup combo, button edit or picture.
// It follows the cursor and writes the user's changes into the field (text
// kinds when the user leaves or presses Enter, the others at once), posting
// at once when immediatePost is on. Without a data source it simply holds
// its value.
class DBEditor : public QWidget, private dataset::DataLink {
    Q_OBJECT
    Q_PROPERTY(QString dataField READ dataField WRITE setDataField)
    Q_PROPERTY(bool readOnly READ isReadOnly WRITE setReadOnly)
    Q_PROPERTY(QString text READ text WRITE setText)
    Q_PROPERTY(bool checked READ isChecked WRITE setChecked)
    Q_PROPERTY(bool immediatePost READ immediatePost WRITE setImmediatePost)
    Q_PROPERTY(bool enterMovesFocus READ enterMovesFocus WRITE setEnterMovesFocus)
    Q_PROPERTY(QString identity READ identity WRITE setIdentity)
    Q_PROPERTY(QString editFormat READ displayFormat WRITE setDisplayFormat)
    Q_PROPERTY(QString currencyFormat READ displayFormat WRITE setDisplayFormat)
    Q_PROPERTY(bool normalLookWhenDisabled READ normalLookWhenDisabled WRITE setNormalLookWhenDisabled)

public:
    explicit DBEditor(const EditorProperties &properties, QWidget *parent = nullptr);
    ~DBEditor() override;

    void setDataSource(dataset::TDataSource *source);
    dataset::TDataSource *dataSource() const { return DataLink::dataSource(); }
    QString dataField() const { return m_dataField; }
    void setDataField(const QString &name);
    dataset::TField *field() const; // nullptr when unbound or the field is absent

    const EditorProperties &properties() const { return m_properties; }
    void setProperties(const EditorProperties &properties); // rebuilds the inner editor
    ValueEditor *editor() const { return m_editor; }

    // The value in the field's public form; setting it acts like the user's edit.
    QVariant value() const;
    void setValue(const QVariant &value);
    QString text() const;
    void setText(const QString &text); // for lookups: the list text to pick
    bool isChecked() const;
    void setChecked(bool on);

    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool on);
    bool immediatePost() const { return m_immediatePost; }
    void setImmediatePost(bool on) { m_immediatePost = on; }
    // Writes what was typed into the field now (nothing when nothing was typed).
    void commit();
    bool enterMovesFocus() const { return m_enterMovesFocus; }
    void setEnterMovesFocus(bool on) { m_enterMovesFocus = on; }
    QString identity() const { return m_properties.identity(); }
    void setIdentity(const QString &caption);
    QString displayFormat() const { return m_properties.displayFormat; }
    void setDisplayFormat(const QString &format);
    bool normalLookWhenDisabled() const { return m_normalLook; }
    void setNormalLookWhenDisabled(bool on);

signals:
    void editValueChanged();          // a change of the user's is in the field
    void textEdited();                // the user typed or picked something, before it reaches the field
    void buttonClicked(int index);    // index into properties().buttons; 0 is the identity button
    void keyPressed(QKeyEvent *event); // before the editor sees it; accept() it to swallow the key
    void dataError(const QString &message);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void activeChanged() override { refresh(); }
    void dataSetChanged() override { refresh(); }
    void dataSetScrolled() override { refresh(); }
    void layoutChanged() override { refresh(); }
    void recordChanged(dataset::TField *field) override;

    void buildEditor();
    void refresh();
    void applyReadOnly();
    void applyNormalLook();
    dataset::FieldType valueType() const;

    EditorProperties m_properties;
    ValueEditor *m_editor = nullptr;
    QString m_dataField;
    bool m_readOnly = false;
    bool m_immediatePost = false;
    bool m_enterMovesFocus = false;
    bool m_normalLook = false;
    bool m_modified = false; // the user changed the editor since it was loaded
    bool m_writing = false;
    bool m_destroying = false;
};

} // namespace kt::widgets
