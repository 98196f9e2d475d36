/*
 * Builds fixed toolbars and stacks them in numbered rows. A toolbar keeps its left items before
 * one expanding spacer, made only when first needed, and its right items after it. BarDock keeps
 * one horizontal layout per row number in ascending order, and m_rowNumbers holds each layout's
 * number at the same index.
 */
#include "platform/widgets/toolbars.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace kt::widgets {

ToolBar::ToolBar(const QString &caption, QWidget *parent)
    : QToolBar(caption, parent)
{
    setMovable(false);
    setFloatable(false);
    setContextMenuPolicy(Qt::PreventContextMenu);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    setIconSize(QSize(16, 16));
}

void ToolBar::place(QAction *action, bool rightAligned, bool beginGroup)
{
    // The spacer is made for the first right-aligned item; its expanding policy pushes everything
    // after it to the right end.
    if (rightAligned && !m_spacer) {
        auto *spacer = new QWidget(this);
        spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        m_spacer = QToolBar::addWidget(spacer);
    }
    // Left items go in just before the spacer, or at the end while there is none; right items
    // always go at the end. Adding A left, B right, then C left gives A, C, spacer, B.
    QAction *before = rightAligned ? nullptr : m_spacer;
    if (beginGroup)
        insertSeparator(before);
    insertAction(before, action);
}

QAction *ToolBar::addButton(const QString &caption, const QIcon &icon, bool rightAligned, bool beginGroup)
{
    auto *action = new QAction(icon, caption, this);
    place(action, rightAligned, beginGroup);
    // The bar shows text only, so a button with an icon gets its own text-beside-icon style.
    if (!icon.isNull())
        if (auto *button = qobject_cast<QToolButton *>(widgetForAction(action)))
            button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    return action;
}

QLineEdit *ToolBar::addEditBox(EditPlacement placement, int width, bool beginGroup)
{
    auto *box = new QLineEdit(this);
    if (placement == EditPlacement::Stretch)
        box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    else
        box->setFixedWidth(width);
    auto *action = new QWidgetAction(this);
    action->setDefaultWidget(box);
    place(action, placement == EditPlacement::Right, beginGroup);
    return box;
}

QAction *ToolBar::editBoxAction(QLineEdit *box) const
{
    for (QAction *a : actions())
        if (auto *w = qobject_cast<QWidgetAction *>(a); w && w->defaultWidget() == box)
            return a;
    return nullptr;
}

BarDock::BarDock(QWidget *parent)
    : QWidget(parent)
    , m_rows(new QVBoxLayout(this))
{
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

int BarDock::rowCount() const
{
    return int(m_rowNumbers.size());
}

void BarDock::addToolBar(ToolBar *toolBar, int row, bool wholeRow)
{
    toolBar->m_row = row;
    int at = 0;
    // Finds the first row number not below row. With rows 0 and 2, row 1 gets index 1 and its
    // layout goes between them.
    while (at < m_rowNumbers.size() && m_rowNumbers.at(at) < row)
        ++at;
    QHBoxLayout *line;
    if (at < m_rowNumbers.size() && m_rowNumbers.at(at) == row) {
        line = static_cast<QHBoxLayout *>(m_rows->itemAt(at)->layout());
    } else {
        line = new QHBoxLayout;
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(2);
        m_rows->insertLayout(at, line);
        m_rowNumbers.insert(at, row);
    }
    toolBar->setParent(this);
    line->addWidget(toolBar, wholeRow ? 1 : 0);
    // A stretch is added only after a line's first toolbar, which keeps that toolbar at its own
    // width on the left.
    if (!wholeRow && line->count() == 1)
        line->addStretch(1);
    m_toolBars.append(toolBar);
}

} // namespace kt::widgets
