// Placeholder until the control properties land.
#include "client/document/ktorder.h"

namespace kt::document {

QVariant TKTOrder::controlPropertyByName(const QString &, const QString &, int)
{
    return {};
}

void TKTOrder::setControlPropertyByName(const QString &, const QString &, const QVariant &) {}
void TKTOrder::showColumnOf(int, const QString &) {}
void TKTOrder::setGridFilter(const QString &, const QString &, const QVariant &, const QString &) {}

} // namespace kt::document
