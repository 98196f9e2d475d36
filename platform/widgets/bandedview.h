#pragma once

#include "platform/widgets/bandedmodel.h"
#include "platform/widgets/celldelegate.h"
#include "platform/widgets/viewcolumns.h"

#include <QFrame>
#include <QKeyEvent>
#include <QHash>


class QTreeView;
class QVBoxLayout;

namespace kt::widgets {

class BandedHeader;
class BandedTreeView;
class FixedColumns;
class FooterBar;
class RowIndicator;

// What grids and tree lists share: a data-bound view with bands over its
// columns, a footer with summaries, a row indicator, cell or row selection,
// editing through the columns' editors, Enter to the next cell, and a cursor
// kept in step both ways (selecting a row moves the dataset's cursor; moving
// the cursor selects the row).
class BandedView : public QFrame {
    Q_OBJECT
    Q_PROPERTY(bool showBands READ showBands WRITE setShowBands)
    Q_PROPERTY(bool showFooter READ showFooter WRITE setShowFooter)
    Q_PROPERTY(bool showIndicator READ showIndicator WRITE setShowIndicator)
    Q_PROPERTY(bool showHeader READ showHeader WRITE setShowHeader)
    Q_PROPERTY(bool cellSelect READ cellSelect WRITE setCellSelect)
    Q_PROPERTY(bool multiSelect READ multiSelect WRITE setMultiSelect)
    Q_PROPERTY(bool hideSelection READ hideSelection WRITE setHideSelection)
    Q_PROPERTY(bool editing READ editing WRITE setEditing)
    Q_PROPERTY(bool immediatePost READ immediatePost WRITE setImmediatePost)
    Q_PROPERTY(bool enterMovesToNextCell READ enterMovesToNextCell WRITE setEnterMovesToNextCell)
    Q_PROPERTY(int gridLines READ gridLinesValue WRITE setGridLinesValue)
    Q_PROPERTY(int scrollBars READ scrollBars WRITE setScrollBars)
    Q_PROPERTY(QString text READ focusedText)
    Q_PROPERTY(int tag MEMBER m_tag)

public:
    explicit BandedView(QWidget *parent = nullptr);
    ~BandedView() override;

    void setDataSource(dataset::TDataSource *source);
    dataset::TDataSource *dataSource() const;
    DataSetRows *rows() const { return m_rows; }
    BandedModel *model() const { return m_model; }
    QTreeView *view() const;
    BandedHeader *header() const { return m_header; }

    // ----- bands and columns (a view without bands shows its columns in one)
    ViewBand *addBand(const QString &caption);
    int bandCount() const { return int(m_bands.size()); }
    ViewBand *band(int index) const;
    ViewColumn *addColumn(const QString &dataField, const QString &caption,
                          const EditorProperties &editor = EditorProperties());
    int columnCount() const { return int(m_columns.size()); }
    ViewColumn *column(int index) const;
    int columnIndex(const ViewColumn *column) const;
    ViewColumn *columnByName(const QString &objectName) const;
    ViewColumn *columnByField(const QString &field) const;
    const QList<ViewColumn *> &columns() const { return m_columns; }
    // The band a column is shown in: its band index when there is such a band, else the first.
    int bandOf(const ViewColumn *column) const;
    // The shown columns from left to right.
    QList<ViewColumn *> visibleColumns() const;

    // ----- look and behaviour
    const ViewStyles &styles() const { return m_look.styles; }
    void setStyles(const ViewStyles &styles);
    bool showBands() const;
    void setShowBands(bool on);
    bool showFooter() const;
    void setShowFooter(bool on);
    bool showIndicator() const;
    void setShowIndicator(bool on);
    bool showHeader() const;
    void setShowHeader(bool on);
    bool cellSelect() const { return m_cellSelect; }
    void setCellSelect(bool on);
    bool multiSelect() const { return m_multiSelect; }
    void setMultiSelect(bool on);
    bool hideSelection() const { return m_look.hideSelection; }
    void setHideSelection(bool on);
    bool editing() const { return m_editing; }
    void setEditing(bool on);
    bool immediatePost() const;
    void setImmediatePost(bool on);
    bool enterMovesToNextCell() const { return m_enterMovesToNextCell; }
    void setEnterMovesToNextCell(bool on) { m_enterMovesToNextCell = on; }
    GridLines gridLines() const { return m_look.lines; }
    void setGridLines(GridLines lines);
    int scrollBars() const; // 0 none, 1 horizontal, 2 vertical, 3 both
    void setScrollBars(int which);

