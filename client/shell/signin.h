#pragma once

#include <QString>
#include <functional>

namespace kt::shell {

class RememberedNames;

// What the sign-in step needs from the dialog around it.
struct SignInContext {
    // The multi-enterprise sign-in: the name is an e-mail address, the user's
    // enterprise becomes the session's, and table functions serve its rows.
    bool web = false;
    QString connectionIni;
    RememberedNames *remembered = nullptr; // updated and written to logIni on success
    QString logIni;
    bool rememberPassword = false;
    int *tryCount = nullptr;               // wrong passwords so far in this dialog
    // Called when a stored update is found: hide the buttons, show the update note.
    std::function<void(bool downloading)> onUpdateFound;
};

// Checks the user against the database and fills the Session's identity and
// file settings. Returns 1 on success; any other value is a failure that has
// been reported to the user (and may have asked the program to end).
int signIn(const QString &name, const QString &password, SignInContext &context);

// The self-update check: when the database holds a newer client whose time
// has come, writes KTErp.tmp and KTUpdate.exe into the work folder and starts
// the updater. Returns true when the program must end for the update.
bool checkForUpdate(const std::function<void(bool downloading)> &onUpdateFound);

} // namespace kt::shell
