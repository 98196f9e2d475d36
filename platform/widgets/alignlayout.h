#pragma once

#include <QLayout>

namespace kt::widgets {

// How a control sits in its parent, as in VCL: top, bottom, left and right
// controls take the whole width or height of what is left, in that order;
// the client control fills the rest; unaligned controls keep their geometry.
enum class Align { None, Top, Bottom, Left, Right, Client };

// Lays out a parent's controls by their Align. Controls of one alignment
// stack from their edge inwards, ordered by where they stand (top for top
// controls, the bottom edge for bottom ones, ...), ties in the order they
// were added; hidden controls take no room. Each keeps its own height (top,
// bottom) or width (left, right); the layout only stretches the other way.
class AlignLayout : public QLayout {
    Q_OBJECT
public:
    explicit AlignLayout(QWidget *parent = nullptr);
    ~AlignLayout() override;

    void addWidget(QWidget *widget, Align align);
    void setAlign(QWidget *widget, Align align); // adds the widget when needed
    Align align(const QWidget *widget) const;
    // Lays out again now, after a control changed its size or position.
    void refresh();

    // The parent's AlignLayout, made when the parent has no layout yet;
    // nullptr when the parent has another kind of layout.
    static AlignLayout *of(QWidget *parent);

    void addItem(QLayoutItem *item) override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    int count() const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal | Qt::Vertical; }

private:
    struct Entry {
        QLayoutItem *item;
        Align align;
        int order;
    };
    int indexOf(const QWidget *widget) const;

    QList<Entry> m_entries;
    int m_nextOrder = 0;
};

// Sets a control's alignment in its parent (through the parent's AlignLayout).
void setAlign(QWidget *widget, Align align);
Align alignOf(const QWidget *widget);
// Lays out the control's parent again, when it is laid out by alignment.
void realign(QWidget *widget);

} // namespace kt::widgets
