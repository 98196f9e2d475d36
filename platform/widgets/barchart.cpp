/*
 * Keeps one or two series of labelled values and redraws the whole chart from them after every
 * change. Each setter or point edit stores its value in m_series, then calls rebuild. rebuild
 * removes all series and axes and adds one bar series with a bar set per series, a category axis
 * and a value axis. Categories are merged across series by label.
 */
#include "platform/widgets/barchart.h"

#include "platform/dataset/clientdataset.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QValueAxis>

namespace kt::widgets {

BarChart::BarChart(int seriesCount, QWidget *parent)
    : QChartView(new QChart, parent)
{
    setRenderHint(QPainter::Antialiasing);
    chart()->legend()->setAlignment(Qt::AlignBottom);
    setSeriesCount(seriesCount);
}

void BarChart::setSeriesCount(int count)
{
    // Counts are clamped to 1..2, so 0 gives one series and 5 gives two; growing adds an empty
    // series and shrinking drops the last one.
    m_series.resize(size_t(std::clamp(count, 1, 2)));
    rebuild();
}

QString BarChart::seriesCaption(int series) const
{
    // An out-of-range index gives an empty caption; the setters below ignore such indexes.
    return series >= 0 && series < seriesCount() ? m_series[size_t(series)].caption : QString();
}

void BarChart::setSeriesCaption(int series, const QString &caption)
{
    if (series < 0 || series >= seriesCount())
        return;
    m_series[size_t(series)].caption = caption;
    rebuild();
}

QString BarChart::title() const
{
    return chart()->title();
}

void BarChart::setTitle(const QString &title)
{
    chart()->setTitle(title);
}

void BarChart::setValueMarks(bool on)
{
    m_marks = on;
    rebuild();
}

void BarChart::clearSeries(int series)
{
    if (series < 0 || series >= seriesCount())
        return;
    m_series[size_t(series)].points.clear();
    rebuild();
}

void BarChart::addPoint(int series, double value, const QString &label)
{
    if (series < 0 || series >= seriesCount())
        return;
    m_series[size_t(series)].points.emplace_back(label, value);
    rebuild();
}

void BarChart::fillSeries(int series, dataset::TClientDataSet &rows, const QString &valueField, const QString &labelField)
{
    if (series < 0 || series >= seriesCount())
        return;
    dataset::TClientDataSet walker;
    walker.cloneCursor(rows, false);
    const dataset::TField *value = walker.fieldByName(valueField);
    const dataset::TField *label = walker.fieldByName(labelField);
    auto &points = m_series[size_t(series)].points;
    // The series is emptied before the walk, so an empty dataset leaves it with no points.
    points.clear();
    for (walker.first(); !walker.eof(); walker.next())
        points.emplace_back(label->asString(), value->asFloat());
    rebuild();
}

int BarChart::pointCount(int series) const
{
    return series >= 0 && series < seriesCount() ? int(m_series[size_t(series)].points.size()) : 0;
}

double BarChart::value(int series, int point) const
{
    // pointCount is 0 for a bad series, so this one check also guards the series index.
    return point >= 0 && point < pointCount(series) ? m_series[size_t(series)].points[size_t(point)].second : 0.0;
}

QString BarChart::label(int series, int point) const
{
    return point >= 0 && point < pointCount(series) ? m_series[size_t(series)].points[size_t(point)].first : QString();
}

void BarChart::rebuild()
{
    QChart *c = chart();
    // Everything is made anew, so no axis or set from an earlier state stays on the chart.
    c->removeAllSeries();
    for (QAbstractAxis *axis : c->axes())
        c->removeAxis(axis);

    // Categories in the order they first appear in any series.
    QStringList categories;
    for (const Series &s : m_series)
        for (const auto &p : s.points)
            if (!categories.contains(p.first))
                categories.append(p.first);

    auto *bars = new QBarSeries;
    double top = 0;
    for (const Series &s : m_series) {
        auto *set = new QBarSet(s.caption);
        // Every set gets one slot per category, zero where the series has no point with that
        // label, so the sets stay aligned.
        std::vector<double> values(size_t(categories.size()), 0.0);
        for (const auto &p : s.points) {
            // Points sharing a label in one series add up into one bar: labels a, b, a with 1, 2,
            // 3 give a=4 and b=2.
            values[size_t(categories.indexOf(p.first))] += p.second;
            top = std::max(top, p.second);
        }
        for (double v : values)
            set->append(v);
        set->setLabelColor(QColor(0x30, 0x30, 0x30));
        bars->append(set);
    }
    bars->setLabelsVisible(m_marks);
    bars->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    bars->setLabelsFormat(QStringLiteral("@value"));
    bars->setLabelsPrecision(6);
    c->addSeries(bars);
    auto *x = new QBarCategoryAxis;
    x->append(categories);
    if (categories.size() > 6)
        x->setLabelsAngle(-40); // long names side by side would be cut
    c->addAxis(x, Qt::AlignBottom);
    bars->attachAxis(x);
    auto *y = new QValueAxis;
    // The axis reaches 15% above the largest point, for example 10 gives 11.5; with no positive
    // value it spans 0 to 1.
    y->setRange(0, top > 0 ? top * 1.15 : 1);
    c->addAxis(y, Qt::AlignLeft);
    bars->attachAxis(y);
    // The legend shows for two series, or for one series only when it has a caption.
    c->legend()->setVisible(seriesCount() > 1 || !m_series.front().caption.isEmpty());
}

} // namespace kt::widgets
