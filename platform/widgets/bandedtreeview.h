#pragma once

#include <QTreeView>

namespace kt::widgets {

class BandedView;

// The scrolling part of a grid or tree list. It draws group and group-footer
// rows across all columns, expands a group with a click, moves to the next
// cell on Enter and tells its owner when the current cell changes.
class BandedTreeView : public QTreeView {
    Q_OBJECT
public:
    explicit BandedTreeView(BandedView *owner);

    // The next editable-or-not cell to the right, wrapping to the next data row.
    void moveToNextCell();
    // The cell to the left, wrapping to the previous data row.
    void moveToPreviousCell();
    // Scrolls the cell into sight, left of any columns fixed at the right and
    // right of those fixed at the left; fixed cells need no sideways scroll.
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;

signals:
    void resized();

protected:
    void drawRow(QPainter *painter, const QStyleOptionViewItem &options, const QModelIndex &index) const override;
    void drawBranches(QPainter *painter, const QRect &rect, const QModelIndex &index) const override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    // Tab and Shift+Tab move between the cells of a grid that moves on Enter.
    bool focusNextPrevChild(bool next) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void drawGroupRow(QPainter *painter, const QRect &rect, const QModelIndex &index) const;
    void drawGroupFooterRow(QPainter *painter, const QRect &rect, const QModelIndex &index) const;

    BandedView *m_owner;
};

} // namespace kt::widgets
