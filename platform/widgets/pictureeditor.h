#pragma once

#include "platform/widgets/valueeditor.h"

class QLabel;

namespace kt::widgets {

// Shows a JPEG or PNG picture held in a blob, stretched to the editor or at
// its own size. Pictures are put in by the document's file actions; the
// editor itself only shows them.
class PictureEditor : public ValueEditor {
    Q_OBJECT
public:
    PictureEditor(const EditorProperties &properties, dataset::FieldType type, QWidget *parent = nullptr);

    QVariant editValue() const override;
    void setEditValue(const QVariant &value) override;
    QString text() const override { return QString(); }
    void setReadOnly(bool on) override { m_readOnly = on; }
    bool hasPicture() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void showPicture();

    QLabel *m_label;
    QByteArray m_bytes;
};

// Draws a picture from its bytes into a rectangle, stretched or centred at
// its own size; shared by the editor and by cells.
void paintPicture(QPainter *painter, const QRect &rect, const QByteArray &bytes, bool stretch);

} // namespace kt::widgets
