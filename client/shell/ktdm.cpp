#include "client/shell/ktdm.h"

namespace kt::shell {

TKTDM *KTDM = nullptr;

} // namespace kt::shell
