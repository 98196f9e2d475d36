/*
 * TMenuLabel turns mouse and context-menu events into signals. TMenuPicture extends it to load an
 * image from one column of a picture dataset and redraw it scaled to its size on each resize.
 */
#include "client/shell/menuwidgets.h"
#include "platform/dataset/clientdataset.h"

#include <QContextMenuEvent>
#include <QMouseEvent>

namespace kt::shell {

TMenuLabel::TMenuLabel(QWidget *parent)
    : QLabel(parent)
{
}

void TMenuLabel::enterEvent(QEnterEvent *event)
{
    QLabel::enterEvent(event);
    emit entered();
}

void TMenuLabel::leaveEvent(QEvent *event)
{
    QLabel::leaveEvent(event);
    emit left();
}

void TMenuLabel::mousePressEvent(QMouseEvent *event)
{
    // Only a left press emits pressed, but the base handler runs for every button.
    if (event->button() == Qt::LeftButton)
        emit pressed();
    QLabel::mousePressEvent(event);
}

void TMenuLabel::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    // A click is a release over the control that was pressed (asked before
    // the release handlers move or resize it).
    const bool inside = rect().contains(event->position().toPoint());
    emit released();
    if (inside)
        emit clicked();
}

void TMenuLabel::contextMenuEvent(QContextMenuEvent *event)
{
    // The event does not reach the base class; the position is only sent through the signal.
    emit contextMenuAt(event->globalPos());
}

TMenuPicture::TMenuPicture(const dataset::TClientDataSet *pictures, QWidget *parent)
    : TMenuLabel(parent), m_pictures(pictures)
{
    setAlignment(Qt::AlignCenter);
    setAttribute(Qt::WA_TranslucentBackground);
    setCursor(Qt::PointingHandCursor);
}

void TMenuPicture::setDataField(const QString &field)
{
    // Rebinding to the same column returns early, so the picture is read from the dataset only
    // when the column changes.
    if (field == m_field)
        return;
    m_field = field;
    m_picture = QPixmap();
    // A null dataset, an inactive or empty dataset, a missing column or a null value leaves the
    // picture null, and the control is cleared.
    const dataset::TField *column = m_pictures && m_pictures->active() && !m_pictures->isEmpty() ? m_pictures->findField(field) : nullptr;
    if (column && !column->isNull())
        m_picture.loadFromData(column->asBytes());
    showPicture();
}

void TMenuPicture::resizeEvent(QResizeEvent *event)
{
    TMenuLabel::resizeEvent(event);
    showPicture();
}

void TMenuPicture::showPicture()
{
    if (m_picture.isNull()) {
        clear();
        return;
    }
    const qreal ratio = devicePixelRatioF();
    // Scaled in device pixels and then tagged with the ratio, so it stays sharp on high-DPI
    // screens; for example, a 64x64 control at ratio 2 fits the image into 128x128.
    QPixmap scaled = m_picture.scaled(size() * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(ratio);
    setPixmap(scaled);
}

} // namespace kt::shell
