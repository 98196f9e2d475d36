/*
 * Lays out a parent's controls the way VCL docks them: each entry pairs a layout item with its
 * Align and an insertion counter used to break ties. setGeometry walks the alignments in the order
 * top, bottom, left, right, client, shrinking a free rectangle as each control takes its strip.
 * Controls keep their own extent in the stacking direction, so refresh (or realign) must be called
 * after one is resized or moved. The free functions find the parent's AlignLayout to set, read or
 * reapply an alignment.
 */
#include "platform/widgets/alignlayout.h"

#include <QWidget>
#include <algorithm>

namespace kt::widgets {

AlignLayout::AlignLayout(QWidget *parent)
    : QLayout(parent)
{
    // Zero margins let aligned controls touch the parent's edges; setGeometry adds no spacing
    // between stacked controls.
    setContentsMargins(0, 0, 0, 0);
    setSpacing(0);
}

AlignLayout::~AlignLayout()
{
    // The layout owns the items it holds until takeAt hands one back.
    for (Entry &e : m_entries)
        delete e.item;
}

AlignLayout *AlignLayout::of(QWidget *parent)
{
    if (!parent)
        return nullptr;
    // Giving the parent to the constructor installs this as the parent's layout, so later calls
    // find it.
    if (!parent->layout())
        return new AlignLayout(parent);
    return qobject_cast<AlignLayout *>(parent->layout());
}

int AlignLayout::indexOf(const QWidget *widget) const
{
    for (int i = 0; i < m_entries.size(); ++i)
        if (m_entries.at(i).item->widget() == widget)
            return i;
    return -1;
}

void AlignLayout::addItem(QLayoutItem *item)
{
    // Items added through QLayout's own path get Align::None and so keep their geometry.
    m_entries.append(Entry{item, Align::None, m_nextOrder++});
}

void AlignLayout::addWidget(QWidget *widget, Align align)
{
    addChildWidget(widget);
    m_entries.append(Entry{new QWidgetItem(widget), align, m_nextOrder++});
    invalidate();
}

void AlignLayout::setAlign(QWidget *widget, Align align)
{
    const int i = indexOf(widget);
    if (i < 0) {
        // A widget not yet in the layout is added, so setAlign also registers new controls.
        addWidget(widget, align);
        return;
    }
    m_entries[i].align = align;
    invalidate();
}

Align AlignLayout::align(const QWidget *widget) const
{
    const int i = indexOf(widget);
    return i < 0 ? Align::None : m_entries.at(i).align;
}

QLayoutItem *AlignLayout::itemAt(int index) const
{
    return index >= 0 && index < m_entries.size() ? m_entries.at(index).item : nullptr;
}

QLayoutItem *AlignLayout::takeAt(int index)
{
    if (index < 0 || index >= m_entries.size())
        return nullptr;
    QLayoutItem *item = m_entries.takeAt(index).item;
    invalidate();
    return item;
}

int AlignLayout::count() const
{
    return int(m_entries.size());
}

QSize AlignLayout::sizeHint() const
{
    int width = 0, height = 0;
    QSize client;
    for (const Entry &e : m_entries) {
        // Hidden controls and items without a widget take no room.
        if (e.item->isEmpty() || !e.item->widget())
            continue;
        // Top and bottom controls add their current heights, left and right ones their widths, and
        // only the last client control contributes its size hint: two top bars 20 high, a left
        // pane 100 wide and a client hint of 200×150 give 300×190.
        const QSize size = e.item->widget()->size();
        switch (e.align) {
        case Align::Top:
        case Align::Bottom: height += size.height(); break;
        case Align::Left:
        case Align::Right: width += size.width(); break;
        case Align::Client: client = e.item->sizeHint(); break;
        case Align::None: break;
        }
    }
    const QMargins m = contentsMargins();
    return QSize(width + client.width() + m.left() + m.right(), height + client.height() + m.top() + m.bottom());
}

QSize AlignLayout::minimumSize() const
{
    // Zero, so the parent may shrink below the stacked controls' sizes.
    return QSize(0, 0);
}

void AlignLayout::refresh()
{
    invalidate();
    if (QWidget *parent = parentWidget())
        setGeometry(parent->contentsRect());
}

void AlignLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    // free is the room not yet taken; each aligned control below narrows it from its edge.
    QRect free = rect.marginsRemoved(contentsMargins());
    static const Align order[] = {Align::Top, Align::Bottom, Align::Left, Align::Right, Align::Client};
    for (Align align : order) {
        std::vector<const Entry *> entries;
        for (const Entry &e : m_entries)
            if (e.align == align && !e.item->isEmpty() && e.item->widget())
                entries.push_back(&e);
        // Where a control stands decides its place in the stack, the order
        // of adding breaks ties: a control put just below another stays there.
        const auto key = [align](const Entry *e) {
            const QRect g = e->item->widget()->geometry();
            switch (align) {
            case Align::Top: return g.top();
            // Negated so that the lowest control sorts first and takes the bottom edge; the right
            // edge is handled the same way.
            case Align::Bottom: return -g.bottom();
            case Align::Left: return g.left();
            case Align::Right: return -g.right();
            default: return 0;
            }
        };
        std::stable_sort(entries.begin(), entries.end(), [&](const Entry *a, const Entry *b) {
            const int ka = key(a), kb = key(b);
            return ka != kb ? ka < kb : a->order < b->order;
        });
        for (const Entry *e : entries) {
            QWidget *w = e->item->widget();
            switch (align) {
            case Align::Top: {
                const int h = w->height();
                w->setGeometry(free.left(), free.top(), free.width(), h);
                free.setTop(free.top() + h);
                break;
            }
            case Align::Bottom: {
                const int h = w->height();
                // QRect's bottom is inclusive: with free spanning rows 0 to 99 and h of 20, the
                // control starts at row 80 and free then ends at row 79.
                w->setGeometry(free.left(), free.bottom() - h + 1, free.width(), h);
                free.setBottom(free.bottom() - h);
                break;
            }
            case Align::Left: {
                const int wd = w->width();
                w->setGeometry(free.left(), free.top(), wd, free.height());
                free.setLeft(free.left() + wd);
                break;
            }
            case Align::Right: {
                const int wd = w->width();
                w->setGeometry(free.right() - wd + 1, free.top(), wd, free.height());
                free.setRight(free.right() - wd);
                break;
            }
            case Align::Client:
                // Every client control gets the same remaining rectangle, so several client
                // controls overlap.
                w->setGeometry(free);
                break;
            // Not reached, since order has no Align::None; unaligned controls are never moved.
            case Align::None:
                break;
            }
        }
    }
}

void setAlign(QWidget *widget, Align align)
{
    // widget must not be null; when the parent already has another kind of layout the alignment is
    // not set.
    if (AlignLayout *layout = AlignLayout::of(widget->parentWidget()))
        layout->setAlign(widget, align);
}

Align alignOf(const QWidget *widget)
{
    const QWidget *parent = widget->parentWidget();
    // Reading never creates a layout, unlike setAlign.
    const auto *layout = parent ? qobject_cast<const AlignLayout *>(parent->layout()) : nullptr;
    return layout ? layout->align(widget) : Align::None;
}

void realign(QWidget *widget)
{
    QWidget *parent = widget ? widget->parentWidget() : nullptr;
    if (auto *layout = parent ? qobject_cast<AlignLayout *>(parent->layout()) : nullptr)
        layout->refresh();
}

} // namespace kt::widgets
