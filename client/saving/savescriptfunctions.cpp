/*
 * Answers formula-library calls for the save side: only XFUNCTION is handled, and its first
 * argument picks get_order_num, check_stock or rebuild_fifo. attachSaveSide registers one shared
 * handler with a document.
 */
#include "client/saving/savescriptfunctions.h"

#include "client/saving/docnumbering.h"
#include "client/saving/savepipeline.h"
#include "client/saving/stockmaintenance.h"

namespace kt::saving {

bool SaveScriptFunctions::answer(model::DocumentModel &document, const QString &upperName, std::span<const QVariant> args,
                                 QVariant &result)
{
    // An argument past the end reads as a null QVariant instead of going out of range.
    auto arg = [&](size_t i) { return i < args.size() ? args[i] : QVariant(); };
    if (upperName != QLatin1String("XFUNCTION"))
        return false;
    const QString name = arg(0).toString();
    if (name == QLatin1String("get_order_num"))
        result = saveData_getNum(document, arg(1).toString(), arg(2).toString(), arg(3).toString());
    else if (name == QLatin1String("check_stock"))
        result = checkStock(document);
    else if (name == QLatin1String("rebuild_fifo"))
        result = ReBuildFifo(document, arg(1).toString().trimmed());
    else
        return false;
    return true;
}

void attachSaveSide(model::DocumentModel &document)
{
    // One static instance serves every document it is attached to.
    static SaveScriptFunctions functions;
    document.addScriptExtension(&functions);
}

} // namespace kt::saving
