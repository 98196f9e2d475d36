/*
 * Paints and edits model cells from the EditorProperties pointer that each index carries in
 * BandedModel::EditorRole. paintCell fills the background, draws any always-shown buttons, draws
 * the content by editor kind and then draws the grid lines. editorEvent handles clicks on those
 * buttons and check box toggles without opening an editor. Other kinds get a ValueEditor from
 * createEditor, whose signals commit and close it through the view it lives in and are sent on as
 * the delegate's signals with the cell's persistent index. The most recently created editor and
 * its cell are remembered for activeEditor and editCell.
 */
#include "platform/widgets/celldelegate.h"
#include "platform/widgets/bandedmodel.h"
#include "platform/widgets/pictureeditor.h"
#include "platform/widgets/valueeditor.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

namespace kt::widgets {

namespace {
// Width in pixels of each button laid out from a cell's right edge.
constexpr int kButtonWidth = 18;
// Colour of the grid lines and of the progress bar frame.
const QColor kLineColor(0xD4, 0xD4, 0xD4);

dataset::FieldType fieldTypeOf(const QModelIndex &index)
{
    return dataset::FieldType(index.data(BandedModel::FieldTypeRole).toInt());
}

// Kinds the delegate paints itself; createEditor opens no editor for them.
bool drawnKind(EditorKind kind)
{
    return kind == EditorKind::CheckBox || kind == EditorKind::Picture || kind == EditorKind::ProgressBar;
}
} // namespace

CellDelegate::CellDelegate(const CellLook *look, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_look(look)
{
}

const EditorProperties *CellDelegate::editorOf(const QModelIndex &index)
{
    const QVariant v = index.data(BandedModel::EditorRole);
    // The model packs the properties' address into a quintptr, so the pointer lives only as long
    // as the object the model points at; an index without the role yields nullptr.
    return v.isValid() ? reinterpret_cast<const EditorProperties *>(v.value<quintptr>()) : nullptr;
}

std::vector<QRect> CellDelegate::buttonRects(const QRect &cell, const EditorProperties &editor)
{
    // Hidden buttons keep default null rects so that indices match editor.buttons, and visible
    // ones are laid out right to left. For example, a cell whose right edge is 99 with buttons
    // visible, hidden, visible gives button 2 at x 82..99, leaves button 1 null and puts button 0
    // at x 64..81.
    std::vector<QRect> rects(size_t(editor.buttons.size()));
    int right = cell.right();
    for (int i = int(editor.buttons.size()) - 1; i >= 0; --i) {
        if (!editor.buttons.at(i).visible)
            continue;
        rects[size_t(i)] = QRect(right - kButtonWidth + 1, cell.top(), kButtonWidth, cell.height());
        right -= kButtonWidth;
    }
    return rects;
}

QSize CellDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // The height depends on the font only, text height plus 6 pixels, whatever the base size hint
    // says.
    size.setHeight(option.fontMetrics.height() + 6);
    return size;
}

void CellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    paintCell(painter, option, index);
}

