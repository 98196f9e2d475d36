#include "client/saving/laterpostings.h"

#include "client/data/dahelpers.h"
#include "client/model/documentmodel.h"
#include "client/saving/savefields.h"
#include "client/sessiondata/ktdm.h"

namespace kt::saving {

namespace {

// True when any row of a metadata set has the column above 0.
bool anyPositive(const dataset::TClientDataSet &rows, const char *column)
{
    if (!rows.active() || !rows.findField(QLatin1String(column)))
        return false;
    dataset::TClientDataSet walk;
    walk.cloneCursor(const_cast<dataset::TClientDataSet &>(rows), true);
    for (walk.first(); !walk.eof(); walk.next())
        if (intField(walk, QLatin1String(column)) > 0)
            return true;
    return false;
}

QString refusal(const QString &what)
{
    return what + QStringLiteral("功能尚未提供，本数据库中有单据类型需要它，暂时不能保存单据");
}

} // namespace

QString laterStepRefusal(LaterStep step, const model::DocumentModel &window)
{
    const sessiondata::TKTDM *dm = sessiondata::KTDM;
    switch (step) {
    case LaterStep::Stock:
        return dm && anyPositive(dm->kt_order_type, "f_stock") ? refusal(QStringLiteral("库存记账")) : QString();
    case LaterStep::Fifo:
        return dm && anyPositive(dm->kt_order_type, "f_fifo") ? refusal(QStringLiteral("先进先出核算")) : QString();
    case LaterStep::BackFill:
        return (dm && dm->kt_backfill.active() && !dm->kt_backfill.isEmpty()) || !window.cds_backfill.isEmpty()
                   ? refusal(QStringLiteral("回写来源单据"))
                   : QString();
    case LaterStep::ChangeLog:
        return dm && (anyPositive(dm->kt_component, "f_monitor_modify") || anyPositive(dm->kt_component, "f_monitor_delete"))
                   ? refusal(QStringLiteral("修改记录"))
                   : QString();
    case LaterStep::SaveMessage: {
        // Notifications go out only for document types whose rights row has f_verify.
        if (window.right("f_verify") <= 0)
            return {};
        const QString count = data::GetString(QStringLiteral("select count(*) from pv_order_verify where f_verify_message=1"));
        return count.trimmed().toInt() > 0 ? refusal(QStringLiteral("审核消息通知")) : QString();
    }
    }
    return {};
}

} // namespace kt::saving
