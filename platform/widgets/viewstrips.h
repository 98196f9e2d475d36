#pragma once

#include <QWidget>

namespace kt::widgets {

class BandedView;

// The strips around the rows of a grid or tree list.

// The footer under a grid or tree list: each column's summary, lined up
// with the column as it is scrolled, resized and moved.
class FooterBar : public QWidget {
    Q_OBJECT
public:
    explicit FooterBar(BandedView *owner);
    QSize sizeHint() const override;
    // Where a column's footer cell is, in footer coordinates.
    QRect cellRect(int logical) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    BandedView *m_owner;
};

// The narrow strip left of the rows that marks the current row (and whether
// it is being edited or inserted).
class RowIndicator : public QWidget {
    Q_OBJECT
public:
    explicit RowIndicator(BandedView *owner);
    QSize sizeHint() const override { return QSize(14, 10); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    BandedView *m_owner;
};

} // namespace kt::widgets
