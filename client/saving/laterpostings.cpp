/*
 * Decides whether a save must be refused because a step it needs is not yet provided. For
 * notifications it refuses only when the type's f_verify right is positive and some
 * pv_order_verify row of the type has f_verify_message=1.
 */
#include "client/saving/laterpostings.h"

#include "client/data/dahelpers.h"
#include "client/model/documentmodel.h"
#include "client/saving/savefields.h"

namespace kt::saving {

namespace {

QString refusal(const QString &what)
{
    return what + QStringLiteral("功能尚未提供，本单据类型需要它，暂时不能保存");
}

} // namespace

QString laterStepRefusal(LaterStep step, const model::DocumentModel &window)
{
    switch (step) {
    case LaterStep::SaveMessage: {
        // Notifications go out only for document types whose rights row has f_verify.
        if (window.right("f_verify") <= 0)
            return {};
        const QString count = data::GetString(QStringLiteral("select count(*) from pv_order_verify where f_verify_message=1 and order_type_number=")
                                              + QString::number(window.iOrder_type_number));
        // A blank or non-numeric count reads as 0, which lets the save go on.
        return count.trimmed().toInt() > 0 ? refusal(QStringLiteral("审核消息通知")) : QString();
    }
    }
    return {};
}

} // namespace kt::saving
