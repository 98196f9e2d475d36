#include "client/saving/savescriptfunctions.h"

#include "client/saving/docnumbering.h"
#include "client/saving/savepipeline.h"

namespace kt::saving {

bool SaveScriptFunctions::answer(model::DocumentModel &document, const QString &upperName, std::span<const QVariant> args,
                                 QVariant &result)
{
    auto arg = [&](size_t i) { return i < args.size() ? args[i] : QVariant(); };
    if (upperName != QLatin1String("XFUNCTION") || arg(0).toString() != QLatin1String("get_order_num"))
        return false;
    result = saveData_getNum(document, arg(1).toString(), arg(2).toString(), arg(3).toString());
    return true;
}

void attachSaveSide(model::DocumentModel &document)
{
    static SaveScriptFunctions functions;
    document.addScriptExtension(&functions);
}

} // namespace kt::saving