void CellDelegate::paintCell(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const EditorProperties *editor = editorOf(index);
    const auto *view = qobject_cast<const QAbstractItemView *>(option.widget);
    // The view also counts as focused while an editor or any other child inside it holds the
    // focus.
    const bool viewFocused = view && (view->hasFocus() || view->isAncestorOf(QApplication::focusWidget()));
    bool selected = option.state & QStyle::State_Selected;
    // With hideSelection, the selection shows only while the view has the focus.
    if (selected && m_look->hideSelection && !viewFocused)
        selected = false;
    const int merge = index.data(BandedModel::MergeRole).toInt();
    const QRect rect = option.rect;

    QColor background = m_look->styles.background;
    const QVariant own = index.data(Qt::BackgroundRole);
    if (own.isValid())
        background = own.value<QColor>();
    // The selection colour overrides the cell's own background role, and an unfocused view uses
    // the inactive selection colour.
    if (selected)
        background = viewFocused ? m_look->styles.selection : m_look->styles.inactiveSelection;
    painter->save();
    painter->fillRect(rect, background);
    // The text and focus frame colour is derived from the final background, so it stays readable
    // on selection and custom colours alike.
    const QColor textColor = textColorOn(background);

    // There are 3 pixels of text padding on each side, and any shown buttons shrink this area
    // further.
    QRect content = rect.adjusted(3, 0, -3, 0);
    if (editor && editor->kind == EditorKind::ButtonEdit && editor->buttonsAlwaysShown) {
        const std::vector<QRect> rects = buttonRects(rect, *editor);
        for (size_t i = 0; i < rects.size(); ++i) {
            if (rects[i].isNull())
                continue;
            QStyleOptionButton button;
            button.rect = rects[i].adjusted(0, 1, -1, -1);
            button.state = QStyle::State_Enabled | QStyle::State_Raised;
            button.text = buttonGlyphText(editor->buttons.at(int(i)));
            QApplication::style()->drawControl(QStyle::CE_PushButton, &button, painter);
            // The text stops 2 pixels left of the leftmost button drawn.
            content.setRight(std::min(content.right(), rects[i].left() - 2));
        }
    }

    // A cell merged with the one above draws only its background and lines, so only the first cell
    // of a merged run shows the value.
    if (!(merge & BandedModel::MergedAbove)) {
        const QVariant stored = index.data(BandedModel::StoredValueRole);
        const EditorKind kind = editor ? editor->kind : EditorKind::Text;
        if (kind == EditorKind::CheckBox) {
            QStyleOptionButton box;
            const int side = QApplication::style()->pixelMetric(QStyle::PM_IndicatorWidth);
            box.rect = QRect(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
            // editor cannot be null here, because a null editor makes kind Text.
            box.state = QStyle::State_Enabled | (editor->isChecked(fieldTypeOf(index), stored) ? QStyle::State_On : QStyle::State_Off);
            QApplication::style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter);
        } else if (kind == EditorKind::Picture) {
            paintPicture(painter, rect.adjusted(1, 1, -1, -1), stored.toByteArray(), editor->stretchPicture);
        } else if (kind == EditorKind::ProgressBar) {
            // The percent is clamped to 0..100 and scales the track's inner width; for example, a
            // track 101 pixels wide at 50 percent fills 50 pixels.
            const double percent = std::clamp(editor->editValue(fieldTypeOf(index), stored).toDouble(), 0.0, 100.0);
            const QRect track = rect.adjusted(2, 3, -2, -3);
            painter->setPen(kLineColor);
            painter->drawRect(track);
            painter->fillRect(QRect(track.left() + 1, track.top() + 1, int((track.width() - 1) * percent / 100.0),
                                    track.height() - 1),
                              QColor(0x00, 0xFF, 0x00));
        } else {
            // A missing alignment role reads as 0, and left with vertical centring is used
            // instead.
            const Qt::Alignment alignment = Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt());
            painter->setPen(textColor);
            const QVariant font = index.data(Qt::FontRole);
            painter->setFont(font.isValid() ? font.value<QFont>() : option.font);
            // simplified() folds line breaks and runs of whitespace into single spaces so the
            // value fits on one line, and text that is still too wide ends in an ellipsis.
            const QString text = option.fontMetrics.elidedText(index.data(Qt::DisplayRole).toString().simplified(),
                                                               Qt::ElideRight, content.width());
            painter->drawText(content, int(alignment ? alignment : Qt::AlignLeft | Qt::AlignVCenter), text);
        }
    }

    painter->setPen(kLineColor);
    const GridLines lines = m_look->lines;
    // The bottom line is left out where the cell merges with the one below, so a merged run reads
    // as one cell.
    if ((lines == GridLines::Both || lines == GridLines::Horizontal) && !(merge & BandedModel::MergedBelow))
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    if (lines == GridLines::Both || lines == GridLines::Vertical)
        painter->drawLine(rect.topRight(), rect.bottomRight());
    // The dotted focus frame appears only in a focused view that does not hide selection and that
    // selects single cells rather than whole rows.
    if ((option.state & QStyle::State_HasFocus) && viewFocused && !m_look->hideSelection && view
        && view->selectionBehavior() == QAbstractItemView::SelectItems) {
        painter->setPen(QPen(textColor, 1, Qt::DotLine));
        painter->drawRect(rect.adjusted(0, 0, -1, -1));
    }
    painter->restore();
}

