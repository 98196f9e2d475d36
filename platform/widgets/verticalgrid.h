#pragma once

#include "platform/widgets/celldelegate.h"
#include "platform/widgets/verticalgridmodel.h"

#include <QFrame>
#include <QKeyEvent>

class QIdentityProxyModel;
class QTreeView;

namespace kt::widgets {

// A data-bound vertical grid: fields as rows with captions at the left, in
// categories; one record (the cursor's) or several records side by side.
// Editing, Enter to the next row, and edit buttons that can always be shown.
// The captions stand in a view of their own that scrolls only up and down,
// so that they stay in sight while the records scroll sideways.
class VerticalGrid : public QFrame {
    Q_OBJECT
    Q_PROPERTY(bool multiRecord READ multiRecord WRITE setMultiRecord)
    Q_PROPERTY(int rowHeaderWidth READ rowHeaderWidth WRITE setRowHeaderWidth)
    Q_PROPERTY(int recordWidth READ recordWidth WRITE setRecordWidth)
    Q_PROPERTY(bool editing READ editing WRITE setEditing)
    Q_PROPERTY(bool immediatePost READ immediatePost WRITE setImmediatePost)
    Q_PROPERTY(bool buttonsAlwaysShown READ buttonsAlwaysShown WRITE setButtonsAlwaysShown)
    Q_PROPERTY(bool enterMovesToNextCell MEMBER m_enterMovesToNextCell)
    Q_PROPERTY(QColor color READ backgroundColor WRITE setBackgroundColor)
    Q_PROPERTY(int scrollBars READ scrollBars WRITE setScrollBars)
    Q_PROPERTY(int tag MEMBER m_tag)
public:
    explicit VerticalGrid(QWidget *parent = nullptr);
    ~VerticalGrid() override;

    void setDataSource(dataset::TDataSource *source);
    dataset::TDataSource *dataSource() const { return m_rows->dataSource(); }
    DataSetRows *rows() const { return m_rows; }
    VerticalGridModel *model() const { return m_model; }
    QTreeView *view() const;

    VerticalGridRow *addCategory(const QString &caption);
    VerticalGridRow *addRow(const QString &dataField, const QString &caption,
                            const EditorProperties &editor = EditorProperties(), VerticalGridRow *category = nullptr);
    const QList<VerticalGridRow *> &gridRows() const { return m_gridRows; }
    VerticalGridRow *rowByName(const QString &objectName) const;
    // The row's text for the cursor's record.
    QString displayText(const VerticalGridRow *row) const;
    VerticalGridRow *focusedRow() const;
    // Puts the focus on a row (of the cursor's record).
    void focusRow(VerticalGridRow *row);
    // The text of the editor open in the focused row, or the row's text.
    QString editorText() const;
    // Where a row's cell of the cursor's record is, in this grid's coordinates.
    QRect rowRect(const VerticalGridRow *row) const;
    // Opens the editor of the focused row with the caret at the end.
    void editFocusedRow();

    bool multiRecord() const { return m_model->multiRecord(); }
    void setMultiRecord(bool on);
    int rowHeaderWidth() const;
    void setRowHeaderWidth(int width);
    int recordWidth() const { return m_recordWidth; }
    void setRecordWidth(int width);
    bool editing() const { return m_model->isEditable(); }
    void setEditing(bool on) { m_model->setEditable(on); }
    bool immediatePost() const { return m_model->immediatePost(); }
    void setImmediatePost(bool on) { m_model->setImmediatePost(on); }
    bool buttonsAlwaysShown() const { return m_buttonsAlwaysShown; }
    void setButtonsAlwaysShown(bool on);
    QColor backgroundColor() const { return m_look.styles.background; }
    void setBackgroundColor(const QColor &color);
    const ViewStyles &styles() const { return m_look.styles; }
    void setStyles(const ViewStyles &styles);
    int scrollBars() const;
    void setScrollBars(int which);

signals:
    void editValueChanged(kt::widgets::VerticalGridRow *row);
    void editButtonClicked(kt::widgets::VerticalGridRow *row, int button);
    void rowTextEdited(kt::widgets::VerticalGridRow *row); // typing in a row's editor, before it is committed
    // A key pressed in a row's editor before the editor acts on it; a
    // receiver that accepts the key takes it.
    void rowEditorKeyPressed(kt::widgets::VerticalGridRow *row, QKeyEvent *key);
    void dataError(const QString &message);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rowChanged(VerticalGridRow *row);
    void syncFromCursor();
    void moveToNextRow();
    void moveToPreviousRow();
    void applyColumnWidths();
    void linkViews();

    DataSetRows *m_rows;
    VerticalGridModel *m_model;
    QIdentityProxyModel *m_captionModel;
    QTreeView *m_captions;
    QWidget *m_corner; // under the captions, as high as the records' scroll bar
    QTreeView *m_view;
    CellLook m_look;
    CellDelegate *m_delegate;
    QList<VerticalGridRow *> m_gridRows;
    int m_headerWidth = 100;
    int m_recordWidth = 160;
    bool m_buttonsAlwaysShown = false;
    bool m_enterMovesToNextCell = true;
    bool m_syncing = false;
    int m_tag = 0;
};

} // namespace kt::widgets
