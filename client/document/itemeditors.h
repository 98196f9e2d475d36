#pragma once

// The editors of bound items. Grid columns, tree columns, vertical-grid rows
// and stand-alone editors are described by one table per family: the editor
// kind of each component type and its traits. The editor settings of a
// kind (check-box values, currency formats, lookup lists, search buttons,
// the identity button) are made here once for all of them.

#include "platform/widgets/editorproperties.h"

#include <span>

class QObject;

namespace kt::model {
class ComponentRow;
}

namespace kt::document::builder {

using model::ComponentRow;

class BuildContext;

enum ItemTrait : unsigned {
    BindEditButtonField = 1u << 0, // bound to editbutton_field_name (a search shows the display column)
    ButtonClick = 1u << 1,         // its buttons run the window's edit-button handler
    SearchChange = 1u << 2,        // typing runs the window's search trigger
    SearchChangeIfSearching = 1u << 3, // the same, only for a component that searches
    TagNumber = 1u << 4,           // carries its component number as tag
    CanNotEditStyle = 1u << 5,     // "CanNotEdit": no typing, the buttons still work
    PasswordStyle = 1u << 6,       // "password": input shown as "*"
    RightWhenNumber = 1u << 7,     // right-aligned when data_type_number is 4
    ImmediatePost = 1u << 8,       // a change is posted at once
    ButtonsAlwaysShown = 1u << 9,  // buttons painted on every cell
    NeverEditable = 1u << 10,
    UnableHidesCursor = 1u << 11,  // f_unable keeps it editable with a hidden cursor
    NewModifyButtons = 1u << 12,   // buttons 1 and 2: the "new" and "modify" components
    EditList = 1u << 13,           // lookup in edit-list style (typing allowed)
    HideButtonStyle = 1u << 14,    // "hidebutton": buttons only while active
    KeyPress = 1u << 15,           // stand-alone editors: key presses go to the window
};

struct ItemSpec {
    int type;
    widgets::EditorKind kind;
    unsigned traits;
    bool has(ItemTrait t) const { return (traits & t) != 0; }
};

const ItemSpec *findSpec(std::span<const ItemSpec> specs, int type);

// The editor of an item of this row: the kind's settings, the row's formats,
// lookup list and style keywords, and the identity button carrying the
// component number.
widgets::EditorProperties editorOf(const ItemSpec &itemKind, const BuildContext &ctx);
// The column the item shows.
QString boundFieldOf(const ItemSpec &itemKind, const ComponentRow &row);
// Whether typing into the item runs the search trigger.
bool searchesOnChange(const ItemSpec &itemKind, const ComponentRow &row);

// Marks a built item with what its container passes on to the window
// (button clicks, typing), read back by the container's event wiring.
void markItem(QObject *item, const ItemSpec &itemKind, const ComponentRow &row);
bool passesButtonClicks(const QObject *item);
bool passesTyping(const QObject *item);

} // namespace kt::document::builder
