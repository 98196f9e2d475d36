#pragma once

#include <QLabel>

namespace kt::dataset {
class TClientDataSet;
}

namespace kt::shell {

// A caption of the menu page that answers the mouse: it tells when the mouse
// enters or leaves it, when it is clicked with the left button, pressed and
// released, and when a context menu is asked for.
class TMenuLabel : public QLabel {
    Q_OBJECT
public:
    explicit TMenuLabel(QWidget *parent = nullptr);

signals:
    void entered();
    void left();
    void pressed();
    void released();
    void clicked();
    void contextMenuAt(const QPoint &globalPos);

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
};

// A picture of the menu page bound to one column of the page's one-row
// picture dataset. Switching between the small and the large picture is a
// change of the bound column; the picture is drawn at the control's size.
// A column that is missing or empty leaves the control blank.
class TMenuPicture : public TMenuLabel {
    Q_OBJECT
public:
    TMenuPicture(const dataset::TClientDataSet *pictures, QWidget *parent = nullptr);

    QString dataField() const { return m_field; }
    void setDataField(const QString &field);
    bool hasPicture() const { return !m_picture.isNull(); }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void showPicture();

    const dataset::TClientDataSet *m_pictures;
    QString m_field;
    QPixmap m_picture;
};

} // namespace kt::shell
