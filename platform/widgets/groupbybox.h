#pragma once

#include <QWidget>

namespace kt::widgets {

class ViewColumn;

// The strip above a grid that names the columns it is grouped by, outermost
// first; clicking a name ungroups that column.
class GroupByBox : public QWidget {
    Q_OBJECT
public:
    explicit GroupByBox(QWidget *parent = nullptr);

    void setColumns(const QList<ViewColumn *> &columns);
    void setColor(const QColor &color);
    QSize sizeHint() const override;
    // Where a grouped column's name is, for clicks and tests.
    QRect chipRect(int index) const;

signals:
    void ungroupRequested(kt::widgets::ViewColumn *column);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QList<ViewColumn *> m_columns;
    QColor m_color;
};

} // namespace kt::widgets
