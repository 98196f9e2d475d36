#pragma once

// The save side's functions of the formula library: XSaveDelta,
// XCheckRepeat, XGetMaxNumber and XFunction's "get_order_num" and
// "update_parent".

#include <QString>
#include <QVariant>
#include <span>

namespace kt::document {
class TKTOrder;
}

namespace kt::saving {

// True when the function is one of these; result then holds its value.
bool answerSaveScriptFunction(document::TKTOrder &window, const QString &upperName, std::span<const QVariant> args, QVariant &result);

} // namespace kt::saving
