// Toolbars (15) with their buttons (23) and edit boxes (24), pop-up menus
// (61) and their items (62).

#include "client/document/buildcontext.h"
#include "client/document/builderregistry.h"
#include "client/shell/appearance.h"
#include "platform/widgets/alignlayout.h"
#include "platform/widgets/panel.h"
#include "platform/widgets/popupmenu.h"
#include "platform/widgets/toolbars.h"

#include <QAction>
#include <QLineEdit>
#include <QToolButton>

namespace kt::document::builder {

namespace {

// The dock of a toolbar placed on a panel rather than on the window: one
// per parent control, along its top edge.
widgets::BarDock *dockOn(QWidget *parent)
{
    const QString name = QStringLiteral("ktorder_bar_dock");
    if (auto *dock = parent->findChild<widgets::BarDock *>(name, Qt::FindDirectChildrenOnly))
        return dock;
    auto *dock = new widgets::BarDock(parent);
    dock->setObjectName(name);
    widgets::setAlign(dock, widgets::Align::Top);
    return dock;
}

void connectClick(BuildContext &ctx, QAction *action)
{
    TKTOrder &w = ctx.window;
    const int number = ctx.number;
    QObject::connect(action, &QAction::triggered, action, [&w, number] {
        announceEvent(w, "ComEvents_ButtonClick", number);
        w.ComEvents_ButtonClick(number);
    });
}

widgets::ToolBar *toolBarOf(BuildContext &ctx)
{
    auto *bar = ctx.parentAs<widgets::ToolBar>();
    if (!bar)
        throw std::runtime_error("a toolbar item needs a toolbar as parent");
    return bar;
}

void buildToolBar(BuildContext &ctx)
{
    auto *bar = new widgets::ToolBar(ctx.row.caption());
    shell::applyAppearance(bar); // the user's font, as every window has it
    bar->setProperty("tag", ctx.number);
    const int barRow = std::max(0, ctx.row.integer("component_index"));
    QWidget *parent = ctx.parentControl();
    if (ctx.row.parent() < 1 || !parent)
        ctx.window.main_BarDockControl->addToolBar(bar, barRow, true);
    else
        dockOn(parent)->addToolBar(bar, barRow, true);
    bar->hide(); // shown once the whole window is built
    ctx.record(bar, nullptr);
}

void buildBarButton(BuildContext &ctx)
{
    widgets::ToolBar *bar = toolBarOf(ctx);
    QAction *button = bar->addButton(ctx.row.caption(), ctx.icon(), ctx.row.integer("align_type_number") == AlignType::Right,
                                     ctx.row.style("BeginGroup"));
    // A button given an icon shows caption and glyph, even when the picture is missing.
    if (ctx.row.integer("icon_number") > 0)
        if (auto *tool = qobject_cast<QToolButton *>(bar->widgetForAction(button)))
            tool->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    if (ctx.row.unable())
        button->setEnabled(false);
    if (ctx.row.hidden())
        button->setVisible(false);
    connectClick(ctx, button);
    ctx.record(button, nullptr);
}

void buildBarEdit(BuildContext &ctx)
{
    widgets::ToolBar *bar = toolBarOf(ctx);
    const int align = ctx.row.integer("align_type_number");
    const auto placement = align == AlignType::Top || align == AlignType::Client ? widgets::ToolBar::EditPlacement::Stretch
                           : align == AlignType::Right                            ? widgets::ToolBar::EditPlacement::Right
                                                                                  : widgets::ToolBar::EditPlacement::Left;
    const int width = ctx.row.integer("component_width");
    QLineEdit *box = bar->addEditBox(placement, width > 0 ? width : 120);
    if (ctx.row.unable())
        box->setReadOnly(true);
    if (ctx.row.hidden())
        bar->editBoxAction(box)->setVisible(false);
    ctx.record(box, nullptr);
}

void buildPopupMenu(BuildContext &ctx)
{
    const TKTCom *p = ctx.parent();
    auto *target = p ? qobject_cast<QWidget *>(p->com) : nullptr;
    const bool attached = target && (p->type_number == ComponentType::Grid || p->type_number == ComponentType::TreeList);
    QWidget *owner = attached ? target : static_cast<QWidget *>(ctx.window.main_panel);
    auto *menu = new widgets::PopupMenu(owner);
    if (attached)
        menu->attachTo(target);
    ctx.record(menu, nullptr);
}

void buildMenuItem(BuildContext &ctx)
{
    auto *menu = ctx.parentAs<widgets::PopupMenu>();
    if (!menu)
        throw std::runtime_error("a menu item needs a pop-up menu as parent");
    QAction *item = menu->addItem(ctx.row.caption(), ctx.icon());
    connectClick(ctx, item);
    ctx.record(item, nullptr);
}

} // namespace

void addBars(FactoryTable &table)
{
    table.insert(ComponentType::ToolBar, buildToolBar);
    table.insert(ComponentType::ToolBarButton, buildBarButton);
    table.insert(ComponentType::ToolBarEdit, buildBarEdit);
    table.insert(ComponentType::PopupMenu, buildPopupMenu);
    table.insert(ComponentType::MenuItem, buildMenuItem);
}

} // namespace kt::document::builder
