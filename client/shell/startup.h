#pragma once

namespace kt::shell {

// The program body of the desktop client: start-up defaults, the sign-in
// dialog, and after a successful sign-in the main window, the data module and
// the menu page. Returns the process exit status.
int runClient(int argc, char **argv);

// The part of it after a successful sign-in: the main window with the data
// module and the menu page until the program quits; the connections are
// released afterwards. Returns the exit status.
int runMainWindow();

} // namespace kt::shell