    // ----- the focused cell and the selection
    int focusedDataRow() const;
    ViewColumn *focusedColumn() const;
    QString focusedText() const;
    void focusCell(int dataRow, ViewColumn *column);
    // The text of the editor open in the focused cell, or the cell's text.
    QString editorText() const;
    // Where a cell is, in this view's coordinates (empty when not shown).
    QRect cellRect(int dataRow, const ViewColumn *column) const;
    // Opens the editor of the focused cell (as F2 does) with the caret at the end.
    void editFocusedCell();
    QList<int> selectedDataRows() const; // dataset rows, in display order
    QString displayText(int dataRow, const ViewColumn *column) const;
    QString footerText(const ViewColumn *column) const;
    // Widens a column (all shown columns when null) to its caption and the
    // texts of the first rows.
    void applyBestFit(ViewColumn *column = nullptr);

    // What the header shows besides captions (grids sort and filter).
    virtual int sortIndicator(int column) const; // 0 none, 1 ascending, 2 descending
    virtual bool hasFilterButton(int column) const;
    virtual bool isFilterActive(int column) const;

    // The width the columns of bands fixed at an edge cover over the
    // scrolling columns (0 when none is fixed there).
    int fixedWidth(BandFixed side) const;

    // The look of cells; for views that paint rows of their own.
    const CellLook &cellLook() const { return m_look; }
    CellDelegate *delegate() const { return m_delegate; }

    int gridLinesValue() const { return int(m_look.lines); }
    void setGridLinesValue(int lines) { setGridLines(GridLines(lines)); }

signals:
    void columnSizeChanged(kt::widgets::ViewColumn *column);
    void columnPosChanged(kt::widgets::ViewColumn *column);
    void editValueChanged(kt::widgets::ViewColumn *column, int dataRow);
    void editButtonClicked(kt::widgets::ViewColumn *column, int dataRow, int button);
    void cellTextEdited(kt::widgets::ViewColumn *column, int dataRow); // typing in a cell, before it is committed
    void cellDoubleClicked(kt::widgets::ViewColumn *column, int dataRow);
    // A key pressed in a cell's editor before the editor acts on it; a
    // receiver that accepts the key takes it.
    void cellEditorKeyPressed(kt::widgets::ViewColumn *column, int dataRow, QKeyEvent *key);
    void dataError(const QString &message);

protected:
    // Subclasses hand in their model once, right after construction.
    void setModel(BandedModel *model);
    QVBoxLayout *topArea() const { return m_topArea; }
    // Whether a column takes a place in the header (grids hide grouped columns).
    virtual bool columnShown(const ViewColumn *column) const;
    // After the model was arranged anew (grids restore their expanded groups).
    virtual void afterReset() {}
    // Rows were opened or closed all at once (which tells no expanded() or
    // collapsed()): the fixed columns follow.
    void expansionChangedInBulk();
    // A column changed its field, visibility, width, band or grouping.
    virtual void columnLayoutChanged(ViewColumn *) {}
    // Lays the columns out again: hidden ones, widths, bands and order.
    void applyColumnLayout();
    void syncFromCursor();
    void relayColumnChange(ViewColumn *column, bool layout);

private:
    friend class BandedTreeView;
    void placeFixedColumns();
    void onViewCurrentChanged(const QModelIndex &current);
    void onSectionMoved(int logical, int oldVisual, int newVisual);
    void onSectionResized(int logical, int oldSize, int newSize);
    void applySelectionMode();
    void reportError(const QString &message);
    void scrollToCurrentSoon();

    DataSetRows *m_rows;
    BandedModel *m_model = nullptr;
    BandedTreeView *m_view;
    BandedHeader *m_header;
    FooterBar *m_footer;
    RowIndicator *m_indicator;
    CellDelegate *m_delegate;
    FixedColumns *m_fixedLeft = nullptr;
    FixedColumns *m_fixedRight = nullptr;
    QVBoxLayout *m_topArea;
    CellLook m_look;
    QList<ViewBand *> m_bands;
    QList<ViewColumn *> m_columns;
    QHash<const ViewColumn *, int> m_ordinal; // order within a band: made, or as the user moved them
    bool m_cellSelect = true;
    bool m_multiSelect = false;
    bool m_editing = true;
    bool m_enterMovesToNextCell = true;
    bool m_syncing = false;
    bool m_viewMoving = false; // the view moved its current row itself (a click, a key)
    bool m_scrollPending = false;
    bool m_layingOut = false;
    int m_tag = 0;
};

} // namespace kt::widgets
