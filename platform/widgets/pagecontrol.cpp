/*
 * Keeps a tab bar and a stacked widget in step as one paged control: the bar's index is what the
 * user changes, and the stack's current index is the page actually shown. A bar change passes
 * through onTabChanged(), where a pageChanging() receiver can veto it and the bar is put back.
 * Pages report caption, visibility and enabled changes through tabChanged(), which refreshTab()
 * copies onto the bar.
 */
#include "platform/widgets/pagecontrol.h"

#include <QEvent>
#include <QScopedValueRollback>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace kt::widgets {

TabSheet::TabSheet(const QString &caption, QWidget *parent)
    : QWidget(parent)
    , m_layout(new AlignLayout(this))
    , m_caption(caption)
{
}

void TabSheet::addControl(QWidget *control, Align align)
{
    if (control->parentWidget() != this)
        control->setParent(this);
    m_layout->addWidget(control, align);
}

void TabSheet::setCaption(const QString &caption)
{
    m_caption = caption;
    emit tabChanged();
}

void TabSheet::setTabVisible(bool on)
{
    m_tabVisible = on;
    emit tabChanged();
}

bool TabSheet::isActive() const
{
    // A page sits inside the stacked widget, so the page control is its grandparent; a page not
    // yet added is never active.
    const auto *control = qobject_cast<PageControl *>(parentWidget() ? parentWidget()->parentWidget() : nullptr);
    return control && control->activePage() == this;
}

void TabSheet::setActive(bool on)
{
    auto *control = qobject_cast<PageControl *>(parentWidget() ? parentWidget()->parentWidget() : nullptr);
    // Passing false does nothing; only another page's activation hides this one.
    if (on && control)
        control->setActivePage(this);
}

void TabSheet::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        emit tabChanged();
}

PageControl::PageControl(QWidget *parent)
    : QWidget(parent)
    , m_bar(new QTabBar(this))
    , m_stack(new QStackedWidget(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    layout->addWidget(m_stack, 1);
    m_bar->setShape(QTabBar::TriangularNorth); // slanted tabs
    m_bar->setDrawBase(true);
    m_bar->setExpanding(false);
    connect(m_bar, &QTabBar::currentChanged, this, &PageControl::onTabChanged);
}

TabSheet *PageControl::addPage(const QString &caption)
{
    auto *page = new TabSheet(caption);
    addPage(page);
    return page;
}

void PageControl::addPage(TabSheet *page)
{
    // The page must be in m_pages before refreshTab() below, which looks it up by index.
    m_pages.append(page);
    m_stack->addWidget(page);
    {
        QScopedValueRollback guard(m_reverting, true); // the first tab is not a change anyone vetoes
        // On an empty bar addTab() makes the new tab current and emits currentChanged(0); the
        // guard makes onTabChanged() ignore it.
        m_bar->addTab(page->caption());
    }
    if (m_pages.size() == 1)
        m_stack->setCurrentWidget(page);
    connect(page, &TabSheet::tabChanged, this, [this, page] { refreshTab(page); });
    refreshTab(page);
}

void PageControl::refreshTab(TabSheet *page)
{
    const int index = indexOf(page);
    if (index < 0)
        return;
    m_bar->setTabText(index, page->caption());
    m_bar->setTabEnabled(index, page->isEnabled());
    m_bar->setTabVisible(index, page->tabVisible());
}

TabSheet *PageControl::page(int index) const
{
    return index >= 0 && index < m_pages.size() ? m_pages.at(index) : nullptr;
}

int PageControl::indexOf(const TabSheet *page) const
{
    return int(m_pages.indexOf(const_cast<TabSheet *>(page)));
}

TabSheet *PageControl::activePage() const
{
    return page(m_stack->currentIndex());
}

int PageControl::activePageIndex() const
{
    return m_stack->currentIndex();
}

bool PageControl::setActivePage(TabSheet *page)
{
    const int index = indexOf(page);
    if (index < 0 || !page->tabVisible())
        return false;
    m_bar->setCurrentIndex(index);
    // False when the veto reset the bar; re-selecting the page already shown changes nothing and
    // returns true.
    return activePage() == page;
}

void PageControl::onTabChanged(int index)
{
    // An index below zero comes from a bar with no current tab; an index equal to the stack's
    // means nothing changes.
    if (m_reverting || index < 0 || index == m_stack->currentIndex())
        return;
    TabSheet *next = page(index);
    bool allow = true;
    emit pageChanging(next, &allow);
    if (!allow) {
        QScopedValueRollback guard(m_reverting, true);
        m_bar->setCurrentIndex(m_stack->currentIndex());
        return;
    }
    m_stack->setCurrentIndex(index);
    emit pageChanged(next);
}

bool PageControl::tabsVisible() const
{
    // isHidden() reports the setting itself, so the answer doesn't depend on whether the page
    // control is on screen.
    return !m_bar->isHidden();
}

void PageControl::setTabsVisible(bool on)
{
    m_bar->setVisible(on);
}

} // namespace kt::widgets
