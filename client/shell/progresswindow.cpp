/*
 * A frameless, fixed 360x90 dialog with a caption and a progress bar from 0 to 100.
 */
#include "client/shell/progresswindow.h"
#include "client/shell/appearance.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace kt::shell {

TLoadFrmProgress::TLoadFrmProgress(const QString &text, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    applyAppearance(this);
    auto *layout = new QVBoxLayout(this);
    m_label = new QLabel(text, this);
    m_bar = new QProgressBar(this);
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    layout->addWidget(m_label);
    layout->addWidget(m_bar);
    setFixedSize(360, 90);
    setStyleSheet(QStringLiteral("QDialog { border: 1px solid #6b8aa8; background: #f4f7fa; }"));
}

void TLoadFrmProgress::setPosition(int position)
{
    m_bar->setValue(position);
    // Pumps events without user input while visible, so the bar repaints during a long load on the
    // GUI thread without clicks reaching other windows.
    if (isVisible())
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

int TLoadFrmProgress::position() const
{
    return m_bar->value();
}

void TLoadFrmProgress::setText(const QString &text)
{
    m_label->setText(text);
}

} // namespace kt::shell
