#pragma once

#include <QChartView>

namespace kt::dataset {
class TClientDataSet;
}

namespace kt::widgets {

// A bar chart with one or two series whose bars can carry their values as
// marks. Scripts fill it point by point or from a dataset's rows.
class BarChart : public QChartView {
    Q_OBJECT
    Q_PROPERTY(QString series0Caption READ series0Caption WRITE setSeries0Caption)
    Q_PROPERTY(QString series1Caption READ series1Caption WRITE setSeries1Caption)
    Q_PROPERTY(QString caption READ title WRITE setTitle)
    Q_PROPERTY(bool valueMarks READ valueMarks WRITE setValueMarks)
    Q_PROPERTY(int tag MEMBER m_tag)
public:
    explicit BarChart(int seriesCount = 1, QWidget *parent = nullptr);

    int seriesCount() const { return int(m_series.size()); }
    void setSeriesCount(int count); // 1 or 2
    QString seriesCaption(int series) const;
    void setSeriesCaption(int series, const QString &caption);
    QString series0Caption() const { return seriesCaption(0); }
    void setSeries0Caption(const QString &caption) { setSeriesCaption(0, caption); }
    QString series1Caption() const { return seriesCaption(1); }
    void setSeries1Caption(const QString &caption) { setSeriesCaption(1, caption); }
    QString title() const;
    void setTitle(const QString &title);
    bool valueMarks() const { return m_marks; }
    void setValueMarks(bool on);

    void clearSeries(int series);
    void addPoint(int series, double value, const QString &label);
    // Clears the series and adds one point per row, read through a cursor
    // clone; the dataset's cursor does not move.
    void fillSeries(int series, dataset::TClientDataSet &rows, const QString &valueField, const QString &labelField);
    int pointCount(int series) const;
    double value(int series, int point) const;
    QString label(int series, int point) const;

private:
    struct Series {
        QString caption;
        std::vector<std::pair<QString, double>> points;
    };
    void rebuild();

    std::vector<Series> m_series;
    bool m_marks = true;
    int m_tag = 0;
};

} // namespace kt::widgets
