#pragma once

// The pop-up of a search under the editor being typed into: the grid of
// matches (Grid_Search) with its close button, and the panel that says
// nothing was found (Panel_Search_None) with the button that creates the
// missing record. Both float over the document's component area.

#include "platform/dataset/datasource.h"
#include "platform/widgets/grid.h"

#include <QPointer>
#include <QRect>
#include <QString>
#include <vector>

class QLabel;
class QPushButton;
class QToolButton;
class QFrame;
class QWidget;

namespace kt::document {

// One column of the match grid.
struct SearchPopupColumn {
    QString name;      // "c" + component number
    QString field;     // the result column it shows
    QString caption;
    int width = 0;     // the configured width (0: none)
    bool checkBox = false;
};

// Where the pop-up goes: below the editor (2 pixels apart) within the area,
// moved left when it would leave the area at the right, above the editor
// when it would leave it at the bottom and there is room there.
QRect searchPopupGeometry(const QRect &editor, const QSize &size, const QSize &area);

// The width the columns take: each shown column its best width, widened to
// its configured width while the total stays within 600 pixels.
std::vector<int> searchColumnWidths(const std::vector<int> &best, const std::vector<int> &configured);

class SearchPopup {
public:
    explicit SearchPopup(QWidget *area);
    ~SearchPopup();
    SearchPopup(const SearchPopup &) = delete;
    SearchPopup &operator=(const SearchPopup &) = delete;

    widgets::Grid *grid() const { return m_grid; }
    QPushButton *newButton() const { return m_newButton; }
    QToolButton *closeButton() const { return m_close; }
    QToolButton *noResultCloseButton() const { return m_noneClose; }

    // The columns of a search definition (the grid is made anew for them).
    void setColumns(const std::vector<SearchPopupColumn> &columns);
    // Shows the matches under the editor (area coordinates); editorHeight sizes the rows.
    void showResults(dataset::TClientDataSet &results, const QRect &editor);
    // Shows that nothing was found; a non-empty caption adds the "new" button.
    void showNoResult(const QRect &editor, const QString &label, const QString &newCaption, int newWidth);
    void hide();

    bool resultsShown() const;
    bool noResultShown() const;
    bool shown() const { return resultsShown() || noResultShown(); }

private:
    void makeGrid(const std::vector<SearchPopupColumn> &columns);
    void placeCloseButton(const QRect &place); // at the pop-up's top-right corner

    QPointer<QWidget> m_area;
    dataset::TDataSource m_source;
    QPointer<widgets::Grid> m_grid; // a child of the area, which may go first
    QToolButton *m_close = nullptr;
    QFrame *m_none = nullptr;
    QLabel *m_noneLabel = nullptr;
    QPushButton *m_newButton = nullptr;
    QToolButton *m_noneClose = nullptr;
};

} // namespace kt::document
