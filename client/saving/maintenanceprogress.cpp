/*
 * A frameless dialog reports long stock and FIFO work: setStage names the phase and shows a busy
 * bar. step moves the bar per material and pumps events so that a click on cancel is seen.
 * Cancelling only sets a flag, which step and cancelled return, and the caller stops between
 * materials.
 */
#include "client/saving/maintenanceprogress.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace kt::saving {

TMaintenanceProgress::TMaintenanceProgress(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , m_stage(new QLabel(QStringLiteral("正在整理数据"), this))
    , m_detail(new QLabel(this))
    , m_bar(new QProgressBar(this))
    , m_cancel(new QPushButton(QStringLiteral("取消"), this))
{
    setObjectName(QStringLiteral("maintenance_progress"));
    m_cancel->setObjectName(QStringLiteral("btn_cancel"));
    m_bar->setObjectName(QStringLiteral("progress"));
    m_detail->setObjectName(QStringLiteral("detail"));
    auto *layout = new QVBoxLayout(this);
    m_stage->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_stage);
    layout->addWidget(m_bar);
    layout->addWidget(m_detail);
    layout->addWidget(m_cancel, 0, Qt::AlignRight);
    // A 0..0 range makes the bar a busy indicator until the first step.
    m_bar->setRange(0, 0);
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        m_cancelled = true;
        m_cancel->setEnabled(false);
        m_detail->setText(QStringLiteral("正在停止，当前物料完成后结束 ..."));
    });
    setFixedWidth(320);
}

void TMaintenanceProgress::setStage(const QString &text)
{
    m_stage->setText(text);
    m_bar->setRange(0, 0);
    QCoreApplication::processEvents();
}

bool TMaintenanceProgress::step(int done, int total, int material_number)
{
    // The range is at least 1, so a total of 0 does not turn the bar back into a busy indicator.
    m_bar->setRange(0, std::max(total, 1));
    m_bar->setValue(done);
    // The stopping text stays once cancelled. With a material, the count names the one in hand:
    // done 2 of 10 shows 3 / 10.
    if (!m_cancelled)
        m_detail->setText(material_number > 0 ? QStringLiteral("物料 %1 / %2（物料号 %3）").arg(done + 1).arg(total).arg(material_number)
                                              : QStringLiteral("物料 %1 / %2").arg(done).arg(total));
    QCoreApplication::processEvents();
    return !m_cancelled;
}

} // namespace kt::saving
