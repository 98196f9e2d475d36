/*
 * Builds and places the search pop-up: a read-only grid of matches with its own close button, and
 * a no-result panel with a label, an optional new button and a close button, all laid over the
 * area widget. makeGrid rebuilds the grid on each setColumns. The grid reads results through
 * m_source, so showResults only points m_source at the result table. showResults hides empty text
 * columns and widens columns through searchColumnWidths. It then clamps the pop-up's size and
 * places it with searchPopupGeometry below the editor, or above it when below does not fit.
 */
#include "client/document/searchpopup.h"

#include "client/document/popupdrag.h"
#include "platform/widgets/grid.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QTreeView>

namespace kt::document {

namespace {

constexpr int kMaxColumnsTotal = 600;
constexpr int kMinWidth = 224;
constexpr int kMaxWidth = 624;
constexpr int kMaxHeight = 300;
constexpr int kGap = 2;

// Columns other than numbers, dates and times count as text.
bool isTextColumn(dataset::FieldType type)
{
    using dataset::FieldType;
    return !dataset::isNumericType(type) && type != FieldType::Date && type != FieldType::Time && type != FieldType::DateTime;
}

} // namespace

// Places the pop-up 2 px below the editor. For example, with the editor at x 150 and a 224-wide
// pop-up in a 300-wide area, the right edge 373 overflows, so it moves left to 76. It goes above
// the editor only when it overflows the bottom and there is room above. Otherwise it stays below,
// overflowing.
QRect searchPopupGeometry(const QRect &editor, const QSize &size, const QSize &area)
{
    QRect r(QPoint(editor.left(), editor.bottom() + 1 + kGap), size);
    if (r.right() >= area.width())
        r.moveLeft(std::max(0, area.width() - size.width()));
    if (r.bottom() >= area.height() && editor.top() - kGap - size.height() >= 0)
        r.moveBottom(editor.top() - 1 - kGap);
    return r;
}

// Grows best-fit widths toward the configured ones, left to right, never shrinking them and
// keeping the total at most 600. For example, best {200,300} with configured {300,400} gives
// {300,300}: the first column takes the last 100 px of room and the loop stops.
std::vector<int> searchColumnWidths(const std::vector<int> &best, const std::vector<int> &configured)
{
    std::vector<int> widths = best;
    int total = 0;
    for (int w : widths)
        total += w;
    for (size_t i = 0; i < widths.size() && i < configured.size(); ++i) {
        const int more = configured[i] - widths[i];
        if (more <= 0)
            continue;
        const int room = kMaxColumnsTotal - total;
        if (room <= 0)
            break;
        const int add = std::min(more, room);
        widths[i] += add;
        total += add;
    }
    return widths;
}

SearchPopup::SearchPopup(QWidget *area)
    : m_area(area)
{
    // The close button is a child of the area, not of the grid, so it survives grid rebuilds;
    // placeCloseButton moves it.
    m_close = new QToolButton(area);
    m_close->setObjectName(QStringLiteral("Grid_Search_Close_Button"));
    m_close->setText(QStringLiteral("✕"));
    m_close->setAutoRaise(true);
    // The button takes no focus when clicked, so focus stays in the editor being typed in.
    m_close->setFocusPolicy(Qt::NoFocus);
    m_close->hide();

    m_none = new QFrame(area);
    m_none->setObjectName(QStringLiteral("Panel_Search_None"));
    m_none->setFrameShape(QFrame::Box);
    m_none->setAutoFillBackground(true);
    auto *row = new QHBoxLayout(m_none);
    row->setContentsMargins(6, 3, 3, 3);
    m_noneLabel = new QLabel(m_none);
    m_noneLabel->setObjectName(QStringLiteral("Grid_Search_New_Label"));
    m_newButton = new QPushButton(m_none);
    m_newButton->setObjectName(QStringLiteral("Grid_Search_new_Button"));
    m_noneClose = new QToolButton(m_none);
    m_noneClose->setObjectName(QStringLiteral("Grid_Search_None_Close_Button"));
    m_noneClose->setText(QStringLiteral("✕"));
    m_noneClose->setAutoRaise(true);
    m_noneClose->setFocusPolicy(Qt::NoFocus);
    row->addWidget(m_noneLabel, 1);
    row->addWidget(m_newButton);
    row->addWidget(m_noneClose);
    m_none->hide();
    // Builds an empty grid so m_grid exists from the start; hide and showNoResult use it without a
    // null check.
    makeGrid({});
}

SearchPopup::~SearchPopup()
{
    // The grid goes before the data source it shows.
    delete m_grid;
}

void SearchPopup::makeGrid(const std::vector<SearchPopupColumn> &columns)
{
    // Deleting the old grid also ends its signal connections and event filters, which is why
    // search.cpp sets them again after setColumns.
    delete m_grid;
    m_grid = new widgets::Grid(m_area);
    m_grid->setObjectName(QStringLiteral("Grid_Search"));
    m_grid->setEditing(false);
    m_grid->setCellSelect(false);
    m_grid->setShowIndicator(false);
    m_grid->setShowFooter(false);
    m_grid->setShowBands(false);
    m_grid->setSortingEnabled(false);
    m_grid->setColumnFiltersEnabled(false);
    m_grid->setEnterMovesToNextCell(false);
    m_grid->setFrameShape(QFrame::Box);
    for (const SearchPopupColumn &c : columns) {
        widgets::ViewColumn *column = m_grid->addColumn(
            c.field, c.caption, c.checkBox ? widgets::EditorProperties::of(widgets::EditorKind::CheckBox) : widgets::EditorProperties());
        column->setObjectName(c.name);
        // The configured width is kept in the tag, and showResults reads it back as the width to
        // grow toward.
        column->setTag(c.width);
    }
    m_grid->setDataSource(&m_source);
    // Dragged to another place or size, the close button goes along.
    auto *dragger = new PopupDragger(m_grid, [this](const QRect &place) { placeCloseButton(place); });
    dragger->watch(m_grid->view()->viewport());
    m_grid->hide();
}

void SearchPopup::placeCloseButton(const QRect &place)
{
    // Sits 24 px in from the pop-up's right edge, on its top line, and is raised above the grid.
    m_close->move(place.right() + 1 - 24, place.top());
    m_close->raise();
}

void SearchPopup::setColumns(const std::vector<SearchPopupColumn> &columns)
{
    makeGrid(columns);
}

void SearchPopup::showResults(dataset::TClientDataSet &results, const QRect &editor)
{
    m_none->hide();
    // The data source is rebound only when the result table changes.
    if (m_source.dataSet() != &results)
        m_source.setDataSet(&results);
    // A text column among the first eight with nothing in it stays out.
    for (int i = 0; i < m_grid->columnCount(); ++i) {
        widgets::ViewColumn *column = m_grid->column(i);
        const dataset::TField *f = results.findField(column->dataField());
        // Only text columns among the first eight can be hidden. The row loop stops at the first
        // row with text, and a column whose field is absent from the results stays visible.
        bool empty = i < 8 && f && isTextColumn(f->dataType());
        for (int row = 0; empty && row < results.recordCount(); ++row)
            empty = m_grid->displayText(row, column).trimmed().isEmpty();
        column->setVisible(!empty);
    }
    m_grid->applyBestFit();
    std::vector<int> best, configured;
    const QList<widgets::ViewColumn *> shown = m_grid->visibleColumns();
    for (widgets::ViewColumn *column : shown) {
        best.push_back(column->width());
        configured.push_back(column->tag());
    }
    const std::vector<int> widths = searchColumnWidths(best, configured);
    int total = 0;
    for (size_t i = 0; i < widths.size(); ++i) {
        shown[int(i)]->setWidth(widths[i]);
        total += widths[i];
    }
    // The columns' total plus 24 px, clamped to 224–624 px; for example, a total of 550 gives 574,
    // and a total of 100 gives 224.
    const int width = std::clamp(total + 24, kMinWidth, kMaxWidth);
    const int rowHeight = editor.height() + 3;
    const int header = m_grid->view()->header()->isHidden() ? 0 : m_grid->view()->header()->sizeHint().height();
    // Rows are 3 px taller than the editor. For example, a 24 px editor, a 20 px header, 5 rows
    // and a 1 px frame give 20+135+2+2=159, and the height is capped at 300.
    const int height = std::min(kMaxHeight, header + results.recordCount() * rowHeight + 2 + 2 * m_grid->frameWidth());
    const QRect place = searchPopupGeometry(editor, QSize(width, height), m_area ? m_area->size() : QSize(width, height));
    m_grid->setGeometry(place);
    m_grid->show();
    m_grid->raise();
    m_close->resize(22, 22);
    m_close->show();
    placeCloseButton(place);
}

void SearchPopup::showNoResult(const QRect &editor, const QString &label, const QString &newCaption, int newWidth)
{
    m_grid->hide();
    m_close->hide();
    m_noneLabel->setText(label);
    // An empty caption hides the new button and leaves its width alone.
    m_newButton->setVisible(!newCaption.isEmpty());
    m_newButton->setText(newCaption);
    if (!newCaption.isEmpty())
        m_newButton->setFixedWidth(newWidth);
    m_none->adjustSize();
    // The panel is at least 224 px wide, the same minimum as the match grid.
    const QSize size(std::max(m_none->sizeHint().width(), kMinWidth), m_none->sizeHint().height());
    m_none->setGeometry(searchPopupGeometry(editor, size, m_area ? m_area->size() : size));
    m_none->show();
    m_none->raise();
}

void SearchPopup::hide()
{
    m_grid->hide();
    m_close->hide();
    m_none->hide();
}

bool SearchPopup::resultsShown() const
{
    // Visibility is checked relative to the area, so the answer does not depend on whether the
    // area itself is on screen.
    return m_grid && m_grid->isVisibleTo(m_area);
}

bool SearchPopup::noResultShown() const
{
    return m_none && m_none->isVisibleTo(m_area);
}

} // namespace kt::document
