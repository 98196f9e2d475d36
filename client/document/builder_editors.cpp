// Stand-alone data editors with their caption boxes (17, 55, 56, 57, 59, 60,
// 64, 65, 72) and the editors hosted in a panel of their own: memo (8),
// picture (9) and unbound memo (18).

#include "client/document/buildcontext.h"
#include "client/document/builderregistry.h"
#include "client/document/documentstyles.h"
#include "client/document/itemeditors.h"
#include "platform/widgets/captionbox.h"
#include "platform/widgets/dbeditor.h"
#include "platform/widgets/panel.h"

namespace kt::document::builder {

using widgets::EditorKind;

namespace {

// Stand-alone editors looked up by component type: each entry gives the editor kind and the flags
// that decide, in wireEditor, whether button clicks and key presses reach the window. addEditors
// registers every type here with buildEditor, so findSpec in buildEditor always finds an entry.
const ItemSpec kEditors[] = {
    {ComponentType::TextEdit, EditorKind::Text, KeyPress},
    {ComponentType::ChangeTriggerEdit, EditorKind::Text, KeyPress},
    {ComponentType::CheckBox, EditorKind::CheckBox, 0},
    {ComponentType::UnboundCheckBox, EditorKind::CheckBox, 0},
    {ComponentType::DateEdit, EditorKind::Date, KeyPress},
    {ComponentType::DateTimeEdit, EditorKind::DateTime, KeyPress},
    {ComponentType::LookupCombo, EditorKind::Lookup, KeyPress | HideButtonStyle},
    {ComponentType::ButtonEdit, EditorKind::ButtonEdit, ButtonClick | KeyPress | HideButtonStyle},
    {ComponentType::SearchButtonEdit, EditorKind::ButtonEdit, BindEditButtonField | ButtonClick | SearchChange | TagNumber | HideButtonStyle},
};

// Types built inside a host panel by buildHostedEditor. The unbound memo shares the memo kind;
// only isUnbound keeps it from being bound to a table.
const ItemSpec kHosted[] = {
    {ComponentType::Memo, EditorKind::Memo, 0},
    {ComponentType::Picture, EditorKind::Picture, 0},
    {ComponentType::UnboundMemo, EditorKind::Memo, 0},
};

// These two types are left without a data source and data field in makeEditor.
bool isUnbound(int type)
{
    return type == ComponentType::UnboundCheckBox || type == ComponentType::UnboundMemo;
}

// Every editor reports value changes; the other signals are connected by flag. Each handler first
// announces the event, then calls the window's handler with this component's number. The editor is
// the context object, so the connections end with it, while the window is captured by reference
// and must outlive the editor.
void wireEditor(BuildContext &ctx, widgets::DBEditor *editor, const ItemSpec &itemKind)
{
    TKTOrder &w = ctx.window;
    const int number = ctx.number;
    QObject::connect(editor, &widgets::DBEditor::editValueChanged, editor, [&w, number] {
        announceEvent(w, "ComEvents_RowEditValueChanged", number);
        w.ComEvents_RowEditValueChanged(number);
    });
    if (itemKind.has(ButtonClick))
        QObject::connect(editor, &widgets::DBEditor::buttonClicked, editor, [&w, number](int button) {
            announceEvent(w, "ComEvents_EditButtonClick", number);
            w.ComEvents_EditButtonClick(number, button);
        });
    if (itemKind.has(KeyPress))
        QObject::connect(editor, &widgets::DBEditor::keyPressed, editor, [&w, number](QKeyEvent *key) {
            announceEvent(w, "ComEvents_KeyPress", number);
            w.ComEvents_KeyPress(number, key);
        });
    // Search editors get a second keyPressed handler; when KeyPress is also set,
    // ComEvents_KeyPress runs first because it was connected first, and the key is then accepted
    // only when searchEditorKeyDown returns true.
    if (searchesOnChange(itemKind, ctx.row)) {
        QObject::connect(editor, &widgets::DBEditor::textEdited, editor, [&w, number] {
            announceEvent(w, "searchEditPropertiesChange", number);
            w.searchEditPropertiesChange(number);
        });
        QObject::connect(editor, &widgets::DBEditor::keyPressed, editor, [&w, number](QKeyEvent *key) {
            if (w.searchEditorKeyDown(number, key))
                key->accept();
        });
    }
}

widgets::DBEditor *makeEditor(BuildContext &ctx, const ItemSpec &itemKind, QWidget *parent)
{
    // Properties are adjusted before the widget is built because the constructor takes them: check
    // boxes show the row caption as their own text, and pictures stretch unless the row has the
    // notstretch style.
    widgets::EditorProperties properties = editorOf(itemKind, ctx);
    if (itemKind.kind == EditorKind::CheckBox)
        properties.checkCaption = ctx.row.caption();
    if (itemKind.type == ComponentType::Picture)
        properties.stretchPicture = !ctx.row.style("notstretch");
    auto *editor = new widgets::DBEditor(properties, parent);
    if (!isUnbound(itemKind.type)) {
        editor->setDataSource(ctx.source(ctx.row.table()));
        editor->setDataField(boundFieldOf(itemKind, ctx.row));
    }
    markItem(editor, itemKind, ctx.row);
    wireEditor(ctx, editor, itemKind);
    return editor;
}

// The caption box of a stand-alone editor: caption_width + 3 wide at the
// editor's design left; the editor takes what is left of its width.
void addCaptionBox(BuildContext &ctx, widgets::DBEditor *editor)
{
    // A caption_width of zero or less means no box, and the editor's geometry is left alone.
    // Example: left 10, caption_width 80, component_width 300 gives a box at x 10 that is 83 wide,
    // and an editor 220 wide at x 90, so the box runs 3 pixels under the editor.
    const int captionWidth = ctx.row.integer("caption_width");
    if (captionWidth <= 0)
        return;
    auto *box = new widgets::CaptionBox(ctx.row.caption(), editor->parentWidget());
    box->setObjectName(ctx.row.name() + QStringLiteral("_label"));
    box->setColor(documentStyles().view.caption);
    const int left = std::max(0, ctx.row.integer("component_left"));
    const int height = ctx.row.integer("component_height");
    box->setGeometry(left, editor->y(), captionWidth + 3, height > 0 ? height : editor->height());
    if (const int width = ctx.row.integer("component_width"); width > 0)
        editor->resize(width - captionWidth, editor->height());
    editor->move(left + captionWidth, editor->y());
    box->follow(editor);
}

void buildEditor(BuildContext &ctx)
{
    const ItemSpec &itemKind = *findSpec(kEditors, ctx.type);
    widgets::DBEditor *editor = makeEditor(ctx, itemKind, nullptr);
    ctx.placeOnParent(editor);
    ctx.applyGeometry(editor, TopRule::XpAware);
    ctx.applyAlign(editor);
    // A disabled row makes the editor read-only; only the plain text edit also drops out of the
    // focus order.
    if (ctx.row.unable()) {
        editor->setReadOnly(true);
        if (itemKind.type == ComponentType::TextEdit)
            editor->setFocusPolicy(Qt::NoFocus);
    }
    if (itemKind.kind == EditorKind::CheckBox && ctx.row.style("gridtoolbar"))
        widgets::setBackgroundColor(editor, documentStyles().view.group);
    // The lookup combo hides on a positive f_invisible; every other editor follows the row's
    // hidden flag.
    if (itemKind.type == ComponentType::LookupCombo ? ctx.row.integer("f_invisible") > 0 : ctx.row.hidden())
        editor->hide();
    // Runs after geometry and alignment, since it reads the editor's y and height and shifts the
    // editor right by caption_width.
    addCaptionBox(ctx, editor);
    if (itemKind.type == ComponentType::ChangeTriggerEdit) {
        // A change trigger: never seen or typed into; its formula runs when
        // the rows of its table change (scroll_EditChanged).
        editor->setEnabled(false);
        editor->resize(editor->width(), 1);
        editor->setFocusPolicy(Qt::NoFocus);
        editor->hide();
        dataset::TClientDataSet &triggers = ctx.window.model().cds_edit_scroll;
        // The trigger table is set up once per window model, on the first change trigger; later
        // triggers only add rows to it.
        if (!triggers.active()) {
            triggers.fieldDefs() = {{QStringLiteral("table_number"), dataset::FieldType::Integer},
                                    {QStringLiteral("component_number"), dataset::FieldType::Integer}};
            triggers.createDataSet();
        }
        // One row per trigger pairs its table number with its component number; the change log is
        // merged right after the post.
        triggers.append();
        triggers.fieldByName(QStringLiteral("table_number"))->setValue(ctx.row.table());
        triggers.fieldByName(QStringLiteral("component_number"))->setValue(ctx.number);
        triggers.post();
        triggers.mergeChangeLog();
    }
    ctx.record(editor, editor);
}

// A memo or picture in a host panel named component_name + "_panel", with
// its caption in a box at the panel's left.
void buildHostedEditor(BuildContext &ctx)
{
    const ItemSpec &itemKind = *findSpec(kHosted, ctx.type);
    // The panel takes the design geometry, alignment and hidden state; the editor placed inside it
    // fills the space.
    auto *host = new widgets::Panel;
    ctx.placeOnParent(host);
    host->setObjectName(ctx.row.name() + QStringLiteral("_panel"));
    host->setCaption(QStringLiteral(" "));
    host->setBevel(false);
    ctx.applyGeometry(host, TopRule::XpAware);
    ctx.applyAlign(host);
    ctx.applyHidden(host);
    // The caption box is added before the editor and docked left, caption_width + 3 wide (80 gives
    // 83); the editor, docked as client, then takes the rest of the panel.
    if (const int captionWidth = ctx.row.integer("caption_width"); captionWidth > 0) {
        auto *label = new widgets::CaptionBox(ctx.row.caption(), host);
        label->setObjectName(ctx.row.name() + QStringLiteral("_label"));
        label->setColor(documentStyles().view.caption);
        label->resize(captionWidth + 3, label->height());
        host->addControl(label, widgets::Align::Left);
    }
    widgets::DBEditor *editor = makeEditor(ctx, itemKind, host);
    // An unbound memo starts with empty text, as it has no field to fill it.
    if (itemKind.type == ComponentType::UnboundMemo)
        editor->setText(QString());
    host->addControl(editor, widgets::Align::Client);
    // Read from f_unable here rather than row.unable(), and the editor is disabled rather than
    // made read-only.
    if (ctx.row.integer("f_unable") >= 1) {
        // Disabled, yet looking as an enabled one does.
        editor->setNormalLookWhenDisabled(true);
        editor->setEnabled(false);
    }
    ctx.record(editor, editor);
}

} // namespace

void addEditors(FactoryTable &table)
{
    // QHash::insert replaces any earlier factory stored for the same type number.
    for (const ItemSpec &s : kEditors)
        table.insert(s.type, buildEditor);
    for (const ItemSpec &s : kHosted)
        table.insert(s.type, buildHostedEditor);
}

} // namespace kt::document::builder
