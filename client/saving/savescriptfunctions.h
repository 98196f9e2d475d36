#pragma once

// The save side's functions of the formula library: XFunction
// "get_order_num" draws a document code as a save does; "check_stock" and
// "rebuild_fifo" run the stock and FIFO maintenance.

#include "client/model/documentmodel.h"

namespace kt::saving {

class SaveScriptFunctions final : public model::ScriptExtension {
public:
    bool answer(model::DocumentModel &document, const QString &upperName, std::span<const QVariant> args, QVariant &result) override;
};

} // namespace kt::saving
