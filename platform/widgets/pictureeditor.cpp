/*
 * Shows and paints pictures stored as raw image bytes. paintPicture decodes through a shared
 * QPixmapCache entry keyed by the bytes and draws either stretched to a rectangle or centred at
 * natural size. PictureEditor keeps the bytes as its edit value and decodes them into a label
 * again whenever the value or its size changes.
 */
#include "platform/widgets/pictureeditor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>

namespace kt::widgets {

namespace {
QPixmap pixmapOf(const QByteArray &bytes)
{
    // Cells repaint often; decode each picture once.
    const QString key = QStringLiteral("kt-picture-%1-%2").arg(qHash(bytes)).arg(bytes.size());
    QPixmap pixmap;
    if (!QPixmapCache::find(key, &pixmap)) {
        pixmap.loadFromData(bytes);
        QPixmapCache::insert(key, pixmap);
    }
    return pixmap;
}
} // namespace

void paintPicture(QPainter *painter, const QRect &rect, const QByteArray &bytes, bool stretch)
{
    if (bytes.isEmpty())
        return;
    const QPixmap pixmap = pixmapOf(bytes);
    if (pixmap.isNull())
        return;
    if (stretch) {
        painter->drawPixmap(rect, pixmap);
        return;
    }
    // Unstretched, the picture keeps its natural size centred on the rectangle, and the clip cuts
    // off whatever overhangs it; save and restore keep that clip from reaching later drawing on
    // the same painter.
    QRect target(QPoint(0, 0), pixmap.size());
    target.moveCenter(rect.center());
    painter->save();
    painter->setClipRect(rect);
    painter->drawPixmap(target, pixmap);
    painter->restore();
}

PictureEditor::PictureEditor(const EditorProperties &properties, dataset::FieldType type, QWidget *parent)
    : ValueEditor(properties, type, parent)
    , m_label(new QLabel(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_label);
    m_label->setAlignment(Qt::AlignCenter);
    // With Ignored size policies and a 1×1 minimum, a large pixmap cannot push the editor's size
    // hint up, so the editor's own geometry decides the label size.
    m_label->setMinimumSize(1, 1);
    m_label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
}

bool PictureEditor::hasPicture() const
{
    return !m_bytes.isEmpty();
}

QVariant PictureEditor::editValue() const
{
    // Empty bytes give a null QVariant, so a cleared picture reads back as no value at all rather
    // than as an empty blob.
    return m_bytes.isEmpty() ? QVariant() : QVariant(m_bytes);
}

void PictureEditor::setEditValue(const QVariant &value)
{
    m_bytes = value.toByteArray();
    showPicture();
}

void PictureEditor::resizeEvent(QResizeEvent *event)
{
    ValueEditor::resizeEvent(event);
    showPicture();
}

void PictureEditor::showPicture()
{
    QPixmap pixmap;
    pixmap.loadFromData(m_bytes);
    if (pixmap.isNull()) {
        m_label->clear();
        return;
    }
    // Stretching ignores the aspect ratio and is skipped while the label has no size yet;
    // resizeEvent calls this again once it has one.
    if (properties().stretchPicture && !m_label->size().isEmpty())
        pixmap = pixmap.scaled(m_label->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    m_label->setPixmap(pixmap);
}

} // namespace kt::widgets
