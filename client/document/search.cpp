// Searching from the window: the text typed into a search editor goes to the
// document model, which queries and ranks; the window shows the matches or
// the no-result panel under the editor, takes the keys that belong to the
// pop-up, and after a pick, an escape or an emptied editor puts the user
// back where they were typing.

#include "client/document/ktorder.h"
#include "client/document/searchpopup.h"
#include "client/model/datatypes.h"
#include "client/sessiondata/ktdm.h"
#include "client/sessiondata/maindata.h"
#include "platform/widgets/panel.h"
#include "platform/widgets/dbeditor.h"
#include "platform/widgets/grid.h"
#include "platform/widgets/verticalgrid.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeView>

namespace kt::document {

using dataset::TClientDataSet;

namespace {

// The columns a role may not see in a search pop-up.
bool hiddenByRole(const QString &field)
{
    // Without the main data sets, no column is hidden.
    if (!sessiondata::MainDataSets)
        return false;
    // Each rule pairs a column name with a role flag; a flag value above 0 hides that column.
    static const std::pair<const char *, const char *> rules[] = {{"vendor_id", "f_hide_vendor_id"},
                                                                  {"vendor_name", "f_hide_vendor_name"},
                                                                  {"customer_id", "f_hide_customer_id"},
                                                                  {"customer_name", "f_hide_customer_name"}};
    for (const auto &[column, flag] : rules)
        if (field.compare(QLatin1String(column), Qt::CaseInsensitive) == 0)
            return sessiondata::MainDataSets->roleFlag(QLatin1String(flag)) > 0;
    return false;
}

bool isLookupType(int type)
{
    using namespace model::ComponentType;
    return type == LookupRow || type == TreeLookupColumn || type == GridLookupColumn || type == LookupCombo;
}

} // namespace

SearchPopup &TKTOrder::searchPopup()
{
    if (!m_search) {
        m_search = std::make_unique<SearchPopup>(main_panel);
        connect(m_search->closeButton(), &QToolButton::clicked, this, [this] { searchEsc(); });
        connect(m_search->noResultCloseButton(), &QToolButton::clicked, this, [this] { searchEsc(); });
        connect(m_search->newButton(), &QPushButton::clicked, this, [this] { searchNewButtonClick(); });
    }
    return *m_search;
}

bool TKTOrder::searchResultsOpen() const
{
    return m_search && m_search->shown();
}

// The pop-up's columns, from the search definition the model read.
void TKTOrder::buildSearchColumns()
{
    std::vector<SearchPopupColumn> columns;
    TClientDataSet &fields = m_model.cds_search_field;
    for (fields.first(); !fields.eof(); fields.next()) {
        // Only fields whose f_search_view is 1 become columns.
        if (intField(fields, "f_search_view") != 1)
            continue;
        const int type = intField(fields, "component_type_number");
        QString field = textField(fields, "field_name").trimmed();
        // Lookup editors show their value field and search editors their edit-button field,
        // instead of the plain field name.
        if (isLookupType(type))
            field = textField(fields, "value_field_name").trimmed();
        else if (ComponentType::isSearchEditor(type))
            field = textField(fields, "editbutton_field_name").trimmed();
        if (field.isEmpty() || hiddenByRole(field))
            continue;
        SearchPopupColumn c;
        // The column's name is built from the component number; for example, component 42 gives
        // "c42".
        c.name = QStringLiteral("c") + QString::number(intField(fields, "component_number"));
        c.field = field;
        c.caption = textField(fields, "caption_name");
        c.width = intField(fields, "component_width");
        // Fields of logical data type are shown as check boxes.
        c.checkBox = intField(fields, "data_type_number") == model::DataType::Logical;
        columns.push_back(c);
    }
    SearchPopup &popup = searchPopup();
    // setColumns rebuilds the grid and deletes the old one, so the event filter and double-click
    // connection below must be set up again after every rebuild.
    popup.setColumns(columns);
    // Keys and double clicks of the match grid.
    popup.grid()->view()->installEventFilter(this);
    connect(popup.grid(), &widgets::BandedView::cellDoubleClicked, this, [this] { searchSelect(); });
}

// ------------------------------------------------------------ where the editor is

QObject *TKTOrder::itemOf(int component_number) const
{
    // The component number is used directly as an index into aCom. Numbers of 0 or less and
    // numbers past the end give null.
    return component_number > 0 && component_number < int(aCom.size()) ? aCom[size_t(component_number)].com : nullptr;
}

// Gives -1 when the component is not a column of a banded view.
int TKTOrder::focusedRowOf(int component_number) const
{
    auto *column = qobject_cast<widgets::ViewColumn *>(itemOf(component_number));
    auto *view = column ? qobject_cast<widgets::BandedView *>(column->parent()) : nullptr;
    return view ? view->focusedDataRow() : -1;
}

// The text comes from a plain editor, from a grid's in-place editor, or from a vertical grid's
// editor; anything else gives an empty string.
QString TKTOrder::editorTextOf(int component_number) const
{
    QObject *item = itemOf(component_number);
    if (auto *editor = qobject_cast<widgets::DBEditor *>(item))
        return editor->text();
    if (auto *column = qobject_cast<widgets::ViewColumn *>(item))
        if (auto *view = qobject_cast<widgets::BandedView *>(column->parent()))
            return view->editorText();
    if (auto *row = qobject_cast<widgets::VerticalGridRow *>(item))
        if (auto *grid = qobject_cast<widgets::VerticalGrid *>(row->parent()))
            return grid->editorText();
    return {};
}

// Gives the editing cell or editor in main_panel's coordinates, where the pop-up lives, or an
// invalid rect when the component is unknown or has no valid cell.
QRect TKTOrder::editorRectOf(int component_number) const
{
    QObject *item = itemOf(component_number);
    QWidget *owner = nullptr;
    QRect r;
    if (auto *editor = qobject_cast<widgets::DBEditor *>(item)) {
        owner = editor;
        r = editor->rect();
    } else if (auto *column = qobject_cast<widgets::ViewColumn *>(item)) {
        auto *view = qobject_cast<widgets::BandedView *>(column->parent());
        owner = view;
        r = view ? view->cellRect(view->focusedDataRow(), column) : QRect();
    } else if (auto *row = qobject_cast<widgets::VerticalGridRow *>(item)) {
        auto *grid = qobject_cast<widgets::VerticalGrid *>(row->parent());
        owner = grid;
        r = grid ? grid->rowRect(row) : QRect();
    }
    if (!owner || !r.isValid())
        return {};
    // mapTo needs main_panel to be an ancestor of the owner widget.
    return QRect(owner->mapTo(main_panel, r.topLeft()), r.size());
}

// ------------------------------------------------------------ typing

void TKTOrder::searchEditPropertiesChange(int component_number)
{
    // Only changes made while this gate is open start a search; the editvaluechanged operation
    // opens it for formulas.
    if (!m_model.bOrderEditValueChanged)
        return;
    const bool shown = searchResultsOpen();
    const model::SearchComponent c = m_model.searchComponent(component_number);
    // The columns are rebuilt only when the search type or the searched component differs from the
    // last search's. This is checked before the new search runs.
    const bool newDefinition = m_searchColumnsFor != c.searchType || m_model.search.component != component_number;
    const model::SearchOutcome outcome =
        m_model.searchChanged(c, editorTextOf(component_number), focusedRowOf(component_number), shown);
    switch (outcome) {
    case model::SearchOutcome::Ignored:
        return;
    case model::SearchOutcome::Emptied:
    case model::SearchOutcome::KeptAsNew:
        if (m_search)
            m_search->hide();
        return;
    case model::SearchOutcome::Found: {
        if (newDefinition || !m_search) {
            buildSearchColumns();
            m_searchColumnsFor = c.searchType;
        }
        const QRect editor = editorRectOf(component_number);
        // When the editor's rect is unknown, a 200 by 24 rectangle at the panel's top-left stands
        // in as the place to show the pop-up under.
        searchPopup().showResults(m_model.cds_search, editor.isValid() ? editor : QRect(0, 0, 200, 24));
        return;
    }
    case model::SearchOutcome::NotFound:
        showNoResult(c);
        return;
    }
}

void TKTOrder::showNoResult(const model::SearchComponent &c)
{
    SearchPopup &popup = searchPopup();
    popup.hide();
    // A read-only button edit shows nothing.
    if (c.type == ComponentType::ButtonRow || c.type == ComponentType::GridButtonColumn)
        return;
    const QRect editor = editorRectOf(c.number);
    const QRect place = editor.isValid() ? editor : QRect(0, 0, 200, 24);
    // Without a new component, only the message is shown, with no button.
    if (c.newComponent <= 0) {
        popup.showNoResult(place, QStringLiteral("没有符合的搜索结果，请重新输入搜索条件"), QString(), 0);
        return;
    }
    QString caption = QStringLiteral("新建");
    int width = 75;
    TClientDataSet rows;
    // Cloned cursors let the locates below run without moving the model's or the session's
    // cursors.
    rows.cloneCursor(m_model.cds_component, true);
    if (rows.locate(QStringLiteral("component_number"), c.newComponent)) {
        const int type = intField(rows, "link_order_type_number");
        // When the new component's order type is found, its name is added to the caption and the
        // button widens from 75 to 150.
        if (type > 0 && sessiondata::KTDM) {
            TClientDataSet types;
            types.cloneCursor(sessiondata::KTDM->kt_order_type, true);
            if (types.locate(QStringLiteral("order_type_number"), type)) {
                caption += textField(types, "order_type_name");
                width = 150;
            }
        }
    }
    popup.showNoResult(place, QStringLiteral("没有符合的搜索结果"), caption, width);
}

// ------------------------------------------------------------ pick, escape, empty

void TKTOrder::searchSelect()
{
    if (m_search)
        m_search->hide();
    fChild_form = nullptr;
    // The searched component is located before the model applies the pick.
    m_model.locateComponent(m_model.search.component);
    m_model.searchSelect();
}

void TKTOrder::searchEsc()
{
    if (m_search)
        m_search->hide();
    m_model.searchEsc();
}

void TKTOrder::searchNewButtonClick()
{
    // The component is taken before searchEsc runs, so the new action follows the component that
    // was searched.
    const int component = m_model.search.component;
    searchEsc();
    const model::SearchComponent c = m_model.searchComponent(component);
    if (c.newComponent > 0)
        variable_action(c.newComponent);
}

void TKTOrder::searchBackToEdit(int component_number)
{
    // Gives focus back to the editor and reopens editing there, for vertical grid rows, banded
    // view columns and plain editors.
    QObject *item = itemOf(component_number);
    if (auto *row = qobject_cast<widgets::VerticalGridRow *>(item)) {
        if (auto *grid = qobject_cast<widgets::VerticalGrid *>(row->parent())) {
            grid->focusRow(row);
            grid->editFocusedRow();
        }
    } else if (auto *column = qobject_cast<widgets::ViewColumn *>(item)) {
        if (auto *view = qobject_cast<widgets::BandedView *>(column->parent())) {
            view->focusCell(view->focusedDataRow(), column);
            view->editFocusedCell();
        }
    } else if (auto *editor = qobject_cast<widgets::DBEditor *>(item)) {
        editor->setFocus();
        // Puts the cursor at the end of the text without selecting it.
        if (auto *line = editor->findChild<QLineEdit *>())
            line->end(false);
    }
}

// ------------------------------------------------------------ keys

bool TKTOrder::searchEditorKeyDown(int component_number, QKeyEvent *key)
{
    // Keys are taken only while this editor's pop-up is shown; otherwise the editor handles them
    // as usual.
    if (!m_search || m_model.search.component != component_number || !m_search->shown())
        return false;
    switch (key->key()) {
    case Qt::Key_Up:
        // Up is swallowed so it does not move the editor's row while the pop-up is open.
        return true;
    case Qt::Key_Down:
        if (m_search->resultsShown()) {
            widgets::Grid *grid = m_search->grid();
            grid->view()->setFocus();
            // Down moves focus into the matches, on the first row and the first visible column.
            grid->focusCell(0, grid->visibleColumns().value(0));
        }
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // With the no-result panel shown, Enter only moves focus to the new button when that
        // button is visible, and it never picks a row.
        if (m_search->noResultShown()) {
            if (m_search->newButton()->isVisible())
                m_search->newButton()->setFocus();
            return true;
        }
        searchSelect();
        return true;
    case Qt::Key_Escape:
        searchEsc();
        searchBackToEdit(component_number); // the editor shows the restored value
        return true;
    default:
        return false;
    }
}

// Keys of the match grid: Enter picks, Up on the first row goes back to the
// editor, Escape gives the search up.
bool TKTOrder::searchPopupKey(QKeyEvent *key)
{
    widgets::Grid *grid = m_search ? m_search->grid() : nullptr;
    if (!grid)
        return false;
    const int component = m_model.search.component;
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        searchSelect();
        return true;
    case Qt::Key_Up:
        // Up on any row below the first is left to the grid's own row movement.
        if (grid->focusedDataRow() > 0)
            return false;
        searchBackToEdit(component);
        return true;
    case Qt::Key_Escape:
        searchEsc();
        searchBackToEdit(component);
        return true;
    default:
        return false;
    }
}

} // namespace kt::document
