#pragma once

#include "platform/dataset/fieldtypes.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <memory>

namespace kt::dataset {
class TDataSource;
}

namespace kt::widgets {

class LookupList;

// What edits a value: the same kinds serve stand-alone editors, grid and tree
// columns and vertical-grid rows.
enum class EditorKind {
    Text,        // one line; also the default editor
    Memo,        // several lines
    CheckBox,    // checked / unchecked values, null shown unchecked
    Date,        // date only: no time shown or stored
    DateTime,    // date and time
    Currency,    // a number with a display format and decimals
    Lookup,      // shows the list field of a list source, writes its key
    ButtonEdit,  // text with buttons
    Picture,     // a JPEG or PNG image held in a blob
    ProgressBar, // a number 0..100 drawn as a bar (cells only)
};

// One button of an editor. The caption is carried, not shown, unless the
// glyph is Text: handlers read it to learn which component the editor is.
struct EditButton {
    enum class Glyph { Ellipsis, DropDown, Plus, Pencil, Text };
    QString caption;
    Glyph glyph = Glyph::Ellipsis;
    bool visible = true;
    bool enabled = true;
};

struct EditorProperties {
    EditorKind kind = EditorKind::Text;

    // Text kinds
    bool password = false;     // input shown as "*"
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool hiddenCursor = false; // no typing, but the buttons still work
    bool immediatePost = false; // a change is posted at once, not when the cursor moves

    // Buttons
    QList<EditButton> buttons;
    bool buttonsWhenActiveOnly = false; // shown only while the editor has the focus
    bool buttonsAlwaysShown = false;    // in grid cells: painted on every cell, clickable without editing

    // Numbers
    QString displayFormat; // a number picture such as ",0.00;-,0.00"; empty: decimals only
    int decimals = 2;

    // Check boxes
    QVariant checkedValue = 1;
    QVariant uncheckedValue = 0;
    QString checkCaption; // text beside a stand-alone check box

    // Lookups: the list and whether typing is allowed (edit-list style)
    std::shared_ptr<LookupList> lookup;
    bool editList = false;

    // Pictures
    bool stretchPicture = true;
    QByteArray pictureFormat = "JPG"; // what the editor writes: "JPG" or "PNG"

    // The properties of an editor kind, with the buttons that kind has of its
    // own (a drop-down for lookups, dates and currency, an ellipsis for
    // button edits).
    static EditorProperties of(EditorKind kind);
    void setLookup(dataset::TDataSource *listSource, const QString &keyField, const QString &listField,
                   bool editList = false);

    // The identity button: handlers find the component behind an editor by
    // this caption. Lookups and button edits carry it on their own first
    // button; every other editor gets an extra first button that is never shown.
    QString identity() const;
    void setIdentity(const QString &caption);

    // The two conversions of a bound value, each in one place:
    // stored field value -> the value the editor works on, and back.
    QVariant editValue(dataset::FieldType type, const QVariant &stored) const;
    QVariant fieldValue(dataset::FieldType type, const QVariant &edit) const;
    // What a cell or a read-only editor shows for a stored value.
    QString displayText(dataset::FieldType type, const QVariant &stored) const;
    bool isChecked(dataset::FieldType type, const QVariant &stored) const;
    // Text for a number in this editor's format.
    QString formatNumber(double value) const;

private:
    bool ownsFirstButton() const;
};

} // namespace kt::widgets
