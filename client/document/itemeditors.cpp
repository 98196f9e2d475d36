/*
 * Turns an item kind's ItemSpec flags and a component row into the editor properties of a grid
 * column or form item. It also marks built items with Qt dynamic properties that handlers read
 * back. editorOf starts from the kind's defaults, applies per-kind settings, then each flag that
 * the spec carries and the row's style allows. markItem and the two readers share the property
 * names, so a handler can ask an item without knowing its spec.
 */
#include "client/document/itemeditors.h"
#include "client/document/buildcontext.h"
#include "client/model/datatypes.h"
#include "client/foundation/textutils.h"

namespace kt::document::builder {

using widgets::EditButton;
using widgets::EditorKind;
using widgets::EditorProperties;

namespace {

// These names must match between markItem and passesButtonClicks/passesTyping.
const char *const kButtonClickProperty = "kt_passes_button_clicks";
const char *const kTypingProperty = "kt_passes_typing";

// Buttons 1 and 2 of a search: the component that creates a new record and
// the one that modifies the picked one. A button whose component is not set
// stays hidden but keeps its place, so that the indexes stay 1 and 2.
void addNewAndModifyButtons(EditorProperties &p, const ComponentRow &row)
{
    // A button's text holds its component number. For example, search_new 12 with modify 0 gives a
    // visible Plus button "12" and a hidden Pencil button with empty text.
    const int newNumber = row.integer("search_new_component_number");
    const int modifyNumber = row.integer("modify_dd_component_number");
    p.buttons.append(EditButton{newNumber > 0 ? QString::number(newNumber) : QString(), EditButton::Glyph::Plus, newNumber > 0});
    p.buttons.append(EditButton{modifyNumber > 0 ? QString::number(modifyNumber) : QString(), EditButton::Glyph::Pencil,
                                modifyNumber > 0});
}

void applyKindSettings(EditorProperties &p, const BuildContext &ctx, bool editList)
{
    const ComponentRow &row = ctx.row;
    switch (p.kind) {
    case EditorKind::CheckBox:
        // A check box stores 1 when checked and 0 when not, and posts right away.
        p.checkedValue = 1;
        p.uncheckedValue = 0;
        p.immediatePost = true;
        break;
    case EditorKind::Currency: {
        // A blank Edit_Format gives DisplayFormat(2) with 2 decimals; otherwise the format,
        // untrimmed, is used, and its decimals are derived from it.
        const QString format = row.text("Edit_Format").trimmed();
        p.displayFormat = format.isEmpty() ? foundation::DisplayFormat(2) : row.text("Edit_Format");
        p.decimals = format.isEmpty() ? 2 : foundation::DecimalsOfFormat(row.text("Edit_Format"));
        break;
    }
    case EditorKind::Lookup:
        // The lookup lists the window's table of lookup_table_number, keyed by key_field_name and
        // showing value_field_name.
        p.setLookup(ctx.source(row.integer("lookup_table_number")), row.text("key_field_name"), row.text("value_field_name"),
                    editList);
        break;
    case EditorKind::Picture:
        // The PNG style selects PNG; any other row stores JPG.
        p.pictureFormat = row.style("PNG") ? QByteArray("PNG") : QByteArray("JPG");
        break;
    default:
        break;
    }
}

} // namespace

// The first spec with this type; nullptr when there is none.
const ItemSpec *findSpec(std::span<const ItemSpec> specs, int type)
{
    for (const ItemSpec &s : specs)
        if (s.type == type)
            return &s;
    return nullptr;
}

EditorProperties editorOf(const ItemSpec &itemKind, const BuildContext &ctx)
{
    const ComponentRow &row = ctx.row;
    EditorProperties p = EditorProperties::of(itemKind.kind);
    applyKindSettings(p, ctx, itemKind.has(EditList));
    if (itemKind.has(RightWhenNumber) && row.integer("data_type_number") == model::DataType::Number)
        p.alignment = Qt::AlignRight | Qt::AlignVCenter;
    if (itemKind.has(PasswordStyle) && row.style("password"))
        p.password = true;
    if (itemKind.has(CanNotEditStyle) && row.style("CanNotEdit"))
        p.hiddenCursor = true;
    if (itemKind.has(ImmediatePost))
        p.immediatePost = true;
    if (itemKind.has(ButtonsAlwaysShown))
        p.buttonsAlwaysShown = true;
    if (itemKind.has(HideButtonStyle) && row.style("hidebutton"))
        p.buttonsWhenActiveOnly = true;
    // Handlers find the component behind an editor by this caption.
    p.setIdentity(QString::number(ctx.number));
    if (itemKind.has(NewModifyButtons))
        addNewAndModifyButtons(p, row);
    return p;
}

QString boundFieldOf(const ItemSpec &itemKind, const ComponentRow &row)
{
    return itemKind.has(BindEditButtonField) ? row.text("editbutton_field_name") : row.field();
}

bool searchesOnChange(const ItemSpec &itemKind, const ComponentRow &row)
{
    // SearchChange always searches on typing; SearchChangeIfSearching does so only for rows that
    // search.
    return itemKind.has(SearchChange) || (itemKind.has(SearchChangeIfSearching) && row.searches());
}

void markItem(QObject *item, const ItemSpec &itemKind, const ComponentRow &row)
{
    item->setProperty(kButtonClickProperty, itemKind.has(ButtonClick));
    item->setProperty(kTypingProperty, searchesOnChange(itemKind, row));
    // The tag carries the component number for TagNumber kinds and for searching rows of
    // SearchChangeIfSearching kinds.
    if (itemKind.has(TagNumber) || (itemKind.has(SearchChangeIfSearching) && row.searches()))
        item->setProperty("tag", row.number());
}

// A null item or one never marked gives false, since a missing property converts to false.
bool passesButtonClicks(const QObject *item)
{
    return item && item->property(kButtonClickProperty).toBool();
}

bool passesTyping(const QObject *item)
{
    return item && item->property(kTypingProperty).toBool();
}

} // namespace kt::document::builder
