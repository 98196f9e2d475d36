#pragma once

#include <QLineEdit>

namespace kt::widgets {

// The caption beside a stand-alone editor: a flat, read-only box with the
// caption centred, out of the tab order, shown and hidden with the control
// it belongs to.
class CaptionBox : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(QString caption READ text WRITE setText)
    Q_PROPERTY(QColor color READ color WRITE setColor)
public:
    explicit CaptionBox(const QString &caption, QWidget *parent = nullptr);

    QColor color() const;
    void setColor(const QColor &color);

    // Shows and hides this box whenever the owner is shown or hidden.
    void follow(QWidget *owner);
    QWidget *owner() const { return m_owner; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_owner = nullptr;
};

} // namespace kt::widgets
