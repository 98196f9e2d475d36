#include "client/saving/savescriptfunctions.h"

#include "client/data/dahelpers.h"
#include "client/foundation/session.h"
#include "client/saving/checkrepeat.h"
#include "client/saving/docnumbering.h"
#include "client/saving/saverun.h"

namespace kt::saving {

using foundation::Session;

namespace {

QVariant xSaveDelta(TKTOrder &w, std::span<const QVariant> args)
{
    auto text = [&](size_t i) { return i < args.size() ? args[i].toString() : QString(); };
    try {
        data::DeltaBatch batch;
        bool any = false;
        for (size_t i = 0; i < 5; ++i) {
            TClientDataSet *ds = text(i).trimmed().isEmpty() ? nullptr : w.scriptTable(text(i), 0);
            if (ds && ds->active() && ds->changeCount() > 0) {
                batch.deltas << ds->delta();
                batch.tables << text(5 + i);
                any = true;
            } else {
                batch.deltas << QByteArray();
                batch.tables << QString();
            }
        }
        if (!any)
            return 0;
        batch.sqlText = text(10);
        return data::SaveDelta(batch, args.size() > 11 ? args[11].toInt() : 0);
    } catch (const std::exception &e) {
        w.logError(QStringLiteral("XSaveDelta ") + QString::fromUtf8(e.what()));
        return -1;
    }
}

} // namespace

bool answerSaveScriptFunction(TKTOrder &w, const QString &upperName, std::span<const QVariant> args, QVariant &result)
{
    auto arg = [&](size_t i) { return i < args.size() ? args[i] : QVariant(); };
    if (upperName == QLatin1String("XSAVEDELTA")) {
        result = xSaveDelta(w, args);
        return true;
    }
    if (upperName == QLatin1String("XCHECKREPEAT")) {
        result = Script_CheckRepeat(currentListWalk(), arg(0).toString(), arg(1).toString(), arg(2).toString(), arg(3).toString());
        return true;
    }
    if (upperName == QLatin1String("XGETMAXNUMBER")) {
        const int count = args.size() > 2 ? arg(2).toInt() : 1;
        result = data::GetMaxNumber(Session.enterprise_number, arg(0).toString(), arg(1).toString(), arg(3).toInt(), count);
        return true;
    }
    if (upperName == QLatin1String("XFUNCTION")) {
        const QString name = arg(0).toString();
        if (name == QLatin1String("get_order_num")) {
            result = saveData_getNum(w, arg(1).toString(), arg(2).toString(), arg(3).toString());
            return true;
        }
        if (name == QLatin1String("update_parent")) {
            tellParentOfSave(w);
            result = QVariant();
            return true;
        }
    }
    return false;
}

} // namespace kt::saving
