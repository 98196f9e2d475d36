#include "platform/widgets/popupmenu.h"
#include "platform/widgets/bandedview.h"

#include <QTreeView>

namespace kt::widgets {

PopupMenu::PopupMenu(QWidget *parent)
    : QMenu(parent)
{
}

QAction *PopupMenu::addItem(const QString &caption, const QIcon &icon)
{
    return addAction(icon, caption);
}

void PopupMenu::attachTo(QWidget *control)
{
    // A grid's menu belongs to its rows, not to its header or footer.
    if (auto *view = qobject_cast<BandedView *>(control))
        control = view->view()->viewport();
    control->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(control, &QWidget::customContextMenuRequested, this,
            [this, control](const QPoint &pos) { popup(control->mapToGlobal(pos)); });
}

} // namespace kt::widgets
