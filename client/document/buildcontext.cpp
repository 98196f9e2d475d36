#include "client/document/buildcontext.h"
#include "client/foundation/session.h"
#include "platform/widgets/alignlayout.h"
#include "platform/widgets/panel.h"

#include <QPixmap>
#include <QVariant>

namespace kt::document::builder {

using foundation::Session;

namespace {

const char *const kNumberProperty = "component_number";
const char *const kTypeProperty = "component_type_number";

widgets::Align alignOfType(int align_type_number)
{
    switch (align_type_number) {
    case AlignType::Top: return widgets::Align::Top;
    case AlignType::Bottom: return widgets::Align::Bottom;
    case AlignType::Left: return widgets::Align::Left;
    case AlignType::Right: return widgets::Align::Right;
    case AlignType::Client: return widgets::Align::Client;
    default: return widgets::Align::None;
    }
}

} // namespace

BuildContext::BuildContext(TKTOrder &w, dataset::TClientDataSet &componentRows)
    : window(w)
    , rows(componentRows)
    , row(componentRows)
    , number(row.number())
    , type(row.type())
{
}

TKTCom &BuildContext::com() const
{
    return window.aCom[size_t(number)];
}

TKTCom *BuildContext::parent() const
{
    const int p = row.parent();
    if (p < 1 || p >= int(window.aCom.size()))
        return nullptr;
    return &window.aCom[size_t(p)];
}

QWidget *BuildContext::parentControl() const
{
    if (row.parent() < 1)
        return window.main_panel;
    const TKTCom *p = parent();
    return p ? p->ctrl : nullptr;
}

void BuildContext::record(QObject *object, QWidget *control)
{
    TKTCom &c = com();
    c.com = object;
    c.ctrl = control;
    if (!object)
        return;
    object->setObjectName(row.name());
    object->setProperty(kNumberProperty, number);
    object->setProperty(kTypeProperty, type);
}

void BuildContext::placeOnParent(QWidget *control) const
{
    if (QWidget *p = parentControl())
        control->setParent(p);
}

int BuildContext::top(TopRule rule) const
{
    if (rule == TopRule::XpAware && Session.os_version < 6 && row.integer("component_xp_top") > 0)
        return row.integer("component_xp_top");
    const int design = row.integer("component_top");
    return design > 0 ? design : -1;
}

void BuildContext::applyGeometry(QWidget *control, TopRule rule) const
{
    QRect g = control->geometry();
    if (const int w = row.integer("component_width"); w > 0)
        g.setWidth(w);
    if (const int h = row.integer("component_height"); h > 0)
        g.setHeight(h);
    if (const int left = row.integer("component_left"); left > 0)
        g.moveLeft(left);
    if (const int t = top(rule); t >= 0)
        g.moveTop(t);
    control->setGeometry(g);
}

void BuildContext::applyAlign(QWidget *control) const
{
    const widgets::Align align = alignOfType(row.integer("align_type_number"));
    if (align != widgets::Align::None && control->parentWidget())
        widgets::setAlign(control, align);
}

void BuildContext::applyHidden(QWidget *control) const
{
    if (row.hidden())
        control->hide();
}

dataset::TDataSource *BuildContext::source(int table) const
{
    if (table < 0 || table >= int(window.model().aDs_Table.size()))
        return nullptr;
    return window.model().aDs_Table[size_t(table)].get();
}

void BuildContext::takeOwnTable() const
{
    TKTCom &c = com();
    c.table_number = row.table();
    c.table_save_mode_number = row.integer("table_save_mode_number");
}

void BuildContext::inheritTable(const TKTCom &container, bool intoRow) const
{
    TKTCom &c = com();
    c.table_number = container.table_number;
    c.table_save_mode_number = container.table_save_mode_number;
    if (!intoRow)
        return;
    writeComponentColumn(rows, "table_number", container.table_number);
    writeComponentColumn(rows, "table_save_mode_number", container.table_save_mode_number);
}

QIcon BuildContext::icon() const
{
    const int icon_number = row.integer("icon_number");
    dataset::TClientDataSet &icons = window.model().cds_icon;
    if (icon_number <= 0 || !icons.active() || !icons.locate(QStringLiteral("icon_number"), icon_number))
        return {};
    const dataset::TField *png = icons.findField(QStringLiteral("icon_image_png"));
    QPixmap picture;
    if (!png || !picture.loadFromData(png->asBytes()))
        return {};
    return QIcon(picture);
}

void announceEvent(TKTOrder &window, const char *handler, int component_number)
{
    if (window.onControlEvent)
        window.onControlEvent(QString::fromLatin1(handler), component_number);
}

int componentNumberOf(const QObject *object)
{
    return object ? object->property(kNumberProperty).toInt() : 0;
}

int componentTypeOf(const QObject *object)
{
    return object ? object->property(kTypeProperty).toInt() : 0;
}

} // namespace kt::document::builder
