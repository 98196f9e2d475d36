#pragma once

#include "platform/widgets/alignlayout.h"

#include <QWidget>

class QStackedWidget;
class QTabBar;

namespace kt::widgets {

// One page of a page control; its children are laid out by alignment.
class TabSheet : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString caption READ caption WRITE setCaption)
    Q_PROPERTY(bool tabVisible READ tabVisible WRITE setTabVisible)
    Q_PROPERTY(bool showTabSheet READ isActive WRITE setActive)
    Q_PROPERTY(int tag MEMBER m_tag)
public:
    explicit TabSheet(const QString &caption, QWidget *parent = nullptr);

    AlignLayout *alignLayout() const { return m_layout; }
    void addControl(QWidget *control, Align align = Align::None);

    QString caption() const { return m_caption; }
    void setCaption(const QString &caption);
    bool tabVisible() const { return m_tabVisible; }
    void setTabVisible(bool on);
    bool isActive() const;
    void setActive(bool on); // makes it the shown page (the page control may refuse)
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

signals:
    void tabChanged(); // caption, tab visibility or enabled state

protected:
    void changeEvent(QEvent *event) override;

private:
    AlignLayout *m_layout;
    QString m_caption;
    bool m_tabVisible = true;
    int m_tag = 0;
};

// Pages with tabs. A tab can be hidden (its page cannot be shown then) or
// disabled; before another page is shown pageChanging() is sent, and a
// receiver that clears *allow keeps the current page.
class PageControl : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool tabsVisible READ tabsVisible WRITE setTabsVisible)
    Q_PROPERTY(int activePageIndex READ activePageIndex WRITE setActivePageIndex)
    Q_PROPERTY(int tag MEMBER m_tag)
public:
    explicit PageControl(QWidget *parent = nullptr);

    TabSheet *addPage(const QString &caption);
    void addPage(TabSheet *page);
    int pageCount() const { return int(m_pages.size()); }
    TabSheet *page(int index) const;
    int indexOf(const TabSheet *page) const;
    TabSheet *activePage() const;
    int activePageIndex() const;
    // False when the page is hidden or a receiver of pageChanging() refused.
    bool setActivePage(TabSheet *page);
    void setActivePageIndex(int index) { setActivePage(page(index)); }
    bool tabsVisible() const;
    void setTabsVisible(bool on);
    QTabBar *tabBar() const { return m_bar; }

signals:
    void pageChanging(kt::widgets::TabSheet *newPage, bool *allow);
    void pageChanged(kt::widgets::TabSheet *page);

private:
    void onTabChanged(int index);
    void refreshTab(TabSheet *page);

    QTabBar *m_bar;
    QStackedWidget *m_stack;
    QList<TabSheet *> m_pages;
    bool m_reverting = false;
    int m_tag = 0;
};

} // namespace kt::widgets
