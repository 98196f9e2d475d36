#pragma once

#include "platform/widgets/bounditem.h"

#include <QColor>
#include <QObject>

namespace kt::widgets {

enum class SummaryKind { None, Sum, Count, Max, Min, Average };
enum class BandFixed { None, Left, Right };

// A band: a caption over a run of columns, which can be fixed at the left or
// right edge and hidden with all its columns.
class ViewBand : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString caption READ caption WRITE setCaption)
    Q_PROPERTY(bool visible READ isVisible WRITE setVisible)
    Q_PROPERTY(int width READ width)
public:
    explicit ViewBand(QObject *parent = nullptr) : QObject(parent) {}

    QString caption() const { return m_caption; }
    void setCaption(const QString &caption);
    bool isVisible() const { return m_visible; }
    void setVisible(bool on);
    BandFixed fixed() const { return m_fixed; }
    void setFixed(BandFixed fixed);
    Qt::Alignment captionAlignment() const { return m_alignment; }
    void setCaptionAlignment(Qt::Alignment alignment);
    int width() const; // of its shown columns, as laid out by its view
    void setWidthSource(std::function<int()> source) { m_widthSource = std::move(source); }

signals:
    void layoutChanged(); // visibility, position or fixing
    void lookChanged();   // caption

private:
    QString m_caption;
    bool m_visible = true;
    BandFixed m_fixed = BandFixed::None;
    Qt::Alignment m_alignment = Qt::AlignCenter;
    std::function<int()> m_widthSource;
};

// A column of a grid or tree list: besides what every bound item has, where
// it stands (band, width, grouping), its colours, merging and what its
// footer adds up.
class ViewColumn : public BoundItem {
    Q_OBJECT
    Q_PROPERTY(int width READ width WRITE setWidth)
    Q_PROPERTY(int bandIndex READ bandIndex WRITE setBandIndex)
    Q_PROPERTY(int groupIndex READ groupIndex WRITE setGroupIndex)
    Q_PROPERTY(QColor captionColor READ captionColor WRITE setCaptionColor)
    Q_PROPERTY(QColor color READ color WRITE setColor)
    Q_PROPERTY(bool merging READ merging WRITE setMerging)

public:
    explicit ViewColumn(QObject *parent = nullptr) : BoundItem(parent) {}

    int width() const { return m_width; }
    void setWidth(int width);
    int bandIndex() const { return m_bandIndex; }
    void setBandIndex(int band);
    int groupIndex() const { return m_groupIndex; } // -1: not grouped; else its level among grouped columns
    void setGroupIndex(int index);
    QColor captionColor() const { return m_captionColor; }
    void setCaptionColor(const QColor &color);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    bool merging() const { return m_merging; }
    void setMerging(bool on);
    // Merging decided by the view's compare callback instead of equal texts.
    bool mergingByCallback() const { return m_mergeByCallback; }
    void setMergingByCallback(bool on);

    SummaryKind footerSummary() const { return m_footer; }
    SummaryKind groupSummary() const { return m_groupFooter; }
    QString summaryFormat() const { return m_summaryFormat; } // empty: the editor's number format
    void setSummary(SummaryKind footer, SummaryKind groupFooter, const QString &format = QString());

private:
    int m_width = 80;
    int m_bandIndex = 0;
    int m_groupIndex = -1;
    QColor m_captionColor;
    QColor m_color;
    bool m_merging = false;
    bool m_mergeByCallback = false;
    SummaryKind m_footer = SummaryKind::None;
    SummaryKind m_groupFooter = SummaryKind::None;
    QString m_summaryFormat;
};

} // namespace kt::widgets
