/*
 * Builds the small borderless, fixed-size window that holds one centred label and is shown while a
 * save runs.
 */
#include "client/saving/saveprogress.h"

#include <QLabel>
#include <QVBoxLayout>

namespace kt::saving {

TLoadFrmSave::TLoadFrmSave(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(QStringLiteral("正在保存 ..."), this);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    setWindowTitle(QString());
    setFixedSize(220, 64);
}

} // namespace kt::saving
