#pragma once

#include "platform/widgets/editorproperties.h"
#include "platform/widgets/styles.h"

#include <QKeyEvent>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QStyledItemDelegate>



namespace kt::widgets {

class ValueEditor;

enum class GridLines { Both, Horizontal, Vertical, None };

// How the cells of a view look, shared by the view and its delegate.
struct CellLook {
    ViewStyles styles = ViewStyles::defaults();
    GridLines lines = GridLines::Both;
    bool hideSelection = false; // no focus frame, and no selection while the view has no focus
};

// Paints and edits the cells of grids, tree lists and vertical grids from
// the editor properties their model hands out (BandedModel roles): check
// boxes, pictures and progress bars are drawn; check boxes toggle with a
// click; button-edit buttons can be drawn on every cell and clicked without
// opening an editor; the other kinds edit through a ValueEditor.
class CellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    CellDelegate(const CellLook *look, QObject *parent = nullptr);

    static const EditorProperties *editorOf(const QModelIndex &index);
    // Where the shown buttons of a cell are; one entry per button, empty for
    // hidden ones.
    static std::vector<QRect> buttonRects(const QRect &cell, const EditorProperties &editor);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // Paints a cell's background and content without the view's help; also
    // used for cells a view draws itself.
    void paintCell(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;

    // The editor open in a cell and the cell, or nullptr when none is open.
    ValueEditor *activeEditor() const;
    QModelIndex activeIndex() const { return m_activeIndex; }
    // Opens the editor of a view's cell with the caret at the end of its
    // text. An editor already open there shows the cell's value again and
    // takes the focus; one open in another cell is finished first.
    void editCell(QAbstractItemView *view, const QModelIndex &index);

signals:
    void buttonClicked(const QModelIndex &index, int button);
    void enterPressed(); // Enter finished an editor
    void textEdited(const QModelIndex &index); // the user typed or picked something in a cell's editor
    // A key pressed in a cell's editor before the editor acts on it; accepting it takes it.
    void editorKeyPressed(const QModelIndex &index, QKeyEvent *key);
    void tabPressed(bool backwards); // Tab finished an editor

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

private:
    const CellLook *m_look;
    mutable QPointer<ValueEditor> m_active;
    mutable QPersistentModelIndex m_activeIndex;
};

} // namespace kt::widgets
