#pragma once

#include "platform/widgets/alignlayout.h"

#include <QFrame>

namespace kt::widgets {

// A container whose children are laid out by alignment (see AlignLayout),
// with an optional caption drawn in its middle and its own colour.
class Panel : public QFrame {
    Q_OBJECT
    Q_PROPERTY(QString caption READ caption WRITE setCaption)
    Q_PROPERTY(QColor color READ color WRITE setColor)
    Q_PROPERTY(bool bevel READ bevel WRITE setBevel)
public:
    explicit Panel(QWidget *parent = nullptr);

    AlignLayout *alignLayout() const { return m_layout; }
    // Adds a child control with an alignment (Align::None keeps its geometry).
    void addControl(QWidget *control, Align align = Align::None);

    QString caption() const { return m_caption; }
    void setCaption(const QString &caption);
    QColor color() const { return m_color; } // invalid: the parent's colour
    void setColor(const QColor &color);
    bool bevel() const { return frameShape() != QFrame::NoFrame; }
    void setBevel(bool on);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AlignLayout *m_layout;
    QString m_caption;
    QColor m_color;
};

// Applies a background colour to any control; an invalid colour gives the
// parent's colour back.
void setBackgroundColor(QWidget *widget, const QColor &color);

} // namespace kt::widgets
