// Placeholder until the verify lock lands.
#include "client/document/ktorder.h"

namespace kt::document {

void TKTOrder::applyVerifyLock(bool locked)
{
    bVerified_Cannot_Edit = locked;
}

void TKTOrder::setButtonsByState() {}

} // namespace kt::document
