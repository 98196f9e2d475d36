#pragma once

#include <QHeaderView>

namespace kt::widgets {

class BandedView;

// Column headers of a grid or tree list, in two tiers when bands are shown:
// band captions spanning their columns above the column captions. Captions
// take their column's colour (or the required-value colour), sorted columns
// show an arrow, filterable ones a filter button.
class BandedHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit BandedHeader(BandedView *owner);

    bool bandsShown() const { return m_bands; }
    void setBandsShown(bool on);
    int bandTierHeight() const;
    // The rectangle of a band's caption in header coordinates (empty when it shows nothing).
    QRect bandRect(int band) const;
    QRect filterButtonRect(int logical) const;
    QSize sizeHint() const override;

signals:
    void filterButtonClicked(int logical, const QPoint &globalPos);

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logical) const override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    int rowHeight() const;
    BandedView *m_owner;
    bool m_bands = false;
};

} // namespace kt::widgets
