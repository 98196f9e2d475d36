#pragma once

namespace kt::shell {

// The program body of the desktop client: start-up defaults, the sign-in
// dialog, and after a successful sign-in the main window, the data module and
// the menu page. Returns the process exit status.
int runClient(int argc, char **argv);

} // namespace kt::shell
