/*
 * Runs the stock data maintenance under a TMaintenanceProgress window parented to the document's
 * view. checkStock recounts the balances, asks TSetup_CheckFIFO for differences and rebuilds every
 * material's FIFO matches only when some were found. ReBuildFifo goes straight to the rebuild for
 * one material or all. Each TSetup_CheckFIFO gets a callback that hands its done, total and
 * material counts to the window's step and returns what step returns. Messages carry the document
 * caption.
 */
#include "client/saving/stockmaintenance.h"

#include "client/foundation/messages.h"
#include "client/model/documentmodel.h"
#include "client/saving/fifocheck.h"
#include "client/saving/maintenanceprogress.h"
#include "client/saving/stockrecount.h"

namespace kt::saving {

namespace {

// Issues that found no receipt are told once the work is done; their
// matches stay as far as the receipts went.
void reportShortfalls(const TSetup_CheckFIFO &fifo, const QString &caption)
{
    if (fifo.shortfalls().empty())
        return;
    QStringList lines;
    for (const TSetup_CheckFIFO::Shortfall &s : fifo.shortfalls())
        lines << QStringLiteral("物料号 %1：出库比入库多 %2").arg(s.material_number).arg(s.quantity);
    foundation::ShowMsg(QStringLiteral("以下物料的出库数量超过入库数量，超出部分无法按先进先出匹配：\n") + lines.join(QLatin1Char('\n')), caption);
}

// Always returns -1; a stopped run shows the cancel text instead of the given failure text.
int stoppedOrFailed(const TSetup_CheckFIFO &fifo, const QString &caption, const QString &failure)
{
    foundation::ShowMsg(fifo.stopped() ? QStringLiteral("数据整理已取消") : failure, caption);
    return -1;
}

} // namespace

int checkStock(model::DocumentModel &document)
{
    TMaintenanceProgress progress(document.view().dialogParent());
    progress.show();
    progress.setStage(QStringLiteral("正在整理数据"));
    // Only the result is used here; the recount's wrongKeys count is not shown.
    if (recountStockBalances().result < 0) {
        foundation::ShowMsg(QStringLiteral("无法保存,请稍后重试"), document.caption());
        return -1;
    }
    TSetup_CheckFIFO fifo([&](int done, int total, int material) { return progress.step(done, total, material); });
    progress.setStage(QStringLiteral("正在整理数据：检查先进先出"));
    const int differences = fifo.checkFifo();
    if (differences < 0)
        return stoppedOrFailed(fifo, document.caption(), QStringLiteral("无法读取先进先出数据,请稍后重试"));
    // Zero differences skip the rebuild; the empty material number asks for every material.
    if (differences > 0) {
        progress.setStage(QStringLiteral("正在整理数据：重算先进先出"));
        if (fifo.ReBuildFifo(QString()) < 0)
            return stoppedOrFailed(fifo, document.caption(), QStringLiteral("无法保存,请稍后重试"));
    }
    progress.hide();
    reportShortfalls(fifo, document.caption());
    return 1;
}

int ReBuildFifo(model::DocumentModel &document, const QString &material_number)
{
    TMaintenanceProgress progress(document.view().dialogParent());
    progress.show();
    progress.setStage(QStringLiteral("正在整理数据：重算先进先出"));
    TSetup_CheckFIFO fifo([&](int done, int total, int material) { return progress.step(done, total, material); });
    const int result = fifo.ReBuildFifo(material_number);
    progress.hide();
    if (result < 0)
        return fifo.stopped() ? stoppedOrFailed(fifo, document.caption(), QString()) : -1;
    reportShortfalls(fifo, document.caption());
    return 1;
}

} // namespace kt::saving
