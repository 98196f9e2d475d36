#pragma once

#include "sampledata.h"

#include <QWidget>

namespace kt::widgets {
class Panel;
class PageControl;
class TabSheet;
} // namespace kt::widgets

// A window that shows every control of the pack bound to the sample data,
// one page per family, for people to look at.
class GalleryWindow : public QWidget {
    Q_OBJECT
public:
    explicit GalleryWindow(QWidget *parent = nullptr);
    ~GalleryWindow() override;

    kt::widgets::PageControl *pages() const { return m_pages; }
    // Shows each page in turn and saves the window as NN-name.png into the
    // folder; returns the files written.
    QStringList saveScreenshots(const QString &folder);

private:
    void buildToolBars();
    void buildGridPage();
    void buildTreePage();
    void buildVerticalGridPage();
    void buildEditorsPage();
    void buildChartPage();
    void buildSheetPage();
    void buildLayoutPage();
    void showStatus();

    SampleData m_data;
    kt::widgets::PageControl *m_pages = nullptr;
    kt::widgets::Panel *m_status = nullptr;
    QStringList m_pageNames; // file names of the screenshots, one per page
};