namespace {

// The view's own hands for ending an edit. Several views may share one
// delegate (the fixed columns beside a grid); the delegate's signals would
// reach them all, so an editor is handed to the view it lives in.
struct ViewSlots : QAbstractItemView {
    using QAbstractItemView::closeEditor;
    using QAbstractItemView::commitData;
};

// Walks up from the editor's parent to the nearest item view; nullptr when the editor is not
// inside one.
QAbstractItemView *owningView(QWidget *editor)
{
    for (QWidget *w = editor ? editor->parentWidget() : nullptr; w; w = w->parentWidget())
        if (auto *view = qobject_cast<QAbstractItemView *>(w))
            return view;
    return nullptr;
}

// Takes the editor's value into the model (when committing) and closes it.
void finishEditor(QWidget *editor, bool commit)
{
    // Without a view the editor is left as it is.
    QAbstractItemView *view = owningView(editor);
    if (!view)
        return;
    // The member pointers reach the view's protected commitData and closeEditor through the public
    // using-declarations of ViewSlots. The value is committed before closing, and a cancel closes
    // with RevertModelCache so the view asks the model to revert.
    if (commit)
        (view->*&ViewSlots::commitData)(editor);
    (view->*&ViewSlots::closeEditor)(editor, commit ? QAbstractItemDelegate::NoHint : QAbstractItemDelegate::RevertModelCache);
}

} // namespace

QWidget *CellDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const
{
    const EditorProperties *editor = editorOf(index);
    // Cells without properties and drawn kinds return nullptr, so the view opens nothing.
    if (!editor || drawnKind(editor->kind))
        return nullptr;
    ValueEditor *widget = createValueEditor(*editor, fieldTypeOf(index), parent);
    widget->setAutoFillBackground(true);
    // A persistent index follows the cell if rows move, and once the cell is gone the signals that
    // would carry it are not sent.
    const QPersistentModelIndex where(index);
    // Connections need a non-const context and emitter, which a const method cannot supply
    // otherwise.
    auto *self = const_cast<CellDelegate *>(this);
    connect(widget, &ValueEditor::finishRequested, self, [self, widget](bool accept) {
        // Enter commits and closes before enterPressed, so listeners already find the value in the
        // model; any other finish closes without committing.
        if (accept) {
            finishEditor(widget, true);
            emit self->enterPressed();
        } else {
            finishEditor(widget, false);
        }
    });
    connect(widget, &ValueEditor::valueEdited, self, [self, widget, where] {
        // A pick from a list is complete at once: it reaches the dataset now.
        if (widget->finishesOnChange())
            if (QAbstractItemView *view = owningView(widget))
                (view->*&ViewSlots::commitData)(widget);
        // A lost cell still lets a list pick commit, but textEdited is not sent.
        if (where.isValid())
            emit self->textEdited(where);
    });
    connect(widget, &ValueEditor::buttonClicked, self, [self, where](int button) {
        if (where.isValid())
            emit self->buttonClicked(where, button);
    });
    connect(widget, &ValueEditor::keyPressed, self, [self, where](QKeyEvent *key) {
        if (where.isValid())
            emit self->editorKeyPressed(where, key);
    });
    // The editor hands Tab to the delegate instead of moving the focus itself, and tabPressed
    // follows only after the value is committed and the editor closed.
    widget->setTakesTab(true);
    connect(widget, &ValueEditor::tabRequested, self, [self, widget](bool backwards) {
        finishEditor(widget, true);
        emit self->tabPressed(backwards);
    });
    // Only the latest editor is remembered; the QPointer becomes null when that editor is
    // destroyed.
    m_active = widget;
    m_activeIndex = where;
    return widget;
}

