#pragma once

namespace kt::setup {

// The window font of the system's programs ("微软雅黑"), rendered with the
// CJK fonts this machine has.
void applySetupFont();

} // namespace kt::setup
