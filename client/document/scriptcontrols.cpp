// Controls by name for the window's scripts (XGetProp, XSetProp,
// XSetGridFilter): the component is found by its name, then the property is
// read or set on what was built for it. Most names go straight to the
// control pack's property layer; the rules of the document window come
// first — rights that hide a control for good, caption boxes and splitters
// that follow their control, bands addressed by their index, tab sheets by
// their tab, grids rebound to another table of the window.

#include "client/model/componentrow.h"
#include "client/document/componentsplitters.h"
#include "client/document/ktorder.h"
#include "client/model/scriptflags.h"
#include "client/foundation/messages.h"
#include "client/shell/mainwindow.h"
#include "client/shell/qtmessages.h"
#include "platform/widgets/bandedview.h"
#include "platform/widgets/grid.h"
#include "platform/widgets/pagecontrol.h"
#include "platform/widgets/properties.h"
#include "platform/widgets/splitter.h"
#include "platform/widgets/toolbars.h"
#include "platform/widgets/verticalgrid.h"

#include <QLineEdit>

namespace kt::document {

namespace {

bool isTrue(const QVariant &value)
{
    if (value.typeId() == QMetaType::QString) {
        const QString s = value.toString().trimmed().toLower();
        return s == QLatin1String("1") || s == QLatin1String("true");
    }
    return value.toBool();
}

bool isBand(int type)
{
    return type == ComponentType::GridBand || type == ComponentType::TreeBand;
}

bool isGridColumn(int type)
{
    return (type >= ComponentType::GridCheckBoxColumn && type <= ComponentType::GridTextColumn) || type == ComponentType::GridProgressColumn;
}

// The component's row, read through a cursor of its own so that the
// window's cursors stay where they are.
class ComponentRecord {
public:
    ComponentRecord(TKTOrder &w, int number)
    {
        m_rows.cloneCursor(w.model().cds_component, true);
        m_found = locateComponentRow(m_rows, number);
    }
    int integer(const char *column) const { return m_found ? m_row.integer(column) : 0; }
    void write(const char *column, const QVariant &value)
    {
        if (!m_found)
            return;
        writeComponentColumn(m_rows, column, value);
        m_rows.mergeChangeLog();
    }

private:
    dataset::TClientDataSet m_rows;
    ComponentRow m_row{m_rows};
    bool m_found = false;
};

// What a property is read from or set on: a band component stands for the
// band of its view whose index is in its row's tag.
QObject *propertyTarget(const TKTCom &c, const ComponentRecord &record)
{
    if (isBand(c.type_number))
        if (auto *view = qobject_cast<widgets::BandedView *>(c.com))
            return view->band(record.integer("tag"));
    return c.com;
}

// Search rows and search columns hide their buttons while they cannot be edited.
void showSearchButtons(QObject *item, bool on)
{
    auto *bound = qobject_cast<widgets::BoundItem *>(item);
    if (!bound)
        return;
    widgets::EditorProperties editor = bound->editor();
    for (int i = 0; i < editor.buttons.size(); ++i)
        editor.buttons[i].visible = on && (i == 0 || !editor.buttons[i].caption.isEmpty());
    bound->setEditor(editor);
}

} // namespace

QVariant TKTOrder::controlPropertyByName(const QString &com, const QString &prop, int i_flag)
{
    if (i_flag == model::ScriptFlag::Parent)
        return fParent_form ? fParent_form->controlPropertyByName(com, prop, model::ScriptFlag::This) : QVariant();
    if (i_flag == model::ScriptFlag::Child)
        return fChild_form ? fChild_form->controlPropertyByName(com, prop, model::ScriptFlag::This) : QVariant();
    const int i = findComByName(com);
    if (i < 0)
        return {};
    const QString name = prop.trimmed().toLower();
    static const QStringList readable{QStringLiteral("text"), QStringLiteral("visible"), QStringLiteral("enabled"),
                                      QStringLiteral("datafield"), QStringLiteral("checked")};
    if (!readable.contains(name))
        return {};
    const TKTCom &c = aCom[size_t(i)];
    const ComponentRecord record(*this, c.number);
    return widgets::controlProperty(propertyTarget(c, record), name);
}

void TKTOrder::setControlPropertyByName(const QString &com, const QString &prop, const QVariant &value)
{
    const QString name = prop.trimmed().toLower();
    if (com == QLatin1String("form")) {
        QWidget *form = bShow_Modal ? hostWindow() : this;
        if (name == QLatin1String("height"))
            form->resize(form->width(), value.toInt());
        else if (name == QLatin1String("weight"))
            form->resize(value.toInt(), form->height());
        else if (name == QLatin1String("caption"))
            setWindowCaption(value.toString());
        else if (name == QLatin1String("flashcaption") && shell::MainFrmOne && m_tag > 0)
            shell::MainFrmOne->FlashPage(m_tag);
        else if (name == QLatin1String("notifysound"))
            shell::PlayNotifySound();
        return;
    }
    const int i = findComByName(com);
    if (i < 0)
        return;
    const TKTCom &c = aCom[size_t(i)];
    ComponentRecord record(*this, c.number);
    QObject *target = propertyTarget(c, record);
    if (!target)
        return;

    if (name == QLatin1String("visible")) {
        const bool on = isTrue(value);
        if (on && record.integer("purview_f_invisible") > 0)
            return; // hidden by the role's rights for good
        if (auto *sheet = qobject_cast<widgets::TabSheet *>(target)) {
            sheet->setTabVisible(on);
        } else if (auto *box = qobject_cast<QLineEdit *>(target); box && c.type_number == ComponentType::ToolBarEdit) {
            if (auto *bar = qobject_cast<widgets::ToolBar *>(box->parentWidget()))
                if (QAction *action = bar->editBoxAction(box))
                    action->setVisible(on);
        } else {
            QWidget *outer = isBand(c.type_number) ? nullptr : builder::outerControlOf(c);
            widgets::setControlProperty(outer ? static_cast<QObject *>(outer) : target, name, on);
        }
        if (record.integer("caption_width") > 0)
            if (auto *label = findChild<QWidget *>(c.name + QStringLiteral("_label")))
                label->setVisible(on);
        if (auto *splitter = findChild<widgets::Splitter *>(builder::splitterNameOf(c.name))) {
            splitter->setVisible(on);
            if (on) {
                // Back beside its control, at the edge recorded when it was made.
                const int tag = splitter->property("tag").toInt();
                if (tag % 10 == 1 || tag % 10 == 2)
                    splitter->move(splitter->x(), tag / 10);
                else
                    splitter->move(tag / 10, splitter->y());
                splitter->placeBeside(builder::outerControlOf(c));
            }
        }
        return;
    }
    if (name == QLatin1String("enabled")) {
        widgets::setControlProperty(target, name, isTrue(value));
        if (c.type_number == ComponentType::SearchRow || c.type_number == ComponentType::GridSearchColumn)
            showSearchButtons(target, isTrue(value));
        return;
    }
    if (name == QLatin1String("dataset")) {
        const int t = m_model.findTableByName(value.toString());
        if (t < 0 || t >= int(m_model.aDs_Table.size())) {
            foundation::ShowMsg(QStringLiteral("未找到数据集：") + value.toString(), QStringLiteral("XGetValue"));
            return;
        }
        if (auto *view = qobject_cast<widgets::BandedView *>(target))
            view->setDataSource(m_model.aDs_Table[size_t(t)].get());
        else if (auto *grid = qobject_cast<widgets::VerticalGrid *>(target))
            grid->setDataSource(m_model.aDs_Table[size_t(t)].get());
        return;
    }
    if (name == QLatin1String("editbuttonfield")) {
        // Search editors show the display column: they follow it at once.
        if (ComponentType::isKeySearchEditor(c.type_number))
            widgets::setControlProperty(target, QStringLiteral("datafield"), value.toString());
        record.write("editbutton_field_name", value.toString());
        return;
    }
    if (name == QLatin1String("caption") && c.type_number == ComponentType::LookupCombo) {
        if (auto *label = findChild<QLineEdit *>(c.name + QStringLiteral("_label")))
            label->setText(value.toString());
        return;
    }
    widgets::setControlProperty(target, name, value);
}

void TKTOrder::showColumnOf(int table, const QString &field)
{
    for (const TKTCom &c : aCom) {
        if (!isGridColumn(c.type_number) || c.table_number != table)
            continue;
        auto *column = qobject_cast<widgets::ViewColumn *>(c.com);
        if (!column || column->dataField().compare(field, Qt::CaseInsensitive) != 0)
            continue;
        if (ComponentRecord(*this, c.number).integer("purview_f_invisible") > 0)
            continue;
        column->setVisible(true);
    }
}

void TKTOrder::setGridFilter(const QString &com, const QString &kind, const QVariant &value, const QString &display)
{
    if (kind != QLatin1String("foEqual"))
        return;
    const int i = findComByName(com);
    if (i < 0)
        return;
    auto *column = qobject_cast<widgets::ViewColumn *>(aCom[size_t(i)].com);
    auto *grid = column ? qobject_cast<widgets::Grid *>(column->parent()) : nullptr;
    if (!grid)
        return;
    // The grid filters a column by the texts it shows; several criteria on
    // one column keep the rows matching any of them.
    const QString text = display.isEmpty() ? value.toString() : display;
    QStringList texts = grid->columnFilter(column);
    if (!texts.contains(text))
        texts << text;
    grid->setColumnFilter(column, texts);
}

} // namespace kt::document