ValueEditor *CellDelegate::activeEditor() const
{
    return m_active.data();
}

void CellDelegate::editCell(QAbstractItemView *view, const QModelIndex &index)
{
    if (!index.isValid())
        return;
    ValueEditor *open = activeEditor();
    // If the same cell is already open, its value is refreshed from the model and the editor
    // refocused instead of reopened.
    if (open && open->isVisible() && m_activeIndex == index) {
        setEditorData(open, index);
        open->setFocus();
    } else {
        // An editor open in another cell is committed and closed before the view opens the new
        // one.
        if (open && open->isVisible())
            finishEditor(open, true);
        // view->edit creates the editor through createEditor, which updates m_active before the
        // caret is placed below.
        view->setFocus();
        view->edit(index);
    }
    // Puts the caret at the end of the editor's first line edit without selecting anything.
    if (ValueEditor *editor = activeEditor())
        if (auto *line = editor->findChild<QLineEdit *>())
            line->end(false);
}

void CellDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    // Editors that are not ValueEditors are left untouched, here and in setModelData.
    if (auto *e = qobject_cast<ValueEditor *>(editor))
        e->setStoredValue(index.data(BandedModel::StoredValueRole));
}

void CellDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    // Whether the value is taken is up to the model's setData.
    if (auto *e = qobject_cast<ValueEditor *>(editor))
        model->setData(index, e->fieldValue(), Qt::EditRole);
}

void CellDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // One pixel less on the right and bottom keeps the cell's grid lines visible around the
    // editor.
    editor->setGeometry(option.rect.adjusted(0, 0, -1, -1));
}

bool CellDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                               const QModelIndex &index)
{
    const EditorProperties *editor = editorOf(index);
    if (!editor)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    // Only mouse button events count as mouse input; for any other event mouse is null.
    const auto *mouse = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease
            || event->type() == QEvent::MouseButtonDblClick
        ? static_cast<QMouseEvent *>(event)
        : nullptr;

    // Any mouse event on a shown button is consumed so it neither selects nor opens an editor, and
    // only a left press sends buttonClicked.
    if (editor->kind == EditorKind::ButtonEdit && editor->buttonsAlwaysShown && mouse) {
        const std::vector<QRect> rects = buttonRects(option.rect, *editor);
        for (size_t i = 0; i < rects.size(); ++i) {
            if (rects[i].contains(mouse->position().toPoint())) {
                if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton)
                    emit buttonClicked(index, int(i));
                return true;
            }
        }
    }

    if (editor->kind == EditorKind::CheckBox) {
        const bool editable = index.flags() & Qt::ItemIsEditable;
        bool toggle = false;
        // The toggle happens on a left release inside the cell, and a double click is consumed so
        // it neither toggles twice nor opens an editor.
        if (mouse && option.rect.contains(mouse->position().toPoint())) {
            toggle = event->type() == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton;
            if (event->type() == QEvent::MouseButtonDblClick)
                return true;
        } else if (event->type() == QEvent::KeyPress) {
            // Space toggles when the view passes the key to the delegate.
            toggle = static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space;
        }
        if (toggle && editable) {
            const dataset::FieldType type = fieldTypeOf(index);
            const bool checked = editor->isChecked(type, index.data(BandedModel::StoredValueRole));
            // Writes the field value for the opposite of the stored state through the model.
            model->setData(index, editor->fieldValue(type, !checked), Qt::EditRole);
            return true;
        }
        // A toggling click or Space on a non-editable cell is still consumed, and other events
        // return false without reaching the base class.
        return toggle;
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

} // namespace kt::widgets
