#pragma once

#include "platform/report/preparedreport.h"

#include <QWidget>

// One page of a prepared report as on paper, at a zoom, with a margin of
// desk around it; its size follows the page and the zoom.
namespace kt::report {

class PreviewPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDeskMargin = 16;

    PreviewPage(const PreparedReport &report, QWidget *parent = nullptr);

    void showPage(int page);
    void setZoom(double zoom);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QSize pagePixels() const;

    const PreparedReport &m_report;
    int m_page = 0;
    double m_zoom = 1;
};

} // namespace kt::report
